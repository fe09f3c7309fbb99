// The board screen through the real frame loop with real SDL events and a
// fixed step: with the window manager's kept frame every frame shows the
// same pixels as drawing every window (hover, press, colour choice, paint,
// zoom, a dialog flying in over a fading shade), a change shows on the very
// next frame, a still board draws no window and presents nothing at all,
// and lost render targets bring the picture composed anew. While the
// picture's view moves only the view is drawn anew over the kept frame.
#include "BoardEnv.h"

#include "app/GameHost.h"
#include "engine/app/AppHost.h"
#include "engine/app/EngineGlobals.h"
#include "engine/app/LayoutMapping.h"
#include "engine/app/MainLoop.h"
#include "engine/images/Renderer.h"
#include "game/Board.h"
#include "game/UserInfo.h"
#include "gui/Button.h"
#include "gui/WindowManager.h"
#include "gui/support/FramePixels.h"
#include "gui/support/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The window's size; with bars the layout is placed in it as the game
// places it (scaled to fit, centred, bars beside it), otherwise it fills
// the window.
struct CachedScreenSize
{
    int width;
    int height;
    bool bars;
};

void PrintTo(const CachedScreenSize& size, std::ostream* os)
{
    *os << size.width << "x" << size.height << (size.bars ? " with bars" : "");
}

class ScreenCacheTest : public ::testing::TestWithParam<CachedScreenSize>, protected SdlEventDriver
{
protected:
    void SetUp() override
    {
        env = std::make_unique<BoardEnv>(GetParam().width, GetParam().height);
        if (GetParam().bars) {
            const EngineGlobals& g = Globals();
            SetLayoutMapping(FitLayout(GetParam().width, GetParam().height, g.mDesignWidth, g.mDesignHeight));
            ApplyRenderScale();
        }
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

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenCacheTest, ::testing::Values(CachedScreenSize{1366, 768, false}));

// While the picture's view moves, a frame copies the kept board screen and
// draws only the picture's view anew: the screen around it shows what a
// full draw shows, a change anywhere shows at once, and the view at rest
// is a fresh composition. So too where the layout is scaled with bars
// beside it, and the kept frame is smaller than the window.
class MovingViewTest : public ScreenCacheTest
{
protected:
    // The picture's view in window pixels, grown by a pixel for rounding.
    static SDL_Rect ViewPixels()
    {
        const PictureRect& v = GetBoard()->mPicture.View().rect;
        const SDL_Point a = ToWindow(v.x, v.y);
        const SDL_Point b = ToWindow(v.x + v.w, v.y + v.h);
        return SDL_Rect{a.x - 1, a.y - 1, b.x - a.x + 2, b.y - a.y + 2};
    }
    // Empty when the frames agree outside the view; else how many pixels
    // differ there and the first.
    static std::string DifferenceOutsideView(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& drawn)
    {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(GetSDLRenderer(), &w, &h);
        if (shown.size() != drawn.size() || shown.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
            return "frames of different sizes";
        const SDL_Rect view = ViewPixels();
        int count = 0;
        std::string first;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
                const SDL_Point p{x, y};
                if (shown[i] == drawn[i] || SDL_PointInRect(&p, &view))
                    continue;
                if (count++ == 0)
                    first = "; first at " + std::to_string(x) + "," + std::to_string(y);
            }
        }
        return count == 0 ? std::string() : std::to_string(count) + " pixels differ outside the view" + first;
    }
    static SDL_Point ViewCentre()
    {
        const PictureRect& v = GetBoard()->mPicture.View().rect;
        return ToWindow(v.x + v.w / 2, v.y + v.h / 2);
    }
    // Frames until the view has rested and the frame is kept.
    void RestView()
    {
        const PictureCanvas& canvas = GetBoard()->mPicture.Canvas();
        for (int i = 0; i < 600 && canvas.IsViewMoving(); ++i)
            RunFrame();
        Settle();
    }
    // Zooms in with the wheel and lets the view rest, so it can pan.
    void ZoomInAndRest()
    {
        const SDL_Point p = ViewCentre();
        Motion(p.x, p.y);
        Wheel(1);
        Wheel(1);
        RestView();
    }
    // A frame drawn through the live view: the kept frame copied, no window
    // composed.
    void LiveFrame(const std::string& what)
    {
        SCOPED_TRACE(what);
        TMyWindowManager* manager = GetWindowManager();
        const uint64_t composed = manager->ComposedFrames();
        const uint64_t live = manager->LiveAreaFrames();
        RunFrame();
        EXPECT_EQ(manager->ComposedFrames(), composed) << "the whole screen was drawn";
        EXPECT_EQ(manager->LiveAreaFrames(), live + 1) << "the view was not drawn anew";
        EXPECT_TRUE(GetBoard()->mPicture.Canvas().IsViewMoving());
    }
    // The frame shown against the same frame with every window drawn.
    static void ExpectChromeAsDrawn(const std::string& what)
    {
        SCOPED_TRACE(what);
        const std::vector<uint32_t> shown = ReadFramePixels();
        EXPECT_EQ(DifferenceOutsideView(shown, RedrawEveryWindow()), "");
    }
    // Once the view has rested the frame is a fresh composition of the
    // picture, drawn with every layer and every window, and it is kept.
    void ExpectRestingViewComposedAnew()
    {
        RestView();
        EXPECT_FALSE(GetBoard()->mPicture.Canvas().IsViewMoving());
        const std::vector<uint32_t> shown = ReadFramePixels();
        PictureCanvas& canvas = GetBoard()->mPicture.Canvas();
        canvas.composeLayers = false;
        EXPECT_EQ(FrameDifference(shown, RedrawEveryWindow()), "");
        canvas.composeLayers = true;
    }
};

TEST_P(MovingViewTest, AGestureDrawsOnlyTheViewAndRestsOnAFreshComposition)
{
    ZoomInAndRest();
    const SDL_Point c = ViewCentre();
    // Each step's first frames follow a press or a wheel step and are drawn
    // whole, or follow the comparison before them (which drops the kept
    // frame); the last, after pointer moves alone or none, is live.
    struct Gesture
    {
        const char* what;
        std::function<void()> start;
        std::function<void(int)> step;
        std::function<void(int)> more;
        std::function<void()> end;
    };
    const std::vector<Gesture> gestures = {
        {"pan by dragging with the right button", [&] { RightButton(SDL_MOUSEBUTTONDOWN, c); },
         [&](int i) { Motion(c.x - 7 * i, c.y - 5 * i, SDL_BUTTON_RMASK); },
         [&](int i) { Motion(c.x - 7 * i - 3, c.y - 5 * i - 2, SDL_BUTTON_RMASK); },
         [&] { RightButton(SDL_MOUSEBUTTONUP, SDL_Point{c.x - 31, c.y - 22}); }},
        {"zoom with the wheel", [] {}, [](int i) { Wheel(i % 2 == 1 ? 1 : -1); }, [](int) {}, [] {}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.what);
        const PictureView before = GetBoard()->mPicture.View();
        bool moved = false;
        g.start();
        RunFrame();
        for (int i = 1; i <= 4; ++i) {
            const std::string step = "step " + std::to_string(i);
            g.step(i);
            RunFrame();
            const PictureView& now = GetBoard()->mPicture.View();
            moved = moved || now.zoom != before.zoom || now.DrawOffset().x != before.DrawOffset().x ||
                    now.DrawOffset().y != before.DrawOffset().y;
            g.more(i);
            // One more frame after the step's own (drawn whole after a
            // press or a wheel step).
            RunFrame();
            LiveFrame(step);
            ExpectChromeAsDrawn(step);
        }
        EXPECT_TRUE(moved) << "the view did not move";
        g.end();
        ExpectRestingViewComposedAnew();
    }
}

// A wheel step draws the whole frame once (the zoom slider's thumb moves
// with the zoom); the frame after it draws the view alone again.
TEST_P(MovingViewTest, AWheelStepDrawsTheWholeFrameOnce)
{
    ZoomInAndRest();
    TMyWindowManager* manager = GetWindowManager();
    int wheel = -1;
    for (int i = 1; i <= 4; ++i) {
        const std::string step = "wheel step " + std::to_string(i);
        SCOPED_TRACE(step);
        const float zoom = GetBoard()->mPicture.View().zoom;
        const SDL_Point p = ViewCentre();
        Motion(p.x, p.y);
        Wheel(wheel);
        wheel = -wheel;
        const uint64_t composed = manager->ComposedFrames();
        RunFrame();
        EXPECT_NE(GetBoard()->mPicture.View().zoom, zoom) << "the wheel did not zoom";
        EXPECT_EQ(manager->ComposedFrames(), composed + 1) << "the wheel step's frame was not drawn whole";
        LiveFrame("the frame after the wheel step");
        ExpectChromeAsDrawn("the frame after the wheel step");
    }
    ExpectRestingViewComposedAnew();
}

using MovingViewChangeTest = MovingViewTest;

TEST_P(MovingViewChangeTest, AChangeWhileTheViewMovesShowsAtOnce)
{
    ZoomInAndRest();
    TBoardMahjong* board = GetBoard();
    ASSERT_GE(board->mPalette.items.size(), 2u);
    const TColorsTableItem& item = board->mPalette.items[1];
    const SDL_Point colour = ToWindow(static_cast<int>(item.x + item.width / 2), static_cast<int>(item.y + item.height / 2));
    const SDL_Point menu = Centre(board->mMenuBtn);
    const SDL_Point fit = Centre(board->mRescaleBtn);
    const auto pixels = [](int x, int y, int w, int h) {
        const SDL_Point a = ToWindow(x, y);
        const SDL_Point b = ToWindow(x + w, y + h);
        return SDL_Rect{a.x, a.y, b.x - a.x, b.y - a.y};
    };
    const auto windowPixels = [&](const TMyWindow* window) {
        int sx = 0, sy = 0;
        window->GetScreenPos(sx, sy);
        return pixels(sx, sy, window->w, window->h);
    };
    const SDL_Rect itemArea = pixels(static_cast<int>(item.x), static_cast<int>(item.y), static_cast<int>(item.width),
                                     static_cast<int>(item.height));
    const SDL_Point away = ToWindow(700, 5);
    struct Change
    {
        const char* what;
        std::function<void()> events;
        SDL_Rect where;    // where the change shows (window pixels)
        SDL_Point pointer; // where the pointer is left
    };
    const std::vector<Change> changes = {
        {"choose another colour", [&] { Click(colour.x, colour.y); }, itemArea, colour},
        {"hover the menu button", [&] { Motion(menu.x, menu.y); }, windowPixels(board->mMenuBtn), menu},
        {"leave it", [&] { Motion(away.x, away.y); }, windowPixels(board->mMenuBtn), away},
        {"press the fit button", [&] {
             Motion(fit.x, fit.y);
             Button(SDL_MOUSEBUTTONDOWN, fit.x, fit.y);
         }, windowPixels(board->mRescaleBtn), fit},
    };
    SDL_Point pointer = ViewCentre();
    int wheel = 1;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // The view moves: a wheel step over the picture (in and out in
        // turn, within the zoom's limits), then a frame through the live
        // view; the pointer goes back where it was.
        const SDL_Point p = ViewCentre();
        Motion(p.x, p.y);
        Wheel(wheel);
        wheel = -wheel;
        RunFrame();
        Motion(pointer.x, pointer.y);
        RunFrame();
        RunFrame();
        ASSERT_TRUE(board->mPicture.Canvas().IsViewMoving());
        const std::vector<uint32_t> before = ReadFramePixels();
        change.events();
        pointer = change.pointer;
        RunFrame();
        const std::vector<uint32_t> shown = ReadFramePixels();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(GetSDLRenderer(), &w, &h);
        const SDL_Rect& r = change.where;
        ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= w && r.y + r.h <= h);
        // Some pixel of the widget changed.
        bool changed = false;
        for (int y = r.y; y < r.y + r.h && !changed; ++y) {
            for (int x = r.x; x < r.x + r.w && !changed; ++x) {
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
                changed = before[i] != shown[i];
            }
        }
        EXPECT_TRUE(changed) << "the change did not show on the next frame";
        EXPECT_EQ(DifferenceOutsideView(shown, RedrawEveryWindow()), "");
        RunFrame();
        ExpectChromeAsDrawn("the frame after");
    }
    EXPECT_EQ(board->mPicture.Model().selectedColor, item.number) << "the colour was not chosen";
    ExpectRestingViewComposedAnew();
}

// At 1024 x 768 the layout is scaled to 1024 x 576 with bars above and
// below: the kept frame (the layout alone) and the window differ in size.
INSTANTIATE_TEST_SUITE_P(Sizes, MovingViewTest,
                         ::testing::Values(CachedScreenSize{1366, 768, false}, CachedScreenSize{1024, 600, false},
                                           CachedScreenSize{1024, 768, true}));
INSTANTIATE_TEST_SUITE_P(Sizes, MovingViewChangeTest, ::testing::Values(CachedScreenSize{1366, 768, false}));

} // namespace
