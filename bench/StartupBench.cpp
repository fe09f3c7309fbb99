// Start-up of the whole program in this process, from the first step to the
// main menu's first presented frame (the logos are skipped: the assets are
// given without the splash image), against a bare SDL start in the same
// iterations: SDL with video and audio, a window and a renderer of the same
// size and one presented frame. Each side is timed up to its first presented
// frame; the shutdown of either is left out. Beside the wall time, the main
// thread's processor time of each side is counted: on a busy machine the
// workers that decode images wait for a core, and the wall time then says
// more about the machine than about the program.
#include "BenchClock.h"
#include "app/GameHost.h"
#include "engine/App.h"
#include "engine/EngineGlobals.h"
#include "engine/MainLoop.h"
#include "game/screens/MainMenu.h"
#include "gui/WindowManager.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A working folder whose assets/ is the game's without the splash image.
class StartupFolder
{
public:
    StartupFolder()
    {
        mOld = fs::current_path();
        mDir = fs::temp_directory_path() / ("rzstartbench-" + std::to_string(::getpid()));
        const fs::path source = fs::path(RZ_SOURCE_DIR) / "assets";
        fs::create_directories(mDir / "work" / "assets");
        for (const auto& entry : fs::directory_iterator(source)) {
            if (entry.path().filename() != "branding")
                fs::create_symlink(entry.path(), mDir / "work" / "assets" / entry.path().filename());
        }
        ::setenv("XDG_DATA_HOME", (mDir / "data").string().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", ::getenv("SDL_VIDEODRIVER") ? ::getenv("SDL_VIDEODRIVER") : "dummy", 1);
        ::setenv("ALSOFT_DRIVERS", ::getenv("ALSOFT_DRIVERS") ? ::getenv("ALSOFT_DRIVERS") : "null", 1);
        fs::current_path(mDir / "work");
    }
    ~StartupFolder()
    {
        fs::current_path(mOld);
        std::error_code ec;
        fs::remove_all(mDir, ec);
    }

private:
    fs::path mOld;
    fs::path mDir;
};

// Processor seconds the calling thread has used.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds from the start to the first presented frame; SDL is shut down
// again afterwards, outside the time. cpu gets the main thread's share.
double BareSdlStart(double& cpu)
{
    const double cpuStart = ThreadCpuSeconds();
    const auto start = Clock::now();
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1366, 768,
                                          SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, 0);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    const auto presented = Clock::now();
    cpu = ThreadCpuSeconds() - cpuStart;
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return Seconds(start, presented);
}

void BM_StartupToMainMenu(benchmark::State& state)
{
    StartupFolder folder;
    double bare = 0.0, game = 0.0, bareCpu = 0.0, gameCpu = 0.0;
    for (auto _ : state) {
        double bareCpuSeconds = 0.0;
        const double bareSeconds = BareSdlStart(bareCpuSeconds);
        const double cpu1 = ThreadCpuSeconds();
        const auto t1 = Clock::now();
        StartOptions options;
        options.keepWorkingDirectory = true;
        if (!StartProgram(options)) {
            state.SkipWithError("the program did not start");
            break;
        }
        SetFixedFrameStep(16);
        RunFrame();
        const auto t2 = Clock::now();
        const double cpu2 = ThreadCpuSeconds();
        if (!dynamic_cast<TMainMenu*>(TMyWindowManager::Instance()->GetTopScreen()))
            state.SkipWithError("the first screen is not the main menu");
        SetFixedFrameStep(0);
        ShutdownProgram();
        Globals().mQuit = false;
        bare += bareSeconds;
        game += Seconds(t1, t2);
        bareCpu += bareCpuSeconds;
        gameCpu += cpu2 - cpu1;
        state.SetIterationTime(Seconds(t1, t2));
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && bare > 0.0) {
        state.counters["startup_ms"] = game / n * 1000.0;
        state.counters["bare_sdl_ms"] = bare / n * 1000.0;
        state.counters["x_bare_sdl"] = game / bare;
    }
    if (n > 0 && bareCpu > 0.0) {
        state.counters["main_cpu_ms"] = gameCpu / n * 1000.0;
        state.counters["bare_cpu_ms"] = bareCpu / n * 1000.0;
        state.counters["x_bare_cpu"] = gameCpu / bareCpu;
    }
}
BENCHMARK(BM_StartupToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
