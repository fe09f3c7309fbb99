// A plain copy of a texture with transparent margins or opaque rows is drawn
// in pieces (margins left out, opaque rows copied without blending): the
// pixels must be exactly those of the renderer's own copy of the whole
// texture, wherever it lands and however it is blended or tinted. Images
// that can hold nothing but opaque texels (no alpha channel, a palette
// without a transparent entry, alpha 255 throughout) are known as opaque
// from their load, with or without their alpha map, and copied whole
// without blending.
#include "support/RenderFixture.h"

#include "engine/images/Renderer.h"
#include "engine/images/Texture.h"
#include "engine/images/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 40;

// 24 x 16: transparent rows above and below, soft rows, then rows opaque
// from edge to edge in the middle.
Rgba Band(int x, int y)
{
    const auto c = Rgba{uint8_t(x * 10 + 5), uint8_t(y * 15), uint8_t(200 - x * 3), 0};
    if (y < 3 || y > 13)
        return c;
    if (y >= 6 && y <= 11)
        return Rgba{c.r, c.g, c.b, 255};
    return Rgba{c.r, c.g, c.b, uint8_t((x * 37 + y * 11) % 256)};
}

// 20 x 14: a soft spot with transparent margins on every side, no opaque row.
Rgba Spot(int x, int y)
{
    const bool inside = x >= 4 && x < 17 && y >= 2 && y < 11;
    const auto a = inside ? uint8_t(x == 8 ? 255 : (x * 29 + y * 7) % 250 + 1) : uint8_t(0);
    return Rgba{uint8_t(x * 12), uint8_t(250 - y * 9), uint8_t(x * y), a};
}

// 18 x 12, opaque throughout: a colour of its own at every texel.
Rgba Opaque(int x, int y)
{
    return Rgba{uint8_t(x * 14), uint8_t(255 - y * 20), uint8_t((x * y * 7) % 256), 255};
}

enum class Art
{
    kBand,
    kSpot,
    // Opaque as a PNG without alpha channel.
    kRgb,
    // Opaque as a grey PNG with a palette and no transparent entry.
    kPalette,
    // Opaque as a PNG with an alpha channel that is 255 throughout.
    kOpaqueRgba,
};

struct PartCase
{
    const char* label;
    Art art;
    float x, y;
    SDL_Rect source; // w 0: the whole texture
    int blendMode;
    float alpha;
    float red;
    bool maps; // loaded with its alpha map kept
};

std::string FileName(const PartCase& c)
{
    std::string out;
    for (const char* p = c.label; *p; ++p)
        out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return out + ".png";
}

// A background with a colour of its own at every pixel.
void DrawBackground(SDL_Renderer* renderer)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
                0xFF000000u | Uint32(x * 6) << 16 | Uint32(y * 6) << 8 | Uint32((x + y) * 3);
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer, t, nullptr, nullptr);
    SDL_DestroyTexture(t);
    SDL_FreeSurface(s);
}

std::vector<uint32_t> Pixels(RenderFixture& fx)
{
    fx.ReadBack();
    std::vector<uint32_t> out;
    for (int y = 0; y < fx.Height(); ++y)
        for (int x = 0; x < fx.Width(); ++x)
            out.push_back(fx.Pixel(x, y));
    return out;
}

void WriteCaseImage(const PartCase& c)
{
    switch (c.art) {
    case Art::kBand: RenderFixture::WritePng(FileName(c), 24, 16, Band); break;
    case Art::kSpot: RenderFixture::WritePng(FileName(c), 20, 14, Spot); break;
    case Art::kRgb: RenderFixture::WriteRgbPng(FileName(c), 18, 12, Opaque); break;
    case Art::kPalette:
        RenderFixture::WriteGreyPalettedPng(FileName(c), 18, 12, [](int x, int y) { return uint8_t(x * 13 + y * 5); });
        break;
    case Art::kOpaqueRgba: RenderFixture::WritePng(FileName(c), 18, 12, Opaque); break;
    }
}

// Draws the case's texture on the installed renderer and compares it with
// the renderer's own copy of the whole texture.
void ExpectSameAsWholeCopy(RenderFixture& fx, const PartCase& c)
{
    const std::string name = FileName(c);
    SDL_Renderer* renderer = GetSDLRenderer();

    TexturePtr texture;
    {
        ScopedTextureMaps maps(c.maps, false);
        texture = LoadTextureCached(name);
    }
    ASSERT_TRUE(texture);
    DrawParams p(DrawPoint{c.x, c.y}, c.alpha, 1.0f, 0);
    p.blendMode = c.blendMode;
    p.color = ColorRGBA(c.red, 1.0f, 1.0f, 1.0f);
    if (c.source.w > 0)
        p.SetSource(float(c.source.x), float(c.source.y), float(c.source.w), float(c.source.h));
    DrawBackground(renderer);
    texture->Draw(p);
    const std::vector<uint32_t> drawn = Pixels(fx);

    // The renderer's own copy of the whole texture (or source) as it is:
    // with maps the texels were read in ARGB8888 and the texture made from
    // them, without maps it is made from the decoded image as it is.
    SDL_Surface* loaded = IMG_Load(("assets/" + name).c_str());
    ASSERT_TRUE(loaded);
    SDL_Surface* argb =
        c.maps ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : SDL_DuplicateSurface(loaded);
    SDL_Texture* plain = SDL_CreateTextureFromSurface(renderer, argb);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(loaded);
    SDL_SetTextureBlendMode(plain, c.blendMode == kBlendAdd ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(plain, Uint8(c.red * 255.0f), 255, 255);
    SDL_SetTextureAlphaMod(plain, Uint8(c.alpha * 255.0f));
    SDL_Rect whole{0, 0, texture->Width(), texture->Height()};
    const SDL_Rect src = c.source.w > 0 ? c.source : whole;
    const SDL_FRect dst{c.x, c.y, float(src.w), float(src.h)};
    DrawBackground(renderer);
    SDL_RenderCopyF(renderer, plain, &src, &dst);
    SDL_DestroyTexture(plain);
    const std::vector<uint32_t> expected = Pixels(fx);

    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        ASSERT_EQ(drawn[i], expected[i]) << c.label << " at " << i % kSize << "," << i / kSize;
}

class TextureVisiblePart : public ::testing::TestWithParam<PartCase> {};

TEST_P(TextureVisiblePart, DrawsTheSamePixelsAsTheWholeCopy)
{
    RenderFixture fx(kSize, kSize);
    WriteCaseImage(GetParam());
    ExpectSameAsWholeCopy(fx, GetParam());
}

// Whether pieces may be drawn is learned per renderer: a renderer put in
// place of another (or after none at all) draws the same pixels as its own
// whole copy too.
TEST(TextureVisiblePartRenderers, ReplacedRendererDrawsTheSamePixels)
{
    const PartCase c{"band on a replaced renderer", Art::kBand, -2.5f, 4.7f, {}, kBlendAlpha, 1.0f, 1.0f, true};
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> second(
        SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface);
    ASSERT_TRUE(second);
    RenderFixture fx(kSize, kSize);
    WriteCaseImage(c);
    ExpectSameAsWholeCopy(fx, c);

    DestroyRenderer();
    {
        TexturePtr texture = LoadTextureCached(FileName(c));
        if (texture)
            texture->Draw(DrawParams(DrawPoint{c.x, c.y}, 1.0f, 1.0f, 0)); // no renderer: nothing drawn
    }
    InstallRenderer(SDL_CreateSoftwareRenderer(second.get()));
    ASSERT_TRUE(GetRenderer()->IsSoftware());
    ExpectSameAsWholeCopy(fx, c);

    InstallRenderer(SDL_CreateSoftwareRenderer(second.get()));
    ExpectSameAsWholeCopy(fx, c);
}

// Whether a load knows its texture to be opaque, with its alpha map kept and
// without: the layouts that can hold nothing else, and alpha 255 throughout,
// are; anything that may hold a transparent texel is not.
TEST(TextureOpaque, KnownFromTheDecodedLayoutOrTheAlpha)
{
    RenderFixture fx(kSize, kSize);
    struct OpaqueCase
    {
        const char* name;
        std::function<void(const std::string&)> write;
        bool opaque;
        // The layout the image decodes to, when the case is about it.
        Uint32 decoded = SDL_PIXELFORMAT_UNKNOWN;
    };
    const std::vector<OpaqueCase> cases = {
        {"rgb.png", [](const std::string& n) { RenderFixture::WriteRgbPng(n, 18, 12, Opaque); }, true,
         SDL_PIXELFORMAT_RGB24},
        {"grey.png",
         [](const std::string& n) { RenderFixture::WriteGreyPalettedPng(n, 18, 12, [](int x, int) { return uint8_t(x * 9); }); },
         true, SDL_PIXELFORMAT_INDEX8},
        {"rgba.png", [](const std::string& n) { RenderFixture::WritePng(n, 18, 12, Opaque); }, true},
        {"photo.jpg", [](const std::string& n) { RenderFixture::WriteJpg(n, 20, 10, Rgba{40, 90, 200, 255}); }, true,
         SDL_PIXELFORMAT_RGB24},
        {"band.png", [](const std::string& n) { RenderFixture::WritePng(n, 24, 16, Band); }, false},
        {"palette with a clear entry.png", [](const std::string& n) {
             SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 8, SDL_PIXELFORMAT_INDEX8);
             ASSERT_NE(s, nullptr);
             const SDL_Color colours[3] = {{0, 0, 0, 0}, {200, 10, 10, 255}, {10, 200, 10, 255}};
             SDL_SetPaletteColors(s->format->palette, colours, 0, 3);
             for (int i = 0; i < 64; ++i)
                 static_cast<uint8_t*>(s->pixels)[i / 8 * s->pitch + i % 8] = uint8_t(i % 3);
             EXPECT_EQ(IMG_SavePNG(s, ("assets/" + n).c_str()), 0) << SDL_GetError();
             SDL_FreeSurface(s);
         }, false},
    };
    for (const OpaqueCase& c : cases) {
        c.write(c.name);
        if (c.decoded != SDL_PIXELFORMAT_UNKNOWN) {
            SDL_Surface* decoded = IMG_Load((std::string("assets/") + c.name).c_str());
            ASSERT_NE(decoded, nullptr) << c.name;
            EXPECT_EQ(SDL_GetPixelFormatName(decoded->format->format), SDL_GetPixelFormatName(c.decoded)) << c.name;
            SDL_FreeSurface(decoded);
        }
        for (bool maps : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (maps ? " with maps" : " without maps"));
            TTexture texture;
            {
                ScopedTextureMaps keep(maps, false);
                ASSERT_TRUE(texture.LoadFromFile(c.name));
            }
            EXPECT_EQ(texture.IsOpaque(), c.opaque);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextureVisiblePart, ::testing::Values(
    PartCase{"band", Art::kBand, 3, 2, {}, kBlendAlpha, 1.0f, 1.0f, true},
    PartCase{"band at negative fractions", Art::kBand, -2.5f, 4.7f, {}, kBlendAlpha, 1.0f, 1.0f, true},
    PartCase{"band just left of zero", Art::kBand, -0.5f, -0.5f, {}, kBlendAlpha, 1.0f, 1.0f, true},
    PartCase{"band cut by the edges", Art::kBand, 30.6f, -5.2f, {}, kBlendAlpha, 1.0f, 1.0f, true},
    PartCase{"band source", Art::kBand, 5, 5, {2, 1, 12, 10}, kBlendAlpha, 1.0f, 1.0f, true},
    PartCase{"band source of transparent rows", Art::kBand, 5, 5, {0, 0, 24, 3}, kBlendAlpha, 1.0f, 1.0f, true},
    PartCase{"band source inside the opaque rows", Art::kBand, 1, 9, {3, 7, 10, 3}, kBlendAlpha, 1.0f, 1.0f, true},
    PartCase{"band tinted", Art::kBand, 4, 4, {}, kBlendAlpha, 1.0f, 0.5f, true},
    PartCase{"band faded", Art::kBand, 4, 4, {}, kBlendAlpha, 0.6f, 1.0f, true},
    PartCase{"band added", Art::kBand, 4, 4, {}, kBlendAdd, 1.0f, 1.0f, true},
    PartCase{"band without maps", Art::kBand, 7.9f, 1.1f, {}, kBlendAlpha, 1.0f, 1.0f, false},
    PartCase{"spot", Art::kSpot, 4.3f, 3.9f, {}, kBlendAlpha, 1.0f, 1.0f, true},
    PartCase{"spot added and faded", Art::kSpot, 9, 2, {}, kBlendAdd, 0.5f, 1.0f, true},
    PartCase{"spot source across its margin", Art::kSpot, 0, 0, {2, 5, 10, 8}, kBlendAlpha, 1.0f, 1.0f, true},
    PartCase{"spot without maps", Art::kSpot, -3.2f, 20.5f, {}, kBlendAlpha, 1.0f, 1.0f, false},
    PartCase{"rgb", Art::kRgb, 6.4f, 3.2f, {}, kBlendAlpha, 1.0f, 1.0f, true},
    PartCase{"rgb without maps", Art::kRgb, -1.5f, 30.2f, {}, kBlendAlpha, 1.0f, 1.0f, false},
    PartCase{"rgb source without maps", Art::kRgb, 2, 2, {3, 2, 9, 7}, kBlendAlpha, 1.0f, 1.0f, false},
    PartCase{"rgb tinted without maps", Art::kRgb, 2, 2, {}, kBlendAlpha, 1.0f, 0.4f, false},
    PartCase{"rgb faded without maps", Art::kRgb, 2, 2, {}, kBlendAlpha, 0.7f, 1.0f, false},
    PartCase{"palette without maps", Art::kPalette, 30.5f, 1, {}, kBlendAlpha, 1.0f, 1.0f, false},
    PartCase{"palette", Art::kPalette, 1, 1, {}, kBlendAlpha, 1.0f, 1.0f, true},
    PartCase{"opaque rgba without maps", Art::kOpaqueRgba, 9, 9, {}, kBlendAlpha, 1.0f, 1.0f, false}),
    [](const ::testing::TestParamInfo<PartCase>& info) { return FileName(info.param).substr(0, FileName(info.param).size() - 4); });

} // namespace
