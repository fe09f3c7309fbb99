// The board screen through the real frame loop with real SDL events and a
// fixed step: with the window manager's kept frame every frame shows the
// same pixels as drawing every window (hover, press, colour choice, paint,
// zoom, a dialog flying in over a fading shade), a change shows on the very
// next frame, and a still board draws no window at all.
#include "BoardEnv.h"

#include "app/GameHost.h"
#include "engine/AppHost.h"
#include "engine/LayoutMapping.h"
#include "engine/MainLoop.h"
#include "engine/Renderer.h"
#include "game/Board.h"
#include "game/UserInfo.h"
#include "gui/Button.h"
#include "gui/WindowManager.h"
#include "gui/support/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class ScreenCacheTest : public ::testing::TestWithParam<std::pair<int, int>>, protected SdlEventDriver
{
protected:
    void SetUp() override
    {
        env = std::make_unique<BoardEnv>(GetParam().first, GetParam().second);
        GetUserInfo()->GetModeProgress().stage = 0;
        GetUserInfo()->GetModeProgress().picture = 0;
        GetBoard()->mFreeMode = false;
        SetAppHost(&GetGameHost());
        SetFixedFrameStep(16);
        FlushEvents();
        env->ShowRoom();
        for (int i = 0; i < 10; ++i)
            RunFrame();
    }
    void TearDown() override
    {
        SetFixedFrameStep(0);
        SetAppHost(nullptr);
        env.reset();
    }

    std::vector<uint32_t> ReadPixels() const
    {
        const int w = GetParam().first, h = GetParam().second;
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        EXPECT_EQ(SDL_RenderReadPixels(GetSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4), 0);
        for (uint32_t& p : pixels)
            p &= 0xFFFFFFu; // the window has no alpha channel
        return pixels;
    }
    // The frame drawn again as the loop draws it, with nothing updated.
    std::vector<uint32_t> Redraw() const
    {
        if (!GetAppHost()->ClearsOutput())
            SDL_RenderClear(GetSDLRenderer());
        DrawFrame();
        return ReadPixels();
    }
    std::string Differ(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) const
    {
        int count = 0;
        std::string first;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] == b[i])
                continue;
            if (count++ == 0) {
                char text[96];
                const size_t w = static_cast<size_t>(GetParam().first);
                std::snprintf(text, sizeof text, "; first at %zu,%zu: %06x kept, %06x drawn", i % w, i / w, a[i], b[i]);
                first = text;
            }
        }
        return count == 0 ? std::string() : std::to_string(count) + " pixels differ" + first;
    }
    // One frame of the loop; its pixels, the same frame drawn again (a copy
    // of the kept frame) and drawn with every window must agree.
    void FrameAndCompare(const std::string& what)
    {
        SCOPED_TRACE(what);
        RunFrame();
        const std::vector<uint32_t> shown = ReadPixels();
        const std::vector<uint32_t> again = Redraw();
        GetWindowManager()->SetFrameCache(false);
        const std::vector<uint32_t> drawn = Redraw();
        GetWindowManager()->SetFrameCache(true);
        EXPECT_EQ(Differ(shown, drawn), "");
        EXPECT_EQ(Differ(again, drawn), "");
    }
    // A design point as a window point.
    static SDL_Point ToWindow(int x, int y)
    {
        const LayoutMapping m = CurrentLayoutMapping();
        return SDL_Point{m.x + static_cast<int>(std::lround(static_cast<float>(x) * m.scale)),
                         m.y + static_cast<int>(std::lround(static_cast<float>(y) * m.scale))};
    }
    static SDL_Point Centre(const TMyWindow* w)
    {
        int sx = 0, sy = 0;
        w->GetScreenPos(sx, sy);
        return ToWindow(sx + w->w / 2, sy + w->h / 2);
    }
    static void Wheel(int step)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = step;
        Push(e);
    }

    std::unique_ptr<BoardEnv> env;
};

TEST_P(ScreenCacheTest, EveryFrameShowsWhatDrawingEveryWindowShows)
{
    TBoardMahjong* board = GetBoard();
    ASSERT_EQ(board->mState, TBoardMahjong::kStatePlaying);
    ASSERT_NE(board->mMenuBtn, nullptr);
    ASSERT_NE(board->mRescaleBtn, nullptr);
    struct Step
    {
        const char* what;
        std::function<void()> events;
        int frames;
    };
    const std::vector<Step> steps = {
        {"still", [] {}, 2},
        {"hover the menu button", [&] { Motion(Centre(board->mMenuBtn).x, Centre(board->mMenuBtn).y); }, 2},
        {"leave it", [&] { Motion(ToWindow(700, 5).x, ToWindow(700, 5).y); }, 2},
        {"press the fit button", [&] {
             const SDL_Point p = Centre(board->mRescaleBtn);
             Motion(p.x, p.y);
             Button(SDL_MOUSEBUTTONDOWN, p.x, p.y);
         }, 2},
        {"release it", [&] {
             const SDL_Point p = Centre(board->mRescaleBtn);
             Button(SDL_MOUSEBUTTONUP, p.x, p.y);
         }, 2},
        {"choose another colour", [&] {
             ASSERT_GE(board->mPalette.items.size(), 2u);
             const TColorsTableItem& item = board->mPalette.items[1];
             const SDL_Point p = ToWindow(static_cast<int>(item.x + item.width / 2), static_cast<int>(item.y + item.height / 2));
             Click(p.x, p.y);
         }, 2},
        {"paint a region", [&] {
             const PictureModel& picture = board->mPicture.Model();
             for (const ColorRegion& region : picture.regions) {
                 int x = 0, y = 0;
                 if (region.painted || region.number != picture.selectedColor || !env->PointOnRegion(region, x, y))
                     continue;
                 const SDL_Point p = ToWindow(x, y);
                 Click(p.x, p.y);
                 return;
             }
             ADD_FAILURE() << "no region of the selected colour in view";
         }, 3},
        {"zoom in with the wheel", [&] {
             const SDL_Point p = ToWindow(400, 380);
             Motion(p.x, p.y);
             Wheel(1);
         }, 3},
        {"open the game menu", [&] { Click(Centre(board->mMenuBtn).x, Centre(board->mMenuBtn).y); }, 40},
    };
    for (const Step& step : steps) {
        step.events();
        for (int i = 0; i < step.frames; ++i)
            FrameAndCompare(std::string(step.what) + ", frame " + std::to_string(i));
    }
    EXPECT_FALSE(env->gameMenus.empty()) << "the game menu did not open";
}

TEST_P(ScreenCacheTest, AStillBoardDrawsNoWindow)
{
    TMyWindowManager* manager = GetWindowManager();
    // Whatever moves after the start settles within these frames.
    for (int i = 0; i < 600 && manager->ChangingWindow(); ++i)
        RunFrame();
    RunFrame();
    ASSERT_EQ(manager->ChangingWindow(), nullptr) << manager->ChangingWindow()->name << " keeps changing";
    const uint64_t composed = manager->ComposedFrames();
    const std::vector<uint32_t> before = ReadPixels();
    for (int i = 0; i < 5; ++i)
        RunFrame();
    EXPECT_EQ(manager->ComposedFrames(), composed);
    EXPECT_EQ(Differ(ReadPixels(), before), "");
    // A hover shows on the very next frame, and its frame is kept in turn.
    const SDL_Point p = Centre(GetBoard()->mMenuBtn);
    Motion(p.x, p.y);
    RunFrame();
    EXPECT_EQ(manager->ComposedFrames(), composed + 1);
    EXPECT_NE(Differ(ReadPixels(), before), "") << "the hovered button looks the same";
    RunFrame();
    RunFrame();
    const uint64_t settled = manager->ComposedFrames();
    RunFrame();
    EXPECT_EQ(manager->ComposedFrames(), settled);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenCacheTest,
                         ::testing::Values(std::make_pair(1366, 768)));

} // namespace
