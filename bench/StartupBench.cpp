// Start-up of the whole program in this process, from the first step to the
// main menu's first presented frame (the logos are skipped: the assets are
// given without the splash image), against a bare SDL start in the same
// iterations: SDL with video and audio, a window and a renderer of the same
// size and one presented frame. Each side is timed up to its first presented
// frame; the shutdown of either is left out.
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

// Seconds from the start to the first presented frame; SDL is shut down
// again afterwards, outside the time.
double BareSdlStart()
{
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
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return Seconds(start, presented);
}

void BM_StartupToMainMenu(benchmark::State& state)
{
    StartupFolder folder;
    double bare = 0.0, game = 0.0;
    for (auto _ : state) {
        const double bareSeconds = BareSdlStart();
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
        if (!dynamic_cast<TMainMenu*>(TMyWindowManager::Instance()->GetTopScreen()))
            state.SkipWithError("the first screen is not the main menu");
        SetFixedFrameStep(0);
        ShutdownProgram();
        Globals().mQuit = false;
        bare += bareSeconds;
        game += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && bare > 0.0) {
        state.counters["startup_ms"] = game / n * 1000.0;
        state.counters["bare_sdl_ms"] = bare / n * 1000.0;
        state.counters["x_bare_sdl"] = game / bare;
    }
}
BENCHMARK(BM_StartupToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
