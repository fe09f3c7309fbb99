// The frame's look for a lost window against a whole pump of SDL's events,
// in a real X window of an X server the benchmark starts (Xvfb), with a
// frame presented by SDL's software renderer before: each iteration times
// one look and one pump by the main thread's processor time. A quiet window,
// as in most frames: neither finds anything to read.
#include "BenchClock.h"
#include "XServerStage.h"
#include "engine/display/WindowLoss.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

namespace {

void BM_WindowLookAgainstPump(benchmark::State& state)
{
    const XServerStage stage;
    if (!stage.Problem().empty()) {
        state.SkipWithError(stage.Problem().c_str());
        return;
    }
    PrepareWindowLossWatch();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("look", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1366, 768,
                                          SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
        state.SkipWithError(SDL_GetError());
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
        return;
    }
    WatchWindowLoss(window);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    double look = 0.0, pump = 0.0;
    bool lost = false;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        lost = WindowLostNow() || lost;
        const double t1 = ThreadSeconds();
        SDL_PumpEvents();
        const double t2 = ThreadSeconds();
        look += t1 - t0;
        pump += t2 - t1;
        state.SetIterationTime(t1 - t0);
        // Whatever the pump took in goes, as the frame's poll takes it.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    const double n = static_cast<double>(state.iterations());
    if (lost)
        state.SkipWithError("the window was taken for lost");
    else if (n > 0 && look > 0.0) {
        state.counters["look_us"] = look / n * 1e6;
        state.counters["pump_us"] = pump / n * 1e6;
        state.counters["pump_x_look"] = pump / look;
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    EndWindowLossWatch();
    SDL_Quit();
}
BENCHMARK(BM_WindowLookAgainstPump)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20000);

} // namespace
