// Images that keep their alpha or colour maps are converted to ARGB8888 on
// load. Whichever way the loader converts them, the texture must give the
// pixels and maps of the image converted by SDL and uploaded whole.
#include "support/RenderFixture.h"

#include "engine/images/Renderer.h"
#include "engine/images/TextureCache.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Texels with every kind of alpha: clear rows, opaque rows, a partly
// transparent band and colours that differ in every channel.
Rgba Mixed(int x, int y)
{
    // The band from row 5 down runs from 40 to 40 + 22 x 9 = 238 over the 23 columns, so it never
    // reaches fully clear or fully opaque.
    const uint8_t alpha = y < 2 ? 0 : y < 5 ? 255 : static_cast<uint8_t>(40 + x * 9);
    // Red and blue wrap round in a byte, 22 x 17 = 374 becoming 118. Clear rows get colours as
    // well, so a conversion that loses the colour under zero alpha can be noticed.
    return Rgba{static_cast<uint8_t>(x * 17), static_cast<uint8_t>(255 - y * 11), static_cast<uint8_t>(x * y), alpha};
}

struct ConvertCase
{
    const char* name;
    std::function<void(const std::string&)> write; // writes assets/<file>
    const char* file;
};

class TextureConvert : public ::testing::TestWithParam<ConvertCase>
{
};

// The image as SDL converts it to ARGB8888.
SDL_Surface* Reference(const std::string& file)
{
    // Reads the same file the engine loads, so losses from JPEG encoding are in both and don't
    // matter. The caller frees the result, which is null if the file can't be decoded.
    SDL_Surface* decoded = IMG_Load(("assets/" + file).c_str());
    if (!decoded)
        return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    return argb;
}

uint32_t WordAt(const SDL_Surface* s, int x, int y)
{
    // The pitch is in bytes and may include padding, so the row is found with a byte pointer
    // before the cast to 32-bit words.
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
}

TEST_P(TextureConvert, GivesTheMapsAndPixelsOfTheConvertedImage)
{
    const ConvertCase& c = GetParam();
    // Must match the size every case below writes.
    constexpr int kW = 23, kH = 13;
    RenderFixture fx(64, 40);
    // Written once the fixture exists and before either loader reads it.
    c.write(c.file);
    SDL_Surface* reference = Reference(c.file);
    ASSERT_NE(reference, nullptr);
    ASSERT_EQ(reference->w, kW);

    // Has to be in force when the texture is loaded, since the maps read by RGBAt and AlphaAt are
    // kept at load time.
    ScopedTextureMaps maps(true, true);
    TexturePtr texture = LoadTextureCached(c.file);
    ASSERT_TRUE(texture);
    ASSERT_EQ(texture->Width(), kW);
    ASSERT_EQ(texture->Height(), kH);
    Uint32 format = 0;
    SDL_QueryTexture(texture->Handle(), &format, nullptr, nullptr, nullptr);
    EXPECT_EQ(format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // An ARGB8888 word has alpha in its top byte and blue in its lowest. Texel (1, 5) of
            // Mixed, for instance, is alpha 49, red 17, green 200 and blue 5, or 0x3111C805.
            const uint32_t word = WordAt(reference, x, y);
            uint8_t rgb[3] = {0, 0, 0};
            ASSERT_TRUE(texture->RGBAt(x, y, rgb));
            ASSERT_EQ(texture->AlphaAt(x, y), word >> 24) << x << "," << y;
            ASSERT_EQ(rgb[0], (word >> 16) & 0xFF) << x << "," << y;
            ASSERT_EQ(rgb[1], (word >> 8) & 0xFF) << x << "," << y;
            ASSERT_EQ(rgb[2], word & 0xFF) << x << "," << y;
        }

    // Drawn blended at scale 1, scaled and tinted, against the converted
    // image uploaded whole and copied by SDL.
    SDL_Renderer* renderer = GetSDLRenderer();
    SDL_Texture* uploaded = SDL_CreateTextureFromSurface(renderer, reference);
    ASSERT_NE(uploaded, nullptr);
    struct Draw
    {
        float scale;
        float alpha;
    };
    // The scaled copy measures 34.5 x 19.5 and ends at 37.5, 21.5, so it fits the 64 x 40 output
    // and has edges within a pixel.
    for (const Draw d : {Draw{1.0f, 1.0f}, Draw{1.5f, 1.0f}, Draw{1.0f, 0.5f}}) {
        fx.Clear(90, 60, 30);
        // The second argument is the alpha, so the scale passed there is only a filler that the
        // assignment to p.alpha replaces.
        DrawParams p(DrawPoint{3, 2}, d.scale, d.scale, 0);
        p.blendMode = kBlendAlpha;
        p.alpha = d.alpha;
        texture->Draw(p);
        fx.ReadBack();
        std::vector<uint32_t> ours;
        for (int y = 0; y < fx.Height(); ++y)
            for (int x = 0; x < fx.Width(); ++x)
                ours.push_back(fx.Pixel(x, y));

        fx.Clear(90, 60, 30);
        SDL_SetTextureBlendMode(uploaded, SDL_BLENDMODE_BLEND);
        // Cut the same way the engine is expected to do it: 0.5 becomes 127. The frames are
        // compared for equality, so a step of one would already count as a difference.
        SDL_SetTextureAlphaMod(uploaded, static_cast<Uint8>(d.alpha * 255.0f));
        const SDL_FRect to{3.0f, 2.0f, kW * d.scale, kH * d.scale};
        SDL_RenderCopyF(renderer, uploaded, nullptr, &to);
        fx.ReadBack();
        int differing = 0;
        for (int y = 0; y < fx.Height(); ++y)
            for (int x = 0; x < fx.Width(); ++x)
                differing += fx.Pixel(x, y) != ours[static_cast<size_t>(y) * fx.Width() + x];
        EXPECT_EQ(differing, 0) << "scale " << d.scale << " alpha " << d.alpha;
    }
    // Destroyed while the fixture's renderer, which it belongs to, still exists.
    SDL_DestroyTexture(uploaded);
    SDL_FreeSurface(reference);
    texture.Reset();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TextureConvert,
    ::testing::Values(
        ConvertCase{"RgbaPng", [](const std::string& f) { RenderFixture::WritePng(f, 23, 13, Mixed); }, "mixed.png"},
        ConvertCase{"RgbPng", [](const std::string& f) { RenderFixture::WriteRgbPng(f, 23, 13, Mixed); }, "rgb.png"},
        ConvertCase{"Jpeg", [](const std::string& f) { RenderFixture::WriteJpg(f, 23, 13, Rgba{200, 100, 50, 255}); },
                    "photo.jpg"},
        ConvertCase{"GreyPalette",
                    [](const std::string& f) {
                        // The largest value is 22 x 11 + 12 = 254, so no grey wraps round.
                        RenderFixture::WriteGreyPalettedPng(f, 23, 13, [](int x, int y) {
                            return static_cast<uint8_t>(x * 11 + y);
                        });
                    },
                    "grey.png"}),
    [](const ::testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.name); });

} // namespace
