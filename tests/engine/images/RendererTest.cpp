/*
 * Checks what fills, frames, clipping and scaling put on screen, how renderers are made and
 * replaced, and the matrix and draw parameter arithmetic beneath them. A drawing test sets up a
 * renderer, draws through the engine's calls, reads the finished frame back and compares single
 * pixels or the box they fill. The current renderer, the values in Globals() and the process
 * environment are shared by the tests, so a test that changes them clears or restores them at its
 * end. A renderer goes before the surface or window it draws to.
 */
#include "support/RenderFixture.h"

#include "engine/draw/DrawParams.h"
#include "engine/app/EngineGlobals.h"
#include "engine/images/Renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(RendererTest, FillRectConvertsColourAndKeepsDrawColour)
{
    RenderFixture fx(40, 30);
    SDL_Renderer* sdl = GetSDLRenderer();
    // Four different values, so that a channel changed or swapped by FillRect shows in the
    // comparison below.
    SDL_SetRenderDrawColor(sdl, 1, 2, 3, 4);
    GetRenderer()->FillRect({2, 3, 5, 4}, ColorRGBA(1.0f, 0.5f, 0.0f, 1.0f));
    Uint8 r, g, b, a;
    SDL_GetRenderDrawColor(sdl, &r, &g, &b, &a);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{1, 2, 3, 4}));
    fx.ReadBack();
    // The half green channel is cut, not rounded: 0.5 x 255 = 127.5 gives 127, which is 0x7F.
    EXPECT_EQ(fx.Pixel(2, 3) & 0xFFFFFF, 0xFF7F00u);
    SDL_Rect box = fx.Bounds(0);
    EXPECT_EQ((std::vector<int>{box.x, box.y, box.w, box.h}), (std::vector<int>{2, 3, 5, 4}));
}

// Filling around a hole fills what filling the whole rectangle fills at any
// scale, but for the pixels inside the hole.
TEST(RendererTest, FillAroundFillsAllButTheHole)
{
    // The same colour as the 0x10, 0x20, 0x30 the frame is cleared to in draw, without its alpha
    // byte.
    const uint32_t kClear = 0x102030u;
    // The far edges are at x 110 and y 81, so even at scale 1.4 the fill ends at 154 x 113.4 and
    // stays within the 160 x 120 output. At the fractional scales most edges fall between pixels:
    // the hole's left edge, 21, lands on 15.75 at 0.75.
    const IntRect whole{3, 2, 107, 79};
    const IntRect hole{21, 17, 53, 39};
    for (float scale : {1.0f, 0.75f, 0.5859f, 1.4f}) {
        // Half alpha is what reveals overlapping pieces: a pixel filled twice would be blended
        // twice and differ from the whole fill, while at full alpha it would look the same.
        for (float alpha : {1.0f, 0.5f}) {
            SCOPED_TRACE("scale " + std::to_string(scale) + ", alpha " + std::to_string(alpha));
            const ColorRGBA colour(1.0f, 0.5f, 0.0f, alpha);
            RenderFixture fx(160, 120);
            SDL_Renderer* sdl = GetSDLRenderer();
            // Draws one complete frame, either whole or around the hole, and returns its pixels
            // row by row without alpha. Each call starts from a cleared frame, since a blended
            // fill depends on what lies beneath it.
            const auto draw = [&](bool around) {
                SDL_SetRenderDrawColor(sdl, 0x10, 0x20, 0x30, 0xFF);
                SDL_RenderSetScale(sdl, 1.0f, 1.0f);
                SDL_RenderClear(sdl);
                SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
                SDL_RenderSetScale(sdl, scale, scale);
                if (around)
                    GetRenderer()->FillAround(whole, hole, colour);
                else
                    GetRenderer()->FillRect(whole, colour);
                SDL_RenderSetScale(sdl, 1.0f, 1.0f);
                fx.ReadBack();
                std::vector<uint32_t> pixels;
                for (int py = 0; py < 120; ++py)
                    for (int px = 0; px < 160; ++px)
                        pixels.push_back(fx.Pixel(px, py) & 0xFFFFFFu);
                return pixels;
            };
            const std::vector<uint32_t> filled = draw(false);
            const std::vector<uint32_t> around = draw(true);
            // Touching the hole (grown by a pixel), or wholly inside it
            // (shrunk by one).
            const auto inHole = [&](int px, int py, float grow) {
                // Pixel px spans px to px + 1, and grow widens that span on both sides. At scale 1
                // the hole runs from 21 to 74: with grow 1 the columns 20 to 74 count as touching
                // it, with grow -1 only 22 to 72 count as inside.
                return px + 1 + grow > static_cast<float>(hole.x) * scale &&
                       px - grow < static_cast<float>(hole.x + hole.w) * scale &&
                       py + 1 + grow > static_cast<float>(hole.y) * scale &&
                       py - grow < static_cast<float>(hole.y + hole.h) * scale;
            };
            int wrong = 0, filledInHole = 0;
            for (int py = 0; py < 120; ++py) {
                for (int px = 0; px < 160; ++px) {
                    const size_t i = static_cast<size_t>(py) * 160 + static_cast<size_t>(px);
                    // The two tests leave a thin band along the hole's edge unchecked, where
                    // rounding of a scaled edge may go either way. Outside it the frames must
                    // match exactly, and inside it the clear colour must have survived.
                    if (!inHole(px, py, 1.0f) && around[i] != filled[i])
                        ++wrong;
                    if (inHole(px, py, -1.0f) && around[i] != kClear)
                        ++filledInHole;
                }
            }
            EXPECT_EQ(wrong, 0) << "pixels outside the hole differ from a whole fill";
            EXPECT_EQ(filledInHole, 0);
        }
    }
}

TEST(RendererTest, KnowsWhetherEachRendererIsTheSoftwareOne)
{
    // A Renderer without an SDL renderer behind it must answer the question too, and the answer is
    // no.
    EXPECT_FALSE(Renderer(nullptr).IsSoftware());
    RenderFixture fx(8, 8);
    EXPECT_TRUE(GetRenderer()->IsSoftware());
    // The fixture's renderer is removed by hand, so the rest of the test, and the fixture's own
    // end, must cope with none being installed.
    DestroyRenderer();
    EXPECT_EQ(GetRenderer(), nullptr);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    InstallRenderer(SDL_CreateSoftwareRenderer(surface));
    ASSERT_NE(GetRenderer(), nullptr);
    EXPECT_TRUE(GetRenderer()->IsSoftware());
    // The software renderer draws into the surface's memory, so it has to be gone before the
    // surface is freed.
    DestroyRenderer();
    SDL_FreeSurface(surface);
}

// The frame pacer tells renderers apart by serial: SDL may well make the
// next renderer at the address of the last one.
TEST(RendererTest, EachRendererHasItsOwnSerial)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    // Starting from 0 also demands that the first serial is above 0. After that each must be
    // greater than the last, not merely different, though the renderer before it has already been
    // destroyed.
    uint64_t previous = 0;
    for (int i = 0; i < 3; ++i) {
        InstallRenderer(SDL_CreateSoftwareRenderer(surface));
        ASSERT_NE(GetRenderer(), nullptr);
        EXPECT_GT(GetRenderer()->Serial(), previous);
        previous = GetRenderer()->Serial();
        DestroyRenderer();
    }
    SDL_FreeSurface(surface);
}

// A clip rectangle with an edge too far out to scale to window pixels is
// refused (nothing clipped); the renderer was handed such edges from data.
TEST(RendererTest, ClipScopeRefusesEdgesBeyondTheScalableRange)
{
    RenderFixture fx(16, 16);
    SDL_Renderer* sdl = GetSDLRenderer();
    constexpr int kFar = kMaxClipCoordinate;
    // The pairs around kFar pin the limit: x = kFar - 8 with width 8 ends exactly on kFar and is
    // accepted, x = kFar - 7 ends one past it and is refused. Others have a right or bottom edge
    // that doesn't fit an int, such as 1500000000 + 1500000000. One has its bottom at -1, well in
    // range, and is refused for its top alone.
    const struct
    {
        IntRect rect;
        // Whether the clip takes effect. A refused rectangle must leave SDL's clipping off, not
        // set to some cut-down area.
        bool set;
    } cases[] = {
        {{2, 2, 8, 8}, true},
        {{kFar - 8, -kFar, 8, 8}, true},
        {{2147483647 - 4, 0, 8, 8}, false},
        {{0, 2147483647 - 4, 8, 8}, false},
        {{1500000000, 1500000000, 1500000000, 1500000000}, false},
        {{kFar - 7, 0, 8, 8}, false},
        {{-kFar - 1, 0, 8, 8}, false},
        {{0, -2147483647 - 1, 8, 2147483647}, false},
        // Without a height nothing is drawn, however far down it reaches.
        {{0, 0, 8, -2147483647 - 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rect.x) + "," + std::to_string(c.rect.y));
        {
            ScopedClipRect clip(c.rect);
            EXPECT_EQ(clip.Active(), c.set);
            EXPECT_EQ(SDL_RenderIsClipEnabled(sdl) == SDL_TRUE, c.set);
        }
        // The scope has ended here, so clipping must be off again whether or not the rectangle was
        // accepted.
        EXPECT_EQ(SDL_RenderIsClipEnabled(sdl), SDL_FALSE);
    }
}

TEST(RendererTest, RectFrameIsOneUnitOutline)
{
    RenderFixture fx(20, 20);
    DrawRectFrame(2, 3, 6, 5, ColorRGBA(1, 1, 1, 1));
    DrawRectFrame(12, 2, 1, 7, 0.0f, 1.0f, 0.0f, 1.0f); // a single column
    fx.ReadBack();
    int lit = 0;
    // Stops at column 10 to keep the second frame, at column 12, out of the count.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 11; ++x)
            lit += (fx.Pixel(x, y) & 0xFFFFFF) != 0;
    // The top and bottom rows have 6 pixels each, and the sides add the 3 rows between them, so
    // corners count once: 12 + 6 = 18.
    EXPECT_EQ(lit, 2 * 6 + 2 * 3); // perimeter of 6 x 5
    EXPECT_EQ(fx.Pixel(4, 5) & 0xFFFFFF, 0u); // inside stays empty
    // The bottom right corner: 2 + 6 - 1 = 7 and 3 + 5 - 1 = 7, so the frame lies within its width
    // and height.
    EXPECT_EQ(fx.Pixel(7, 7) & 0xFFFFFF, 0xFFFFFFu);
    for (int y = 2; y < 9; ++y)
        EXPECT_EQ(fx.Pixel(12, y) & 0xFFFFFF, 0x00FF00u) << y;
    EXPECT_EQ(fx.Pixel(13, 4) & 0xFFFFFF, 0u);
    EXPECT_EQ(fx.Pixel(12, 9) & 0xFFFFFF, 0u);
}

TEST(RendererTest, WindowRendererScalesDesignUnitsToWindow)
{
    TempDataHome home;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    // Exactly half of 1366 x 768 both ways, so the scale is 0.5 and the expected box has whole
    // numbers.
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, 683, 384, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    // CreateRenderer takes no argument, so the window has to be in Globals() before the call.
    Globals().mWindow = window;
    CreateRenderer();
    ASSERT_NE(GetSDLRenderer(), nullptr);
    EXPECT_FALSE(GetRenderer()->isDirect3D);
    EXPECT_TRUE(GetRenderer()->IsSoftware());
    SDL_RendererInfo info;
    SDL_GetRendererInfo(GetSDLRenderer(), &info);
    EXPECT_STREQ(info.name, "software");

    const float oldX = Globals().mScaleX, oldY = Globals().mScaleY;
    Globals().mScaleX = 683.0f / 1366.0f;
    Globals().mScaleY = 384.0f / 768.0f;
    SDL_SetRenderDrawColor(GetSDLRenderer(), 0, 0, 0, 255);
    SDL_RenderClear(GetSDLRenderer());
    ApplyRenderScale();
    GetRenderer()->FillRect({100, 200, 40, 20}, ColorRGBA(0, 0, 1, 1));
    std::vector<uint32_t> pixels(683 * 384);
    SDL_RenderSetScale(GetSDLRenderer(), 1, 1);
    ASSERT_EQ(SDL_RenderReadPixels(GetSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 683 * 4), 0);
    // Starts inside out, so a frame with nothing blue in it gives a width of -999 and fails
    // instead of passing for a box.
    int x0 = 999, y0 = 999, x1 = -1, y1 = -1;
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 683; ++x)
            if (pixels[y * 683 + x] & 0xFF) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    // Each of 100, 200, 40 and 20 is halved by the render scale.
    EXPECT_EQ((std::vector<int>{x0, y0, x1 - x0 + 1, y1 - y0 + 1}), (std::vector<int>{50, 100, 20, 10}));

    // A second CreateRenderer replaces the first without leaking it.
    CreateRenderer();
    EXPECT_NE(GetSDLRenderer(), nullptr);
    DestroyRenderer();
    EXPECT_EQ(GetRenderer(), nullptr);
    SDL_DestroyWindow(window);
    Globals().mWindow = nullptr;
    Globals().mScaleX = oldX;
    Globals().mScaleY = oldY;
}

// The GL drivers' shader disk cache is off once the renderer is made (its
// writer thread runs at the lowest priority and a quit would wait for it),
// unless the environment already says whether to keep it.
struct ShaderCacheCase
{
    const char* label;
    const char* shaderCacheBefore; // MESA_SHADER_CACHE_DISABLE, null: unset
    const char* glslCacheBefore;   // MESA_GLSL_CACHE_DISABLE, null: unset
    // Null here means the variable must still be unset after the renderer is made.
    const char* shaderCacheAfter;
};

TEST(RendererTest, ShaderDiskCacheIsOffUnlessTheEnvironmentSays)
{
    const ShaderCacheCase cases[] = {
        {"NothingSaid", nullptr, nullptr, "true"},
        {"KeptOnByThePlayer", "false", nullptr, "false"},
        {"OffByThePlayer", "1", nullptr, "1"},
        {"SaidByTheOlderName", nullptr, "false", nullptr},
    };
    const char* const names[] = {"MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"};
    std::string saved[2];
    bool had[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        // The value is copied because the pointer from getenv may not outlive the setenv and
        // unsetenv calls below. The had flag tells a variable that was unset from one that was
        // empty, so each can be put back as it was.
        if (const char* value = std::getenv(names[i])) {
            had[i] = true;
            saved[i] = value;
        }
    }
    TempDataHome home;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    Globals().mWindow = window;
    for (const ShaderCacheCase& c : cases) {
        SCOPED_TRACE(c.label);
        const char* before[2] = {c.shaderCacheBefore, c.glslCacheBefore};
        // Both variables are set or removed before every CreateRenderer, as the case before may
        // have left a value behind.
        for (int i = 0; i < 2; ++i) {
            if (before[i])
                setenv(names[i], before[i], 1);
            else
                unsetenv(names[i]);
        }
        CreateRenderer();
        EXPECT_NE(GetSDLRenderer(), nullptr);
        const char* after = std::getenv(names[0]);
        if (c.shaderCacheAfter)
            EXPECT_STREQ(after ? after : "(unset)", c.shaderCacheAfter);
        else
            EXPECT_EQ(after, nullptr) << after;
        // The older variable is only read, never written: in each case it must hold what the test
        // put there.
        const char* glsl = std::getenv(names[1]);
        EXPECT_STREQ(glsl ? glsl : "(unset)", c.glslCacheBefore ? c.glslCacheBefore : "(unset)");
        DestroyRenderer();
    }
    SDL_DestroyWindow(window);
    Globals().mWindow = nullptr;
    for (int i = 0; i < 2; ++i) {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

TEST(MatrixTest, MultiplyKeepsLeftTranslationAndScaleComposes)
{
    Matrix3 a;
    a.m[0][0] = 2; a.m[0][1] = 1; a.m[1][0] = 0; a.m[1][1] = 3;
    a.SetTranslation(7, 9);
    Matrix3 b;
    b.m[0][0] = 4; b.m[1][1] = 5;
    b.SetTranslation(100, 100);
    // The upper 2 x 2 part is an ordinary product: 2 x 4 + 1 x 0 = 8, 2 x 0 + 1 x 5 = 5 and 3 x 5
    // = 15. The bottom row isn't: a full product would give 7 x 4 + 100 = 128 where 7 is expected,
    // so swapping the arguments changes the position.
    const Matrix3 r = Matrix3::Multiply(a, b);
    EXPECT_FLOAT_EQ(r.m[0][0], 8);
    EXPECT_FLOAT_EQ(r.m[0][1], 5);
    EXPECT_FLOAT_EQ(r.m[1][1], 15);
    EXPECT_FLOAT_EQ(r.m[0][2], 0);
    EXPECT_FLOAT_EQ(r.m[2][0], 7);
    EXPECT_FLOAT_EQ(r.m[2][1], 9);

    Matrix3 s;
    s.SetTranslation(3, 4);
    // Scales the axes only: the translation stays at 3 and doesn't become 6.
    Matrix3::Scale(s, 2, -1);
    EXPECT_FLOAT_EQ(s.m[0][0], 2);
    EXPECT_FLOAT_EQ(s.m[1][1], -1);
    EXPECT_FLOAT_EQ(s.m[2][0], 3);
    Matrix3& alias = s;
    s = alias; // self-assignment leaves it unchanged
    EXPECT_FLOAT_EQ(s.m[2][1], 4);
}

TEST(DrawParamsTest, ConstructorDefaults)
{
    // The arguments are position, alpha, scale and flags. Alpha and scale are both plain floats,
    // so the compiler won't notice them swapped.
    const DrawParams p(DrawPoint{12.0f, 34.0f}, 0.25f, 3.0f, kDrawFlipX);
    EXPECT_FLOAT_EQ(p.matrix.m[0][0], 3);
    EXPECT_FLOAT_EQ(p.matrix.m[1][1], 3);
    EXPECT_FLOAT_EQ(p.matrix.m[2][0], 12);
    EXPECT_FLOAT_EQ(p.matrix.m[2][1], 34);
    EXPECT_FLOAT_EQ(p.alpha, 0.25f);
    EXPECT_EQ(p.flags, kDrawFlipX);
    EXPECT_EQ(p.blendMode, kBlendAlpha);
    EXPECT_FALSE(p.color.Differs(ColorRGBA(1, 1, 1, 1)));
    EXPECT_FLOAT_EQ(p.angle, 0);
    EXPECT_FLOAT_EQ(p.sourceW, 0);
}

} // namespace
