// The board at the maximum zoom while the player zooms with the wheel or
// pans by dragging with the right button, through the game's own frame loop:
// the whole program started as it starts (the window and renderer of the
// video driver in use: SDL's dummy driver gives a 1024 x 768 desktop, the
// layout scaled into it; under Xvfb the screen's size), real SDL events, one
// RunFrame per iteration with a fixed 16 ms step. Each iteration also times
// an empty frame on the same renderer (clear and present), the baseline.
//
// - pan: the right button held over the picture, the pointer moving two
//   window pixels every frame, forth and back;
// - wheel: a wheel step every fourth frame (15 a second at 60 frames a
//   second), out and in by turns, so the view stays at or next to the
//   maximum zoom.
//
// Beside the times it counts what the frames did: drawn whole (every window
// composed), through the live view (the kept frame copied and the picture's
// view drawn anew), or not presented at all, and the main thread's
// milliseconds of frames per second of play at 60 frames a second.
//
// The same wheel gesture runs once more in a real X window of an X server
// the benchmark starts (Xvfb), drawn by SDL's software renderer and timed by
// the main thread's processor time: what a moving frame costs beside an
// empty frame of the same window, the frame's looks at the window system
// included.
#include "BenchClock.h"
#include "BoardStage.h"
#include "ScreenRoad.h"
#include "XServerStage.h"
#include "app/GameHost.h"
#include "engine/app/App.h"
#include "engine/app/EngineGlobals.h"
#include "engine/app/LayoutMapping.h"
#include "engine/app/MainLoop.h"
#include "engine/images/Renderer.h"
#include "game/Board.h"
#include "game/UserInfo.h"
#include "game/screens/MainMenu.h"
#include "game/screens/Navigation.h"
#include "game/screens/RoomWindow.h"
#include "gui/WindowManager.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

enum Gesture
{
    kPan = 0,
    kWheel = 1,
};

bool NothingOver()
{
    TMyWindowManager* manager = GetWindowManager();
    return !manager->ActiveTransition() && !manager->GetTopActivePopup() && manager->Pending().empty();
}

void PushEvent(SDL_Event e)
{
    SDL_PushEvent(&e);
}

void PushMotion(SDL_Point p, uint32_t buttons)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = p.x;
    e.motion.y = p.y;
    e.motion.state = buttons;
    PushEvent(e);
}

void PushRightButton(uint32_t type, SDL_Point p)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.clicks = 1;
    e.button.x = p.x;
    e.button.y = p.y;
    PushEvent(e);
}

void PushWheel(int step)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = step;
    PushEvent(e);
}

// The centre of the picture's view in window pixels.
SDL_Point ViewCentreInWindow()
{
    const PictureRect& v = GetBoard()->mPicture.View().rect;
    const LayoutMapping m = CurrentLayoutMapping();
    return SDL_Point{m.x + static_cast<int>(std::lround(static_cast<float>(v.x + v.w / 2) * m.scale)),
                     m.y + static_cast<int>(std::lround(static_cast<float>(v.y + v.h / 2) * m.scale))};
}

// The game started, a player who has seen every tip on the board showing
// the shipped picture with the most regions, zoomed in to the maximum with
// the wheel and left to rest. False when any step failed.
bool ShowBoardAtMaxZoom(std::string& error)
{
    StartOptions options;
    options.keepWorkingDirectory = true;
    if (!StartProgram(options)) {
        error = "the program did not start";
        return false;
    }
    SetFixedFrameStep(16);
    if (!RoadFramesUntil([] { return dynamic_cast<TMainMenu*>(GetWindowManager()->GetTopScreen()) && NothingOver(); })) {
        error = "no main menu";
        return false;
    }
    MakeSeasonedPlayer();
    int stage = 0, picture = 0;
    BoardStage::MostRegionsLevel(stage, picture);
    GetUserInfo()->GetModeProgress().stage = stage;
    GetUserInfo()->GetModeProgress().picture = picture;
    GetBoard()->mFreeMode = false;
    ShowRoom();
    if (!RoadFramesUntil([] {
            return dynamic_cast<TRoomWindow*>(GetWindowManager()->GetTopScreen()) && NothingOver() &&
                   GetBoard()->mState == TBoardMahjong::kStatePlaying;
        })) {
        error = "no board";
        return false;
    }
    TColorByNumber& view = GetBoard()->mPicture;
    PushMotion(ViewCentreInWindow(), 0);
    for (int i = 0; i < 200 && view.View().zoom < view.View().maxZoom; ++i) {
        PushWheel(1);
        RunFrame();
    }
    if (view.View().zoom < view.View().maxZoom) {
        error = "the wheel did not reach the maximum zoom";
        return false;
    }
    RoadFramesUntil([] { return !GetBoard()->mPicture.Canvas().IsViewMoving() && !GetWindowManager()->ChangingWindow(); });
    for (int i = 0; i < 3; ++i)
        RunFrame();
    return true;
}

void EmptyLoopFrame()
{
    SDL_Renderer* renderer = GetSDLRenderer();
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    benchmark::ClobberMemory();
}

// The gesture's frames through the game's loop, each frame and an empty
// frame beside it timed by `now` (seconds), on the renderer and window the
// environment gives; the program is started and shut down here.
void MeasureGesture(benchmark::State& state, Gesture gesture, double (*now)())
{
    RoadFolder folder;
    std::string error;
    if (!ShowBoardAtMaxZoom(error)) {
        state.SkipWithError(error.c_str());
        SetFixedFrameStep(0);
        ShutdownProgram();
        return;
    }
    {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(GetSDLRenderer(), &w, &h);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(GetSDLRenderer(), &info);
        state.SetLabel(std::string(gesture == kPan ? "pan (right-button drag)" : "wheel zoom") + ", " +
                       SDL_GetCurrentVideoDriver() + " " + (info.name ? info.name : "?") + " " +
                       std::to_string(w) + "x" + std::to_string(h));
    }
    TMyWindowManager* manager = GetWindowManager();
    const SDL_Point centre = ViewCentreInWindow();
    if (gesture == kPan)
        PushRightButton(SDL_MOUSEBUTTONDOWN, centre);
    RunFrame();
    const uint64_t composed0 = manager->ComposedFrames();
    const uint64_t live0 = manager->LiveAreaFrames();
    const uint64_t presented0 = GetFrameCounts().presented;
    double empty = 0.0, frames = 0.0;
    int frame = 0, wheel = -1;
    for (auto _ : state) {
        if (gesture == kPan) {
            // 20 frames one way, 20 back.
            const int step = frame % 40;
            const int offset = 2 * (step < 20 ? step : 40 - step);
            PushMotion(SDL_Point{centre.x - offset, centre.y - offset / 2}, SDL_BUTTON_RMASK);
        } else if (frame % 4 == 0) {
            PushWheel(wheel);
            wheel = -wheel;
        }
        ++frame;
        const double t0 = now();
        EmptyLoopFrame();
        const double t1 = now();
        RunFrame();
        const double t2 = now();
        empty += t1 - t0;
        frames += t2 - t1;
        state.SetIterationTime(t2 - t1);
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        state.counters["frame_ms"] = frames / n * 1000.0;
        state.counters["empty_frame_ms"] = empty / n * 1000.0;
        state.counters["x_empty_frame"] = frames / empty;
        // Main-thread milliseconds of frames in each second at 60 frames a
        // second.
        state.counters["ms_per_s"] = frames / n * 1000.0 * 60.0;
        state.counters["whole_share"] = static_cast<double>(manager->ComposedFrames() - composed0) / n;
        state.counters["live_share"] = static_cast<double>(manager->LiveAreaFrames() - live0) / n;
        state.counters["presented_share"] = static_cast<double>(GetFrameCounts().presented - presented0) / n;
    }
    if (gesture == kPan)
        PushRightButton(SDL_MOUSEBUTTONUP, centre);
    RunFrame();
    SetFixedFrameStep(0);
    ShutdownProgram();
    Globals().mQuit = false;
}

void BM_BoardGestureThroughLoop(benchmark::State& state)
{
    MeasureGesture(state, static_cast<Gesture>(state.range(0)), WallSeconds);
}
BENCHMARK(BM_BoardGestureThroughLoop)
    ->Arg(kPan)
    ->Arg(kWheel)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

// The board zooming with the wheel in a real X window (an X server of the
// benchmark's own) drawn by SDL's software renderer: every frame looks at
// the window system as a player's does (its events, whether the window is
// still there) and presents through it. Timed by the main thread's
// processor time, not the wall clock: the X server's copy of each frame is
// its own work, and the machine may be busy.
void BM_BoardZoomInXWindow(benchmark::State& state)
{
    const XServerStage stage;
    if (!stage.Problem().empty()) {
        state.SkipWithError(stage.Problem().c_str());
        return;
    }
    MeasureGesture(state, kWheel, ThreadSeconds);
}
BENCHMARK(BM_BoardZoomInXWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

} // namespace
