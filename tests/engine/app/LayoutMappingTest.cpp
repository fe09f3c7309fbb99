// The one mapping of the design layout into the window: the fit, the drawing
// through it and the pointer through it agree.
#include "engine/app/EngineGlobals.h"
#include "engine/app/GameApp.h"
#include "engine/app/InputTranslation.h"
#include "engine/app/LayoutMapping.h"
#include "engine/images/Renderer.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct FitCase
{
    const char* name;
    int outW, outH;
    int expectX, expectY, expectW, expectH;
};

const FitCase kFitCases[] = {
    {"DesignSize", 1366, 768, 0, 0, 1366, 768},
    {"HalfSize", 683, 384, 0, 0, 683, 384},
    {"FourThreeGetsBarsAboveAndBelow", 800, 600, 0, 75, 800, 450},
    {"NetbookGetsThinBarsAboveAndBelow", 1024, 600, 0, 12, 1024, 576},
    {"TallerThanWideStillFits", 600, 800, 0, 231, 600, 337},
    {"WiderThanDesignGetsBarsAtTheSides", 1920, 768, 277, 0, 1366, 768},
    {"FullHdIsABitTallerThanTheDesign", 1920, 1080, 0, 0, 1920, 1079},
};

TEST(LayoutMapping, FitKeepsTheAspectAndCentres)
{
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(c.name);
        const LayoutMapping m = FitLayout(c.outW, c.outH, 1366, 768);
        EXPECT_EQ((std::vector<int>{m.x, m.y, m.width, m.height}),
                  (std::vector<int>{c.expectX, c.expectY, c.expectW, c.expectH}));
        EXPECT_FLOAT_EQ(m.scale, std::min(c.outW / 1366.0f, c.outH / 768.0f));
    }
    // Nothing to fit into: the identity.
    const LayoutMapping none = FitLayout(0, 0, 1366, 768);
    EXPECT_FLOAT_EQ(none.scale, 1.0f);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

// A window of each size: a rectangle drawn at a design position lands where
// a click at that design position is read, and the bars stay clear.
TEST(LayoutMapping, DrawingAndPointerShareTheMapping)
{
    TempDataHome home;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EngineGlobals& g = Globals();
    const EngineGlobals saved = g;
    g.mApp = new TGameAppBase();
    struct Size
    {
        int w, h;
    };
    for (const Size size : {Size{1024, 600}, Size{800, 600}, Size{1366, 768}, Size{1600, 768}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        SDL_Window* window = SDL_CreateWindow("t", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr);
        g.mWindow = window;
        CreateRenderer();
        SDL_SetWindowSize(window, size.w, size.h);
        SDL_PumpEvents();
        UpdateLayoutMapping();
        const LayoutMapping m = CurrentLayoutMapping();
        const LayoutMapping fit = FitLayout(size.w, size.h, 1366, 768);
        EXPECT_EQ((std::vector<int>{m.x, m.y, m.width, m.height}), (std::vector<int>{fit.x, fit.y, fit.width, fit.height}));

        SDL_Renderer* sdl = GetSDLRenderer();
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        ApplyRenderScale();
        // A full-layout fill and a marker at design (1000, 500).
        GetRenderer()->FillRect({0, 0, 1366, 768}, ColorRGBA(0, 1, 0, 1));
        GetRenderer()->FillRect({1000, 500, 20, 20}, ColorRGBA(0, 0, 1, 1));
        SDL_RenderSetViewport(sdl, nullptr);
        SDL_RenderSetScale(sdl, 1.0f, 1.0f);
        std::vector<uint32_t> pixels(static_cast<size_t>(size.w) * size.h);
        ASSERT_EQ(SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), size.w * 4), 0);
        int x0 = size.w, y0 = size.h, lx0 = size.w, ly0 = size.h, lx1 = -1, ly1 = -1;
        for (int y = 0; y < size.h; ++y)
            for (int x = 0; x < size.w; ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y) * size.w + x];
                if ((p & 0xFF) != 0) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y);
                }
                if ((p & 0xFFFF) != 0) {
                    lx0 = std::min(lx0, x), ly0 = std::min(ly0, y), lx1 = std::max(lx1, x), ly1 = std::max(ly1, y);
                }
            }
        // The layout covers exactly its place; outside it the bars are clear.
        // (The renderer may round the far edge one pixel in.)
        EXPECT_EQ(lx0, m.x);
        EXPECT_EQ(ly0, m.y);
        EXPECT_NEAR(lx1 + 1, m.x + m.width, 1);
        EXPECT_NEAR(ly1 + 1, m.y + m.height, 1);
        // A click on the marker's first pixel is read at the marker.
        InputMessage click;
        click.type = 1;
        click.x = x0;
        click.y = y0;
        const InputMessage design = ToDesignCoordinates(click);
        // Within a window pixel (1 / scale design units) and the rounding.
        const double pixel = 1.0 / m.scale + 1.0;
        EXPECT_NEAR(design.x, 1000, pixel);
        EXPECT_NEAR(design.y, 500, pixel);
        // The marker sits inside the layout's place, not at the window's corner.
        EXPECT_GE(x0, m.x);
        EXPECT_GE(y0, m.y);

        DestroyRenderer();
        SDL_DestroyWindow(window);
        g.mWindow = nullptr;
    }
    delete g.mApp;
    g = saved;
}

} // namespace
