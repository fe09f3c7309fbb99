// What a quit costs on each screen: the process's processor time (every
// thread: the main thread, the sound thread, the save writer, workers, the
// video driver's) from SDL's quit event pushed to the end of the shutdown
// (ShutdownProgram: the settings saved, every window, board, sound and
// service freed, the save writer drained and stopped, the audio thread
// joined), against the main menu's quit measured in the same iteration.
// Each iteration starts the whole program in this process twice (the start
// and the road to the screen are outside the time): once for the main
// menu's quit and once for the screen's.
//
// Processor time, not wall time: on a busy machine a quit waits for a core,
// and the wall time then says more about the machine than about the quit.
// The second form runs in a real X window of an X server the benchmark
// starts (Xvfb), as a player's game does.
#include "BenchClock.h"
#include "ScreenRoad.h"
#include "XServerStage.h"
#include "engine/app/App.h"
#include "engine/app/EngineGlobals.h"
#include "engine/app/MainLoop.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// Starts the program, goes to the screen and quits there: the processor
// seconds from the quit to the shutdown's end, or a negative number with
// the reason in error.
double QuitOn(RoadScreen screen, std::string& error)
{
    RoadFolder folder;
    if (!StartAndGoTo(screen, error)) {
        SetFixedFrameStep(0);
        ShutdownProgram();
        Globals().mQuit = false;
        return -1.0;
    }
    const double start = ProcessSeconds();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    for (int frames = 0; !Globals().mQuit && frames < 100; ++frames)
        RunFrame();
    const bool taken = Globals().mQuit;
    ShutdownProgram();
    const double seconds = ProcessSeconds() - start;
    SetFixedFrameStep(0);
    Globals().mQuit = false;
    if (!taken) {
        error = "the quit was not taken";
        return -1.0;
    }
    return seconds;
}

void MeasureQuit(benchmark::State& state)
{
    const auto screen = static_cast<RoadScreen>(state.range(0));
    double menu = 0.0, quit = 0.0;
    for (auto _ : state) {
        std::string error;
        const double menuSeconds = QuitOn(RoadScreen::MainMenu, error);
        const double screenSeconds = menuSeconds < 0.0 ? -1.0 : QuitOn(screen, error);
        if (screenSeconds < 0.0) {
            state.SkipWithError(error.c_str());
            break;
        }
        menu += menuSeconds;
        quit += screenSeconds;
        state.SetIterationTime(screenSeconds);
    }
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    state.SetLabel(std::string(RoadScreenName(screen)) + ", " + (driver ? driver : "?"));
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && menu > 0.0) {
        state.counters["quit_cpu_ms"] = quit / n * 1000.0;
        state.counters["menu_quit_cpu_ms"] = menu / n * 1000.0;
        state.counters["x_menu_quit"] = quit / menu;
    }
}

void ScreenArgs(benchmark::internal::Benchmark* b)
{
    for (RoadScreen screen : {RoadScreen::MainMenu, RoadScreen::Options, RoadScreen::Help, RoadScreen::Map,
                              RoadScreen::Board, RoadScreen::LevelComplete})
        b->Arg(static_cast<int>(screen));
}

void BM_QuitProcessorTime(benchmark::State& state)
{
    MeasureQuit(state);
}
BENCHMARK(BM_QuitProcessorTime)->Apply(ScreenArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QuitProcessorTimeInXWindow(benchmark::State& state)
{
    const XServerStage stage;
    if (!stage.Problem().empty()) {
        state.SkipWithError(stage.Problem().c_str());
        return;
    }
    MeasureQuit(state);
}
BENCHMARK(BM_QuitProcessorTimeInXWindow)
    ->Apply(ScreenArgs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
