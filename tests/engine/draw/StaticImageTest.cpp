/*
 * Draws small generated PNGs, compares the pixels read back with what the images answer to
 * HitTest, and covers texture sharing, clipping and timed fades. The drawing tests follow one
 * path: a RenderFixture is made, a PNG is written, an image loads it by name, Draw runs, and
 * ReadBack comes before the pixels are examined. Some tests change process-wide state, such as the
 * global draw offset or the preloaded image finder, and put it back themselves. The fade tests use
 * no renderer and step time by hand through Update.
 */
#include "support/RenderFixture.h"

#include "engine/draw/AlphaStaticImage.h"
#include "engine/draw/ClippingImage.h"
#include "engine/app/EngineGlobals.h"
#include "engine/draw/StaticImage.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// A 12 x 8 white shape: opaque texels form an irregular pattern, so any
// misplaced texel shows.
Rgba Shape(int x, int y)
{
    // The corner (11, 0) gives 77 % 5 = 2 and would be opaque by the pattern, but is forced
    // transparent, so one corner of the rectangle must not be a hit.
    const bool on = ((x * 7 + y * 3) % 5 < 3) && !(x == 11 && y == 0);
    return Rgba{255, 255, 255, uint8_t(on ? 255 : 0)};
}

// One transform to try. setup is a plain function pointer, so the lambdas in the list below can't
// capture anything.
struct HitCase
{
    const char* label;
    void (*setup)(StaticImage&);
};

class HitMatchesDrawing : public ::testing::TestWithParam<HitCase> {};

// Every pixel that the image colours is a hit, and every other pixel is not.
TEST_P(HitMatchesDrawing, PixelForPixel)
{
    const HitCase& c = GetParam();
    RenderFixture fx(64, 64);
    RenderFixture::WritePng("shape.png", 12, 8, Shape);
    StaticImage image;
    image.SetHitTestedImage("shape.png");
    ASSERT_TRUE(image.GetTexture());
    c.setup(image);
    image.Draw(1.0f);
    fx.ReadBack();
    int drawn = 0, mismatches = 0;
    for (int y = 0; y < fx.Height(); ++y) {
        for (int x = 0; x < fx.Width(); ++x) {
            // The mask drops alpha, so colour alone decides. The shape is white, hence a drawn
            // texel can't be taken for the black background.
            const bool isDrawn = (fx.Pixel(x, y) & 0xFFFFFF) != 0;
            drawn += isDrawn;
            if (isDrawn != image.HitTest(x, y)) {
                ++mismatches;
                ADD_FAILURE() << c.label << ": pixel " << x << "," << y << (isDrawn ? " drawn, not hit" : " hit, not drawn");
                // Gives up at the sixth mismatch, since one wrong transform could otherwise report
                // a large part of the 64 x 64 pixels.
                if (mismatches > 5)
                    return;
            }
        }
    }
    // Guards against an empty pass: an image that drew nothing and hit nothing would agree at
    // every pixel.
    EXPECT_GT(drawn, 10) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Transforms, HitMatchesDrawing, ::testing::Values(
    HitCase{"top-left", [](StaticImage& i) { i.SetPosition(5.0f, 4.0f, false); }},
    HitCase{"scale 2", [](StaticImage& i) { i.SetPosition(3.0f, 2.0f, false); i.SetScale(2.0f); }},
    HitCase{"scale 3 x 2", [](StaticImage& i) { i.SetPosition(1.0f, 9.0f, false); i.SetScaleXY(3.0f, 2.0f); }},
    HitCase{"centred", [](StaticImage& i) { i.SetPosition(30.0f, 30.0f, true); }},
    HitCase{"centred scaled", [](StaticImage& i) { i.SetPosition(30.0f, 30.0f, true); i.SetScale(4.0f); }},
    HitCase{"centred source", [](StaticImage& i) {
        i.SetSourceRect(2, 1, 8, 6);
        i.SetPosition(20.0f, 20.0f, true);
        i.SetScale(2.0f);
    }},
    HitCase{"source", [](StaticImage& i) { i.SetSourceRect(3, 2, 6, 5); i.SetPosition(9.0f, 9.0f, false); }},
    HitCase{"flip x", [](StaticImage& i) { i.params.flags |= kDrawFlipX; i.SetPosition(4.0f, 4.0f, false); i.SetScale(2.0f); }},
    HitCase{"flip y in source", [](StaticImage& i) {
        i.SetSourceRect(1, 1, 9, 6);
        i.params.flags |= kDrawFlipY;
        i.SetPosition(6.0f, 6.0f, false);
    }},
    HitCase{"custom centre", [](StaticImage& i) { i.SetCentre(4, 2); i.SetPosition(20.0f, 20.0f, false); i.SetScale(2.0f); }},
    HitCase{"offset", [](StaticImage& i) { i.SetPosition(5.0f, 5.0f, false); i.SetOffset(7, 3); }},
    HitCase{"half turn about centre", [](StaticImage& i) {
        i.SetPosition(30.0f, 30.0f, true);
        i.SetScale(2.0f);
        // Pi to float precision. A half turn puts texels back on whole pixels, so an exact
        // comparison still makes sense; an arbitrary angle would leave edge pixels to rounding.
        i.SetAngle(3.14159265f);
    }}),
    LabelName<HitCase>);

TEST(StaticImageTest, CentredImageCoversItsBoxInDrawingAndHitTest)
{
    RenderFixture fx(300, 150);
    RenderFixture::WritePng("box.png", 100, 50, [](int, int) { return Rgba{255, 0, 0, 255}; });
    StaticImage image;
    image.SetImage("box");
    image.SetPosition(200, 100, true);
    image.Draw(1.0f);
    fx.ReadBack();
    const SDL_Rect box = fx.Bounds(0);
    // Centred on (200, 100), the 100 x 50 picture starts at 200 - 50 = 150 and 100 - 25 = 75.
    EXPECT_EQ((std::vector<int>{box.x, box.y, box.w, box.h}), (std::vector<int>{150, 75, 100, 50}));
    EXPECT_TRUE(image.HitTest(150, 75));
    // The last pixel inside is 150 + 100 - 1 = 249 across and 75 + 50 - 1 = 124 down; 250 and 125
    // are already outside.
    EXPECT_TRUE(image.HitTest(249, 124));
    EXPECT_FALSE(image.HitTest(149, 100));
    EXPECT_FALSE(image.HitTest(250, 100));
    EXPECT_FALSE(image.HitTest(200, 125));
    EXPECT_EQ(image.GetWidth(), 100);
    // For a centred image GetX gives the centre it was placed at, not the left edge at 150.
    EXPECT_FLOAT_EQ(image.GetX(), 200);
}

TEST(StaticImageTest, ScaledImageHitsWhereItIsDrawn)
{
    RenderFixture fx(64, 32);
    RenderFixture::WritePng("bar.png", 10, 4, [](int, int) { return Rgba{255, 255, 255, 255}; });
    StaticImage image;
    image.SetImage("bar.png");
    image.SetScale(2.0f);
    EXPECT_TRUE(image.HitTest(15, 1)); // beyond the unscaled width but drawn
    // Scaled by 2, the 10 x 4 picture covers 20 x 8, so this is its last pixel, and x = 20 or y =
    // 8 misses.
    EXPECT_TRUE(image.HitTest(19, 7));
    EXPECT_FALSE(image.HitTest(20, 1));
    EXPECT_FALSE(image.HitTest(5, 8));
}

TEST(StaticImageTest, AlphaThresholdAndMissingMap)
{
    RenderFixture fx(8, 8);
    // The two alphas sit on either side of the hit threshold: 63 still counts as a hit, 62
    // doesn't.
    RenderFixture::WritePng("edge.png", 2, 1, [](int x, int) { return Rgba{0, 0, 0, uint8_t(x ? 62 : 63)}; });
    StaticImage image;
    image.SetHitTestedImage("edge.png");
    EXPECT_TRUE(image.HitTest(0, 0));
    EXPECT_FALSE(image.HitTest(1, 0));
    EXPECT_TRUE(image.IsOpaqueAt(0, 0, 63));
    // Places outside the picture are not opaque, even with a threshold of 0.
    EXPECT_FALSE(image.IsOpaqueAt(2, 0, 0));
    EXPECT_FALSE(image.IsOpaqueAt(0, -1, 0));

    StaticImage noMap;
    {
        // Maps are switched off only within this scope, so the image has to be loaded inside it.
        ScopedTextureMaps maps(false, false);
        RenderFixture::WritePng("nomap.png", 2, 1, [](int, int) { return Rgba{0, 0, 0, 255}; });
        noMap.SetImage("nomap.png");
    }
    ASSERT_TRUE(noMap.GetTexture());
    // Without an alpha map the image answers by its rectangle.
    EXPECT_TRUE(noMap.HitTest(0, 0));
    EXPECT_TRUE(noMap.HitTest(1, 0));
    EXPECT_FALSE(noMap.HitTest(2, 0));

    StaticImage empty;
    EXPECT_FALSE(empty.HitTest(0, 0));
    EXPECT_EQ(empty.GetWidth(), 0);
    empty.Draw(1.0f); // inert
}

// Only an image that is hit-tested by its alpha keeps an alpha map. A
// drawn-only image answers by its rectangle; a hit-tested one by its drawn
// texels, whichever of the two loaded the shared file first.
TEST(StaticImageTest, OnlyHitTestedImagesKeepTheirAlphaMap)
{
    struct Case
    {
        const char* label;
        bool hitTestedFirst;
    };
    const Case cases[] = {{"drawn-only load first", false}, {"hit-tested load first", true}};
    RenderFixture fx(32, 16);
    // Each case gets its own file name, half0.png then half1.png, so the second can't be served
    // the texture that the first one loaded.
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // 12 x 8 at (4, 4): the left 6 columns opaque, the rest transparent.
        const std::string name = "half" + std::to_string(round++) + ".png";
        RenderFixture::WritePng(name, 12, 8, [](int x, int) { return Rgba{255, 255, 255, uint8_t(x < 6 ? 255 : 0)}; });
        StaticImage drawn, hit;
        if (c.hitTestedFirst)
            hit.SetHitTestedImage(name);
        // Measured before the drawn-only load, so the comparison below shows that this load adds
        // no map bytes.
        const size_t mapBytes = MeasureLiveTextures().mapBytes;
        drawn.SetImage(name);
        if (!c.hitTestedFirst) {
            ASSERT_TRUE(drawn.GetTexture());
            EXPECT_FALSE(drawn.GetTexture()->HasAlphaMap()) << "drawn only: no alpha map";
            EXPECT_EQ(MeasureLiveTextures().mapBytes, mapBytes);
            // The texture is already loaded without a map here, so the hit-tested request has to
            // add the map to that same shared texture.
            hit.SetHitTestedImage(name);
        }
        ASSERT_TRUE(hit.GetTexture());
        EXPECT_EQ(hit.GetTexture(), drawn.GetTexture()) << "one texture for the name";
        EXPECT_TRUE(hit.GetTexture()->HasAlphaMap());
        EXPECT_FALSE(hit.GetTexture()->HasColorMap()) << "only what was asked for";
        hit.SetPosition(4.0f, 4.0f, false);
        fx.Clear(0, 0, 0);
        hit.Draw(1.0f);
        fx.ReadBack();
        const SDL_Rect opaque = fx.Bounds(0xFF000000u);
        ASSERT_EQ(opaque.w, 6);
        ASSERT_EQ(opaque.h, 8);
        EXPECT_TRUE(hit.HitTest(opaque.x, opaque.y));
        EXPECT_TRUE(hit.HitTest(opaque.x + 5, opaque.y + 7));
        // The image covers x from 4 to 15, but only 4 to 9 are opaque, so x = 10 lies inside the
        // rectangle and still isn't a hit.
        EXPECT_FALSE(hit.HitTest(opaque.x + 6, opaque.y)) << "transparent texel inside the image";
        EXPECT_FALSE(hit.HitTest(opaque.x - 1, opaque.y));
    }
    EXPECT_FALSE(KeepAlphaMap()) << "the switch is back off";
}

TEST(StaticImageTest, SetImageNameHandlingAndSharing)
{
    RenderFixture fx(8, 8);
    RenderFixture::WritePng("one.png", 3, 3, [](int, int) { return Rgba{1, 1, 1, 255}; });
    StaticImage image;
    image.SetImage("one.png");
    ASSERT_TRUE(image.GetTexture());
    StaticImage copy(image);
    EXPECT_EQ(copy.GetTexture(), image.GetTexture());

    image.SetImage("");
    EXPECT_FALSE(image.GetTexture());
    // An empty name drops the texture but keeps imageName, which is what lets the next SetImage
    // bring the picture back.
    EXPECT_EQ(image.imageName, "one.png");
    EXPECT_TRUE(copy.GetTexture()); // the copy keeps its use
    image.SetImage(image.imageName);
    EXPECT_EQ(image.GetTexture(), copy.GetTexture());

    image.SetImage("absent");
    EXPECT_FALSE(image.GetTexture());
    // A failed load leaves no texture but still records the name that was asked for.
    EXPECT_EQ(image.imageName, "absent");

    StaticImage other;
    other.ShareImage(copy);
    EXPECT_EQ(other.GetTexture(), copy.GetTexture());
}

// Lets the finder lambda, which captures nothing, reach an image that is local to the test.
const StaticImage* gPreloaded = nullptr;

TEST(StaticImageTest, PreloadedImagesAreConsultedFirst)
{
    RenderFixture fx(8, 8);
    RenderFixture::WritePng("pre.png", 2, 2, [](int, int) { return Rgba{1, 1, 1, 255}; });
    RenderFixture::WritePng("disk.png", 5, 5, [](int, int) { return Rgba{1, 1, 1, 255}; });
    StaticImage preloaded;
    preloaded.SetImage("pre.png");
    preloaded.params.color = ColorRGBA(0.5f, 0.5f, 0.5f, 1.0f);
    gPreloaded = &preloaded;
    // disk.png exists as a 5 x 5 file of its own, so ending up with the texture of pre.png shows
    // that the finder was asked before the disk.
    SetPreloadedImageFinder([](const std::string& name) { return name == "disk.png" ? gPreloaded : nullptr; });
    StaticImage image;
    image.SetImage("disk.png");
    // The finder has to go before the test ends, because gPreloaded would then point at a
    // destroyed local.
    SetPreloadedImageFinder(nullptr);
    EXPECT_EQ(image.GetTexture(), preloaded.GetTexture());
    // The preloaded image's colour is taken along with its texture, while the name stays the one
    // asked for.
    EXPECT_FLOAT_EQ(image.params.color.r, 0.5f);
    EXPECT_EQ(image.imageName, "disk.png");
}

TEST(StaticImageTest, GlobalDrawOffsetAndParentAlpha)
{
    RenderFixture fx(16, 16);
    RenderFixture::WritePng("dot.png", 1, 1, [](int, int) { return Rgba{255, 255, 255, 255}; });
    StaticImage image;
    image.SetImage("dot.png");
    image.SetPosition(2, 3, false);
    image.alpha = 0.5f;
    Globals().offsetx = 4;
    Globals().offsety = 1;
    image.Draw(0.5f);
    // The offsets are global, so they are set back before anything else draws.
    Globals().offsetx = 0;
    Globals().offsety = 0;
    fx.ReadBack();
    // The dot lands at (2 + 4, 3 + 1). White at a quarter strength gives 255 x 0.25, about 64,
    // with 2 to spare for rounding in the blend.
    EXPECT_NEAR(fx.At(6, 4).r, 64, 2); // alpha 0.5 x 0.5 over black
    image.visible = false;
    fx.Clear(0, 0, 0);
    image.Draw(1.0f);
    fx.ReadBack();
    EXPECT_EQ(fx.Bounds(0).w, 0);
}

// A clip and the box that should remain of a 10 x 10 picture at (1, 1). An all-zero clip means no
// clipping, while one with a width but no height hides the whole picture.
struct ClipCase
{
    IntRect clip;
    SDL_Rect expected;
};

class ClippingImageTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClippingImageTest, DrawsOnlyInsideTheClip)
{
    const ClipCase& c = GetParam();
    RenderFixture fx(16, 16);
    RenderFixture::WritePng("sq.png", 10, 10, [](int, int) { return Rgba{255, 255, 255, 255}; });
    TClippingImage image;
    image.SetImage("sq.png");
    image.SetPosition(1, 1, false);
    image.clip = c.clip;
    image.Draw(1.0f);
    // The clip is gone after the draw.
    SDL_Rect after;
    SDL_RenderGetClipRect(GetSDLRenderer(), &after);
    EXPECT_EQ(after.w, 0);
    fx.ReadBack();
    const SDL_Rect box = fx.Bounds(0);
    EXPECT_EQ((std::vector<int>{box.x, box.y, box.w, box.h}),
              (std::vector<int>{c.expected.x, c.expected.y, c.expected.w, c.expected.h}));
}

INSTANTIATE_TEST_SUITE_P(Clips, ClippingImageTest, ::testing::Values(
    ClipCase{{0, 0, 0, 0}, {1, 1, 10, 10}},
    ClipCase{{0, 0, 1, 0}, {0, 0, 0, 0}},
    ClipCase{{3, 4, 5, 2}, {3, 4, 5, 2}}));

// Counts the callbacks and answers true from finish number stopAfter on, which ends a blinking
// fade. The default of 1000 is out of reach in these tests, so such a listener doesn't ask for a
// stop.
struct FadeListener : AlphaStaticImageListener
{
    int delays = 0;
    int finishes = 0;
    int stopAfter = 1000;
    void OnFadeDelayElapsed() override { ++delays; }
    bool OnFadeFinished(float) override { return ++finishes >= stopAfter; }
};

TEST(AlphaStaticImageTest, FadesAfterDelay)
{
    AlphaStaticImage image;
    EXPECT_TRUE(image.IsFinished());
    EXPECT_FLOAT_EQ(image.alpha, 1.0f);
    image.StartFade(0.5f, 0.5f, 1.0f);
    EXPECT_TRUE(image.IsFinished()); // equal ends finish at once

    FadeListener listener;
    image.listener = &listener;
    image.fadeDelay = 0.5f;
    image.StartFade(0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(image.alpha, 0.0f);
    EXPECT_FALSE(image.Update(0.3f));
    EXPECT_FALSE(image.Update(0.3f)); // the delay runs out in this frame
    EXPECT_EQ(listener.delays, 1);
    // The two frames add up to 0.6 s, but the 0.1 s beyond the delay isn't carried into the fade:
    // alpha stays at its start value.
    EXPECT_FLOAT_EQ(image.alpha, 0.0f);
    EXPECT_FALSE(image.Update(0.5f));
    // Half of the one-second fade gives 0.5; with the leftover 0.1 s it would have been 0.6.
    EXPECT_NEAR(image.alpha, 0.5f, 1e-5);
    EXPECT_TRUE(image.IsFading());
    EXPECT_TRUE(image.Update(0.5f));
    EXPECT_FLOAT_EQ(image.alpha, 1.0f);
    EXPECT_FALSE(image.IsFading());
    EXPECT_EQ(listener.delays, 1);
}

TEST(AlphaStaticImageTest, PingPongBlinksUntilListenerStopsIt)
{
    AlphaStaticImage image;
    image.pingPong = 1;
    image.StartFade(0.0f, 1.0f, 1.0f);
    // Alpha after each half second: it rises, turns at 1, falls, turns at 0 and rises again. With
    // no listener to stop it, Update doesn't report an end at the turns.
    const float expected[] = {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f};
    for (float e : expected) {
        EXPECT_FALSE(image.Update(0.5f));
        EXPECT_NEAR(image.alpha, e, 1e-5);
    }

    FadeListener listener;
    listener.stopAfter = 2;
    image.listener = &listener;
    // The loop left alpha at 1, so two half-second steps reach the turn at 0 and two more the turn
    // at 1. Each turn counts as one finish.
    image.Update(0.5f);
    EXPECT_FALSE(image.Update(0.5f)); // first finish: the listener lets it go on
    image.Update(0.5f);
    EXPECT_TRUE(image.Update(0.5f)); // second finish: stopped
    EXPECT_EQ(listener.finishes, 2);

    image.StartFade(0.0f, 1.0f, 1.0f);
    image.SetAlpha(0.25f); // stops the fade and the blinking
    EXPECT_TRUE(image.IsFinished());
    EXPECT_EQ(image.pingPong, 0);
    EXPECT_FLOAT_EQ(image.alpha, 0.25f);
}

} // namespace
