// The board screen through the real frame loop with real SDL events and a
// fixed step: with the window manager's kept frame every frame shows the
// same pixels as drawing every window (hover, press, colour choice, paint,
// zoom, a dialog flying in over a fading shade), a change shows on the very
// next frame, a still board draws no window and presents nothing at all,
// and lost render targets bring the picture composed anew.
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
#include "gui/support/FramePixels.h"
#include "gui/support/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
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

    // One frame of the loop; its pixels, the same frame drawn again (a copy
    // of the kept frame) and drawn with every window must agree.
    void FrameAndCompare(const std::string& what)
    {
        SCOPED_TRACE(what);
        RunFrame();
        const std::vector<uint32_t> shown = ReadFramePixels();
        const std::vector<uint32_t> again = RedrawFrame();
        const std::vector<uint32_t> drawn = RedrawEveryWindow();
        EXPECT_EQ(FrameDifference(shown, drawn), "");
        EXPECT_EQ(FrameDifference(again, drawn), "");
    }
    // Frames until whatever moves after the start has settled and the
    // frame is kept.
    void Settle()
    {
        TMyWindowManager* manager = GetWindowManager();
        for (int i = 0; i < 600 && manager->ChangingWindow(); ++i)
            RunFrame();
        RunFrame();
        RunFrame();
        ASSERT_EQ(manager->ChangingWindow(), nullptr) << manager->ChangingWindow()->name << " keeps changing";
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

TEST_P(ScreenCacheTest, AStillBoardDrawsNoWindowAndPresentsNothing)
{
    TMyWindowManager* manager = GetWindowManager();
    Settle();
    const uint64_t composed = manager->ComposedFrames();
    const uint64_t presented = GetFrameCounts().presented;
    const uint64_t waited = GetFrameCounts().waited;
    const std::vector<uint32_t> before = ReadFramePixels();
    for (int i = 0; i < 5; ++i)
        RunFrame();
    EXPECT_EQ(manager->ComposedFrames(), composed);
    EXPECT_EQ(GetFrameCounts().presented, presented);
    EXPECT_EQ(GetFrameCounts().waited, waited + 5);
    EXPECT_EQ(FrameDifference(ReadFramePixels(), before), "");
    // A hover shows on the very next frame, and its frame is kept in turn.
    const SDL_Point p = Centre(GetBoard()->mMenuBtn);
    Motion(p.x, p.y);
    RunFrame();
    EXPECT_EQ(manager->ComposedFrames(), composed + 1);
    EXPECT_EQ(GetFrameCounts().presented, presented + 1);
    EXPECT_NE(FrameDifference(ReadFramePixels(), before), "") << "the hovered button looks the same";
    RunFrame();
    RunFrame();
    const uint64_t settled = manager->ComposedFrames();
    const uint64_t settledPresents = GetFrameCounts().presented;
    RunFrame();
    EXPECT_EQ(manager->ComposedFrames(), settled);
    EXPECT_EQ(GetFrameCounts().presented, settledPresents);
}

// Lost render targets take what the composed picture held: the picture is
// composed anew from its layers, not copied from what the target held.
TEST_P(ScreenCacheTest, LostRenderTargetsComposeThePictureAnew)
{
    Settle();
    const std::vector<uint32_t> before = ReadFramePixels();
    // The picture's texture changes behind the composed layers' back, as
    // the lost target's pixels would: nothing tells the picture.
    PictureCanvas& canvas = GetBoard()->mPicture.Canvas();
    const TexturePtr texture = canvas.pictureImage.GetTexture();
    ASSERT_TRUE(texture && texture->Handle());
    const std::vector<uint32_t> magenta(static_cast<size_t>(texture->Width()) * texture->Height(), 0xFFFF00FFu);
    ASSERT_EQ(SDL_UpdateTexture(texture->Handle(), nullptr, magenta.data(), texture->Width() * 4), 0);
    RunFrame();
    RunFrame();
    EXPECT_EQ(FrameDifference(ReadFramePixels(), before), "") << "the picture was composed without reason";

    SDL_Event reset{};
    reset.type = SDL_RENDER_TARGETS_RESET;
    Push(reset);
    RunFrame();
    const std::vector<uint32_t> shown = ReadFramePixels();
    EXPECT_NE(FrameDifference(shown, before), "") << "the picture's old composition was shown";
    canvas.composeLayers = false;
    EXPECT_EQ(FrameDifference(shown, RedrawEveryWindow()), "");
    canvas.composeLayers = true;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenCacheTest,
                         ::testing::Values(std::make_pair(1366, 768)));

} // namespace
