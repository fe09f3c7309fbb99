// An image of one opaque colour is kept as that colour and drawn as a filled
// rectangle: its pixels on screen must be the ones its texture would give.
#include "support/RenderFixture.h"

#include "engine/images/Renderer.h"
#include "engine/images/TextureCache.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

constexpr Rgba kShade{30, 20, 51, 255};
// Large enough for the colour form: small.png below has the same shade at 4 x 4 and is kept as an
// ordinary texture.
constexpr int kSide = 80;

// A background every blend mode changes differently.
void PaintGradient(RenderFixture& fx)
{
    SDL_Renderer* renderer = GetSDLRenderer();
    for (int y = 0; y < fx.Height(); ++y) {
        // Red and blue wrap past 255 on the way down (row 24 gives blue 264, stored as 8) while
        // green falls, so neighbouring rows differ in all three.
        SDL_SetRenderDrawColor(renderer, uint8_t(y * 5), uint8_t(255 - y * 3), uint8_t(y * 11), 255);
        SDL_RenderDrawLine(renderer, 0, y, fx.Width() - 1, y);
    }
}

struct SolidCase
{
    const char* label;
    void (*setup)(DrawParams&);
};

class OneColourImage : public ::testing::TestWithParam<SolidCase> {};

// The reference is the same colour in a texture SDL copies: an image one row
// taller whose extra row differs (so it is not one colour), drawn through the
// source rectangle that leaves that row out.
TEST_P(OneColourImage, FilledRectangleGivesTheTexturePixels)
{
    const SolidCase& c = GetParam();
    // Drawn unscaled at the origin, the 80 x 80 image is cut at the bottom by the 72 rows and
    // leaves 16 columns of background at the right, so clipping and untouched pixels are compared
    // too.
    RenderFixture fx(96, 72);
    RenderFixture::WritePng("shade.png", kSide, kSide, [](int, int) { return kShade; });
    RenderFixture::WritePng("shaderef.png", kSide, kSide + 1,
                            [](int, int y) { return y < kSide ? kShade : Rgba{255, 0, 0, 255}; });
    TexturePtr solid = LoadTextureCached("shade.png");
    TexturePtr reference = LoadTextureCached("shaderef.png");
    ASSERT_TRUE(solid && reference);
    // These two checks keep the comparison meaningful: if both images were drawn the same way,
    // equal pixels would prove nothing.
    ASSERT_TRUE(solid->IsSolid());
    ASSERT_FALSE(reference->IsSolid());
    EXPECT_EQ(solid->Width(), kSide);
    EXPECT_EQ(solid->Height(), kSide);

    auto drawn = [&](const TexturePtr& t, bool leaveOutLastRow) {
        fx.Clear(0, 0, 0);
        PaintGradient(fx);
        DrawParams p(DrawPoint{0, 0}, 1.0f, 1.0f, 0);
        c.setup(p);
        // Runs after setup, so a case with its own source keeps it. That source ends at y 23, well
        // clear of the extra row 80.
        if (leaveOutLastRow && !(p.flags & kDrawUseSource))
            p.SetSource(0, 0, kSide, kSide);
        t->Draw(p);
        fx.ReadBack();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < fx.Height(); ++y)
            for (int x = 0; x < fx.Width(); ++x)
                pixels.push_back(fx.Pixel(x, y));
        return pixels;
    };
    const std::vector<uint32_t> expected = drawn(reference, true);
    const std::vector<uint32_t> got = drawn(solid, false);
    ASSERT_EQ(got.size(), expected.size());
    // Pixels are stored row by row, so index 100 at width 96 is x 4, y 1. The first difference
    // ends the test.
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], expected[i]) << c.label << " at " << i % fx.Width() << "," << i / fx.Width();
}

// The faint case has an alpha of about 3 in 255, where a rounding difference weighs most, and the
// tinted case has a component above 1.0 that both ways of drawing must treat alike.
INSTANTIATE_TEST_SUITE_P(Cases, OneColourImage, ::testing::Values(
    SolidCase{"opaque", [](DrawParams&) {}},
    SolidCase{"half alpha", [](DrawParams& p) { p.alpha = 0.5f; }},
    SolidCase{"faint", [](DrawParams& p) { p.alpha = 0.013f; }},
    SolidCase{"tinted", [](DrawParams& p) { p.color = ColorRGBA(0.8f, 0.3f, 1.5f, 1.0f); }},
    SolidCase{"no blending", [](DrawParams& p) { p.blendMode = kBlendNone; p.alpha = 0.4f; }},
    SolidCase{"add", [](DrawParams& p) { p.blendMode = kBlendAdd; p.alpha = 0.7f; }},
    SolidCase{"modulate", [](DrawParams& p) { p.blendMode = kBlendModulate; }},
    SolidCase{"scaled at a fraction", [](DrawParams& p) { Matrix3::Scale(p.matrix, 0.7496f, 0.7496f);
                                                          // 80 * 0.7496 is 59.968, so the edges fall between
                                                          // whole pixels, near x 3.4 and 63.37 and y 5.6 and
                                                          // 65.57, and both ways of drawing must round them
                                                          // alike.
                                                          p.matrix.SetTranslation(3.4f, 5.6f); }},
    SolidCase{"flipped", [](DrawParams& p) { p.flags |= kDrawFlipX | kDrawFlipY; p.matrix.SetTranslation(9, 2); }},
    SolidCase{"source inside", [](DrawParams& p) { p.SetSource(5.5f, 3.0f, 40.2f, 20.0f); }},
    SolidCase{"rotated", [](DrawParams& p) { p.angle = 0.3f; p.matrix.SetTranslation(30, 4); }}),
    [](const ::testing::TestParamInfo<SolidCase>& info) {
        // Test names may not hold spaces, so "half alpha" becomes half_alpha. Labels must still
        // differ after this, as names have to be unique within the suite.
        std::string out;
        for (const char* p = info.param.label; *p; ++p)
            out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return out;
    });

TEST(OneColourImageTest, OnlyOneOpaqueColourThroughoutIsKeptAsAColour)
{
    RenderFixture fx(8, 8);
    // One texel, the very last, is off by 1 in blue, so a scan that stops early or allows a
    // tolerance would wrongly call the image solid.
    RenderFixture::WritePng("last.png", kSide, kSide,
                            [](int x, int y) { return x == kSide - 1 && y == kSide - 1 ? Rgba{30, 20, 52, 255} : kShade; });
    RenderFixture::WritePng("seethrough.png", kSide, kSide, [](int, int) { return Rgba{30, 20, 51, 254}; });
    RenderFixture::WritePng("small.png", 4, 4, [](int, int) { return kShade; });
    RenderFixture::WriteJpg("grey.jpg", kSide, kSide, Rgba{128, 128, 128, 255});
    for (const char* name : {"last.png", "seethrough.png", "small.png"}) {
        TexturePtr t = LoadTextureCached(name);
        ASSERT_TRUE(t) << name;
        EXPECT_FALSE(t->IsSolid()) << name;
        EXPECT_NE(t->Handle(), nullptr) << name;
    }
    // A flat JPEG decodes to one colour too.
    TexturePtr jpg = LoadTextureCached("grey.jpg");
    ASSERT_TRUE(jpg);
    EXPECT_TRUE(jpg->IsSolid());
}

TEST(OneColourImageTest, MapsAndTextureAreThereWhenAsked)
{
    RenderFixture fx(8, 8);
    RenderFixture::WritePng("shade.png", kSide, kSide, [](int, int) { return kShade; });
    TexturePtr t;
    {
        ScopedTextureMaps maps(true, true);
        t = LoadTextureCached("shade.png");
    }
    ASSERT_TRUE(t && t->IsSolid());
    EXPECT_TRUE(t->HasAlphaMap());
    EXPECT_TRUE(t->HasColorMap());
    EXPECT_EQ(t->AlphaAt(kSide - 1, kSide - 1), 255);
    EXPECT_EQ(t->AlphaAt(kSide, 0), 0);
    uint8_t rgb[3] = {0, 0, 0};
    ASSERT_TRUE(t->RGBAt(3, 4, rgb));
    EXPECT_EQ(rgb[0], kShade.r);
    EXPECT_EQ(rgb[1], kShade.g);
    EXPECT_EQ(rgb[2], kShade.b);
    EXPECT_FALSE(t->RGBAt(-1, 0, rgb));

    // Code that needs the SDL texture gets one of the image's size and colour.
    SDL_Texture* handle = t->Handle();
    ASSERT_NE(handle, nullptr);
    // Asking again gives the same texture, not a new one per call.
    EXPECT_EQ(t->Handle(), handle);
    int w = 0, h = 0;
    SDL_QueryTexture(handle, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, kSide);
    EXPECT_EQ(h, kSide);

    // Without the renderer nothing is held: the texture is empty.
    DropAllSdlTextures();
    // t stays usable as an object after the drop, but the colour goes along with the SDL texture,
    // so it no longer counts as solid.
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_FALSE(t->IsSolid());
}

} // namespace
