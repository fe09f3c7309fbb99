/*
 * Checks where textures land on screen, which texels they show and how they blend, by drawing
 * small generated images and reading the frame back. A test creates the fixture first, writes a
 * PNG, loads it through the texture cache, describes the copy in a DrawParams and compares the
 * pixels after ReadBack. Images with a different colour for each texel let a pixel tell which
 * texel it came from. Further tests cover copies and sources of absurd size, textures without an
 * image, locking, and a texture that outlives its renderer.
 */
#include "support/RenderFixture.h"

#include "engine/images/TextureCache.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include <cmath>

namespace {

// A 10 x 6 texture whose every texel has its own colour.
Rgba Texel(int x, int y)
{
    // Red runs from 10 to 190 and green from 10 to 210, so no texel can be mistaken for the black
    // background.
    return Rgba{uint8_t(x * 20 + 10), uint8_t(y * 40 + 10), 100, 255};
}

uint32_t Word(Rgba c)
{
    // Leaves the alpha out, which is why the pixels compared with it are masked with 0xFFFFFF.
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

// One way of drawing the 10 x 6 grid and what must come of it. The texel is worked out separately
// across and down, which is enough for copies that aren't turned.
struct GeometryCase
{
    const char* label;
    void (*setup)(DrawParams&);
    // May reach beyond the output. Offsets count from its own corner, so with a corner at -7, -5
    // the pixel (0, 0) has the offset (7, 5).
    SDL_Rect covered;           // pixels that must show the texture
    int (*u)(int i), (*v)(int j); // texel of the pixel at offset (i, j) in covered
};

class TextureGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(TextureGeometry, DrawsExpectedTexels)
{
    const GeometryCase& c = GetParam();
    RenderFixture fx(48, 32);
    RenderFixture::WritePng("grid.png", 10, 6, Texel);
    TexturePtr t = LoadTextureCached("grid.png");
    ASSERT_TRUE(t);
    DrawParams p(DrawPoint{0, 0}, 1.0f, 1.0f, 0);
    // Starts from an unscaled copy at the origin, and the case changes only what it is about.
    c.setup(p);
    t->Draw(p);
    fx.ReadBack();
    for (int y = 0; y < fx.Height(); ++y) {
        for (int x = 0; x < fx.Width(); ++x) {
            const int i = x - c.covered.x, j = y - c.covered.y;
            const bool inside = i >= 0 && j >= 0 && i < c.covered.w && j < c.covered.h;
            // Pixels outside the covered area must be black, so a copy that is too large or
            // misplaced fails as well as one with wrong texels.
            const uint32_t expected = inside ? Word(Texel(c.u(i), c.v(j))) : 0u;
            ASSERT_EQ(fx.Pixel(x, y) & 0xFFFFFF, expected) << c.label << " at " << x << "," << y;
        }
    }
}

// A negative scale counts by its size only, so mirroring is left to the flip flags. A flip inside
// a source rectangle turns the rectangle's own rows about: with rows 1 to 3 the first one shown is
// 3, not a row from elsewhere in the image.
INSTANTIATE_TEST_SUITE_P(Cases, TextureGeometry, ::testing::Values(
    GeometryCase{"plain", [](DrawParams& p) { p.matrix.SetTranslation(5, 7); }, {5, 7, 10, 6},
                 [](int i) { return i; }, [](int j) { return j; }},
    GeometryCase{"scale 2", [](DrawParams& p) { Matrix3::Scale(p.matrix, 2, 2); }, {0, 0, 20, 12},
                 [](int i) { return i / 2; }, [](int j) { return j / 2; }},
    GeometryCase{"negative x scale is not a mirror",
                 [](DrawParams& p) { Matrix3::Scale(p.matrix, -2, 2); p.matrix.SetTranslation(3, 1); },
                 {3, 1, 20, 12}, [](int i) { return i / 2; }, [](int j) { return j / 2; }},
    GeometryCase{"flip x", [](DrawParams& p) { p.flags |= kDrawFlipX; p.matrix.SetTranslation(3, 3); },
                 {3, 3, 10, 6}, [](int i) { return 9 - i; }, [](int j) { return j; }},
    GeometryCase{"flip both", [](DrawParams& p) { p.flags |= kDrawFlipX | kDrawFlipY; }, {0, 0, 10, 6},
                 [](int i) { return 9 - i; }, [](int j) { return 5 - j; }},
    GeometryCase{"source rectangle", [](DrawParams& p) { p.SetSource(2, 1, 4, 3); p.matrix.SetTranslation(1, 1); },
                 {1, 1, 4, 3}, [](int i) { return 2 + i; }, [](int j) { return 1 + j; }},
    GeometryCase{"source without flag is ignored",
                 [](DrawParams& p) { p.sourceX = 2; p.sourceW = 4; p.sourceH = 3; }, {0, 0, 10, 6},
                 [](int i) { return i; }, [](int j) { return j; }},
    GeometryCase{"flip inside source", [](DrawParams& p) { p.SetSource(2, 1, 4, 3); p.flags |= kDrawFlipY; },
                 {0, 0, 4, 3}, [](int i) { return 2 + i; }, [](int j) { return 3 - j; }},
    GeometryCase{"larger than the output",
                 [](DrawParams& p) { Matrix3::Scale(p.matrix, 6, 6); p.matrix.SetTranslation(-7, -5); },
                 {-7, -5, 60, 36}, [](int i) { return i / 6; }, [](int j) { return j / 6; }},
    GeometryCase{"larger than the output and flipped",
                 [](DrawParams& p) {
                     // The corner is cut off at the left and top, where a flipped copy begins with
                     // its last texels: pixel (0, 0) has offset (7, 5) and shows texel (9 - 1, 5 -
                     // 0) = (8, 5).
                     Matrix3::Scale(p.matrix, 6, 6);
                     p.matrix.SetTranslation(-7, -5);
                     p.flags |= kDrawFlipX | kDrawFlipY;
                 },
                 {-7, -5, 60, 36}, [](int i) { return 9 - i / 6; }, [](int j) { return 5 - j / 6; }},
    GeometryCase{"larger than the output inside a source",
                 [](DrawParams& p) {
                     // Pixel (0, 0) has offset (20, 10) and shows texel (2 + 1, 1 + 0) = (3, 1).
                     // The copy ends at x = 40, inside the 48 wide output, so its right edge is
                     // checked too while the other three are cut off.
                     p.SetSource(2, 1, 4, 3);
                     Matrix3::Scale(p.matrix, 15, 15);
                     p.matrix.SetTranslation(-20, -10);
                 },
                 {-20, -10, 60, 45}, [](int i) { return 2 + i / 15; }, [](int j) { return 1 + j / 15; }}),
    LabelName<GeometryCase>);

TEST(TextureDrawTest, FractionalSourceIsTruncatedButStretchedToFullWidth)
{
    RenderFixture fx(80, 20);
    RenderFixture::WritePng("grid.png", 10, 6, Texel);
    TexturePtr t = LoadTextureCached("grid.png");
    DrawParams p(DrawPoint{0, 0}, 1.0f, 10.0f, 0);
    // The start and the width are treated differently: four whole texels, 2 to 5, are read, but
    // they are stretched over the untruncated width of 49 pixels, about 12 pixels each.
    p.SetSource(2.7f, 1.0f, 4.9f, 1.0f);
    t->Draw(p);
    fx.ReadBack();
    const SDL_Rect box = fx.Bounds(0);
    EXPECT_NEAR(box.w, 49, 1); // 4.9 x 10, not 4 x 10
    EXPECT_EQ(box.h, 10);
    EXPECT_EQ(fx.Pixel(0, 0) & 0xFFFFFF, Word(Texel(2, 1)));      // source x 2.7 -> 2
    EXPECT_EQ(fx.Pixel(box.w - 1, 0) & 0xFFFFFF, Word(Texel(5, 1))); // four texels 2..5
}

// A source rectangle from damaged data far outside the texture draws
// nothing; a coordinate that isn't a number reads as 0.
TEST(TextureDrawTest, SourceFarOutsideTheTextureDrawsNothing)
{
    RenderFixture fx(48, 32);
    RenderFixture::WritePng("grid.png", 10, 6, Texel);
    TexturePtr t = LoadTextureCached("grid.png");
    // Larger than the greatest 32-bit int, 2147483647, so the value can't simply be converted to
    // one.
    const float far = 3.0e9f;
    const float nan = std::nanf("");
    const struct
    {
        float x, y, w, h;
        // A source that starts inside the image but is far too wide also gives 0: it isn't cut
        // down to the image.
        int drawnWidth;
    } cases[] = {{far, 0, 4, 4, 0}, {0, -far, 4, 4, 0}, {2, 2, far, 2, 0}, {nan, nan, 4, 4, 4}};
    for (const auto& c : cases) {
        fx.Clear(0, 0, 0);
        DrawParams p(DrawPoint{0, 0}, 1.0f, 1.0f, 0);
        p.SetSource(c.x, c.y, c.w, c.h);
        t->Draw(p);
        fx.ReadBack();
        EXPECT_EQ(fx.Bounds(0).w, c.drawnWidth) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
    // Looks at the frame of the last case, the one whose coordinates aren't numbers, so that case
    // has to stay last. Read as 0, they make the copy begin at texel (0, 0).
    EXPECT_EQ(fx.Pixel(0, 0) & 0xFFFFFF, Word(Texel(0, 0)));
}

// A copy far larger than the output shows the texels under the output and
// asks SDL for no more than those.
TEST(TextureDrawTest, CopyFarLargerThanTheOutputDrawsWhatShows)
{
    RenderFixture fx(48, 32);
    RenderFixture::WritePng("grid.png", 10, 6, Texel);
    TexturePtr t = LoadTextureCached("grid.png");
    for (const bool flipped : {false, true}) {
        fx.Clear(0, 0, 0);
        DrawParams p(DrawPoint{0, 0}, 1.0f, 1.0f, flipped ? kDrawFlipX | kDrawFlipY : 0);
        Matrix3::Scale(p.matrix, 1000.0f, 1000.0f);
        // Texel 4 starts at 4 x 1000 - 4010 = -10 and ends at 990, and row 2 likewise at 2 x 1000
        // - 2010 = -10, so this one texel spans the whole 48 x 32 output.
        p.matrix.SetTranslation(-4010.0f, -2010.0f); // texel (4, 2) covers the output
        t->Draw(p);
        fx.ReadBack();
        // Flipping mirrors both indices in the 10 x 6 image: 9 - 4 = 5 and 5 - 2 = 3.
        const uint32_t expected = Word(flipped ? Texel(5, 3) : Texel(4, 2));
        for (int y = 0; y < fx.Height(); ++y)
            for (int x = 0; x < fx.Width(); ++x)
                ASSERT_EQ(fx.Pixel(x, y) & 0xFFFFFF, expected) << "flipped " << flipped << " at " << x << "," << y;
    }
}

// SDL turns a rotated copy on a scratch surface of its whole size, so one
// too large to draw is left out, and logged once; so is an unrotated copy
// whose single texel is that large (a scale from a damaged save, say).
TEST(TextureDrawTest, CopyTooLargeIsLeftOutAndLoggedOnce)
{
    RenderFixture fx(48, 32);
    RenderFixture::WritePng("grid.png", 10, 6, Texel);
    TexturePtr t = LoadTextureCached("grid.png");
    // Draws one copy on a cleared frame and returns the box it lit, whose width is 0 if the copy
    // was left out.
    const auto draw = [&](float scaleX, float scaleY, float angle) {
        fx.Clear(0, 0, 0);
        DrawParams p(DrawPoint{0, 0}, 1.0f, 1.0f, 0);
        Matrix3::Scale(p.matrix, scaleX, scaleY);
        // Puts the middle of the texel on the output's corner. At 100,000 it reaches from -50,000
        // to 50,000 and would cover the output, so an empty frame means the copy was refused and
        // not that it missed.
        if (angle == 0.0f)
            p.matrix.SetTranslation(-4.5f * scaleX, -2.5f * scaleY); // texel (4, 2) over the output
        p.angle = angle;
        t->Draw(p);
        fx.ReadBack();
        return fx.Bounds(0);
    };
    // The image is 10 texels wide, so scales of 819 and 820 lie just either side of the limit.
    EXPECT_GT(draw(819.0f, 1.0f, 0.01f).w, 0) << "turned, 8,190 pixels long is drawn";
    EXPECT_EQ(draw(820.0f, 1.0f, 0.01f).w, 0) << "turned, 8,200 pixels long is not";
    // Repeated so that a second line in the log would give a refusal logged at every draw away.
    EXPECT_EQ(draw(820.0f, 1.0f, 0.01f).w, 0);
    EXPECT_EQ(draw(1e5f, 1e5f, 0.0f).w, 0) << "one texel 100,000 pixels across";
    const std::string log = ReadTextFile(fx.Home().UserFolder() + "/log.txt");
    const std::string line = "refused drawing " + t->Name() + " at 8200x6 pixels\n";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // The first and the last match are the same place, so three refusals of this texture, one of
    // them at another size, left a single line.
    EXPECT_EQ(log.find("refused drawing"), log.rfind("refused drawing")) << "logged once per texture";
}

TEST(TextureDrawTest, RotationTurnsAboutTopLeftOrGivenCentre)
{
    RenderFixture fx(48, 48);
    RenderFixture::WritePng("grid.png", 10, 6, Texel);
    TexturePtr t = LoadTextureCached("grid.png");
    const float quarter = 3.14159265f / 2.0f;

    DrawParams p(DrawPoint{20, 5}, 1.0f, 1.0f, 0);
    p.angle = quarter; // clockwise: the x axis points down
    t->Draw(p);
    fx.ReadBack();
    SDL_Rect box = fx.Bounds(0);
    EXPECT_NEAR(box.x, 14, 1);
    EXPECT_NEAR(box.y, 5, 1);
    EXPECT_NEAR(box.w, 6, 1);
    EXPECT_NEAR(box.h, 10, 1);
    // The x axis now points down and the y axis left from (20, 5). This pixel is one row down, so
    // x is 1, and its middle is 20 - 15.5 = 4.5 to the left, so y is 4.
    EXPECT_EQ(fx.Pixel(15, 6) & 0xFFFFFF, Word(Texel(1, 4)));

    fx.Clear(0, 0, 0);
    DrawParams q(DrawPoint{20, 20}, 1.0f, 2.0f, 0);
    // The centre is given in unscaled texels: at scale 2 it lies 10, 6 from the corner, which puts
    // the fixed point at 30, 26. The 20 x 12 copy becomes 12 x 20 around it.
    q.SetCentre(5, 3); // the image's middle stays where it was
    q.angle = quarter;
    t->Draw(q);
    fx.ReadBack();
    box = fx.Bounds(0);
    EXPECT_NEAR(box.x + box.w / 2.0, 30, 1);
    EXPECT_NEAR(box.y + box.h / 2.0, 26, 1);
    EXPECT_NEAR(box.w, 12, 1);
    EXPECT_NEAR(box.h, 20, 1);
}

struct BlendCase
{
    int blendMode;
    float alpha;
    // The texel's alpha is about a half, so plain blending gives red (200 + 100) / 2 = 150, and a
    // draw alpha of 0.5 brings its share down to a quarter: 125. Adding gives 100 + 200 / 2 = 200.
    // Modulating ignores alpha: 200 x 100 / 255 = 78.
    Rgba expected; // over a (100, 100, 100) background, texel (200, 50, 0, 128)
};

class TextureBlend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(TextureBlend, CombinesWithBackground)
{
    const BlendCase& c = GetParam();
    RenderFixture fx(8, 8);
    RenderFixture::WritePng("half.png", 4, 4, [](int, int) { return Rgba{200, 50, 0, 128}; });
    TexturePtr t = LoadTextureCached("half.png");
    fx.Clear(100, 100, 100);
    DrawParams p(DrawPoint{0, 0}, c.alpha, 1.0f, 0);
    p.blendMode = c.blendMode;
    t->Draw(p);
    fx.ReadBack();
    const Rgba got = fx.At(1, 1);
    // Two steps of tolerance allow for rounding in the blend arithmetic.
    EXPECT_NEAR(got.r, c.expected.r, 2) << "blend " << c.blendMode;
    EXPECT_NEAR(got.g, c.expected.g, 2) << "blend " << c.blendMode;
    EXPECT_NEAR(got.b, c.expected.b, 2) << "blend " << c.blendMode;
    EXPECT_EQ(fx.At(6, 6).r, 100); // outside untouched
}

INSTANTIATE_TEST_SUITE_P(Modes, TextureBlend, ::testing::Values(
    BlendCase{kBlendNone, 1.0f, {200, 50, 0, 255}},
    BlendCase{7, 1.0f, {200, 50, 0, 255}}, // unknown modes draw without blending
    BlendCase{kBlendAlpha, 1.0f, {150, 75, 50, 255}},
    BlendCase{kBlendAlpha, 0.5f, {125, 87, 75, 255}},
    BlendCase{kBlendAdd, 1.0f, {200, 125, 100, 255}},
    BlendCase{kBlendModulate, 1.0f, {78, 20, 0, 255}},
    BlendCase{kBlendAdd, 0.0f, {100, 100, 100, 255}},   // alpha 0 draws nothing
    BlendCase{kBlendNone, -1.0f, {100, 100, 100, 255}})); // nor does a negative one

TEST(TextureDrawTest, ColourModulationIsClampedAndSetAtEveryDraw)
{
    RenderFixture fx(8, 4);
    RenderFixture::WritePng("white.png", 2, 2, [](int, int) { return Rgba{255, 255, 255, 255}; });
    TexturePtr t = LoadTextureCached("white.png");
    DrawParams p(DrawPoint{0, 0}, 1.0f, 1.0f, 0);
    // Values outside 0 to 1 are clamped before they become bytes: 1.2 gives 255 and -0.3 gives 0
    // instead of wrapping round, while 0.5 is cut to 127.
    p.color = ColorRGBA(1.2f, 0.5f, -0.3f, 1.0f);
    t->Draw(p);
    // SDL keeps the colour modulation on the texture between copies, so this draw would come out
    // orange if the engine set it only for tinted draws.
    DrawParams q(DrawPoint{4, 0}, 1.0f, 1.0f, 0); // the same texture, untinted
    t->Draw(q);
    fx.ReadBack();
    EXPECT_EQ(fx.Pixel(0, 0) & 0xFFFFFF, 0xFF7F00u);
    EXPECT_EQ(fx.Pixel(4, 0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(TextureDrawTest, EmptyTextureAndStreamingLock)
{
    RenderFixture fx(8, 8);
    TexturePtr empty = TexturePtr::CreateEmpty();
    // Drawing a texture without an image must do nothing, and Lock must report failure so that the
    // caller doesn't write through the pointer.
    empty->Draw(DrawParams(DrawPoint{0, 0}, 1, 1, 0));
    void* pixels = nullptr;
    int pitch = 0;
    EXPECT_FALSE(empty->Lock(&pixels, &pitch));
    EXPECT_EQ(empty->Width(), 0);

    TexturePtr stream = CreateTexture(3, 2, kTextureStreaming);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->Width(), 3);
    EXPECT_EQ(stream->Height(), 2);
    ASSERT_TRUE(stream->Lock(&pixels, &pitch));
    EXPECT_TRUE(stream->IsLocked());
    // The pitch is counted in 32-bit pixels here, not in bytes as SDL does, and it may exceed the
    // width. Rows are therefore stepped by the pitch and never by 3.
    EXPECT_GE(pitch, 3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            static_cast<uint32_t*>(pixels)[y * pitch + x] = 0x00336699;
    stream->Unlock();
    EXPECT_FALSE(stream->IsLocked());
    stream->Draw(DrawParams(DrawPoint{1, 1}, 1, 1, 0));
    fx.ReadBack();
    // Drawn at (1, 1), the last texel (2, 1) lands on (3, 2), and the pixel to its right must stay
    // black.
    EXPECT_EQ(fx.Pixel(3, 2) & 0xFFFFFF, 0x336699u);
    EXPECT_EQ(fx.Pixel(4, 2) & 0xFFFFFF, 0u);

    EXPECT_TRUE(CreateTexture(4, 4, kTextureTarget));
    // A size of zero gives an empty pointer, which callers have to test before use.
    EXPECT_FALSE(CreateTexture(0, 4, kTextureStatic));
}

} // namespace

namespace {

TEST(TextureLifetimeTest, TextureHeldPastTheRendererIsEmptiedNotDangling)
{
    // Declared outside the block so that it outlives the fixture and the renderer with it.
    TexturePtr kept;
    {
        RenderFixture fx(8, 8);
        RenderFixture::WritePng("k.png", 2, 2, [](int, int) { return Rgba{1, 2, 3, 255}; });
        kept = LoadTextureCached("k.png");
        ASSERT_TRUE(kept);
        ASSERT_FALSE(kept->IsEmpty());
    } // the renderer goes here
    // The handle itself stays usable: the texture behind it now has no size, reads as alpha 0, and
    // can still be drawn and released with no renderer there.
    EXPECT_TRUE(kept->IsEmpty());
    EXPECT_EQ(kept->Width(), 0);
    EXPECT_EQ(kept->AlphaAt(0, 0), 0);
    kept->Draw(DrawParams(DrawPoint{0, 0}, 1, 1, 0));
    kept.Reset();
}

} // namespace
