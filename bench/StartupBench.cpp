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
#include "engine/app/App.h"
#include "engine/app/EngineGlobals.h"
#include "engine/app/MainLoop.h"
#include "game/screens/MainMenu.h"
#include "gui/WindowManager.h"
#include "support/JpegScans.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A working folder whose assets/ is the game's without the splash image,
// entered on making. `tag` tells folders of one process apart.
class StartupFolder
{
public:
    explicit StartupFolder(const std::string& tag = "")
    {
        mOld = fs::current_path();
        mDir = fs::temp_directory_path() / ("rzstartbench-" + std::to_string(::getpid()) + tag);
        const fs::path source = fs::path(RZ_SOURCE_DIR) / "assets";
        fs::create_directories(mDir / "work" / "assets");
        for (const auto& entry : fs::directory_iterator(source)) {
            if (entry.path().filename() != "branding")
                fs::create_symlink(entry.path(), mDir / "work" / "assets" / entry.path().filename());
        }
        ::setenv("XDG_DATA_HOME", (mDir / "data").string().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", ::getenv("SDL_VIDEODRIVER") ? ::getenv("SDL_VIDEODRIVER") : "dummy", 1);
        ::setenv("ALSOFT_DRIVERS", ::getenv("ALSOFT_DRIVERS") ? ::getenv("ALSOFT_DRIVERS") : "null", 1);
        Enter();
    }
    ~StartupFolder()
    {
        fs::current_path(mOld);
        std::error_code ec;
        fs::remove_all(mDir, ec);
    }

    // Makes it the working folder and its data folder the user's.
    void Enter() const
    {
        ::setenv("XDG_DATA_HOME", (mDir / "data").string().c_str(), 1);
        fs::current_path(mDir / "work");
    }

    // Puts a file of these bytes at assets/<name> in place of the game's
    // (the folders on its way become real ones linking to the rest).
    void Put(const std::string& name, const std::string& bytes) const
    {
        fs::path at = mDir / "work" / "assets";
        const fs::path relative(name);
        for (auto part = relative.begin(); std::next(part) != relative.end(); ++part) {
            at /= *part;
            if (fs::is_symlink(at)) {
                const fs::path source = fs::read_symlink(at);
                fs::remove(at);
                fs::create_directory(at);
                for (const auto& entry : fs::directory_iterator(source))
                    fs::create_symlink(entry.path(), at / entry.path().filename());
            }
        }
        const fs::path file = mDir / "work" / "assets" / relative;
        fs::remove(file);
        std::ofstream(file, std::ios::binary) << bytes;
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

// Starts the program and runs its first frame: the seconds it takes (cpu
// gets the main thread's share); false when it does not reach the main
// menu. The program is shut down again afterwards, outside the time.
bool StartToMainMenu(double& seconds, double& cpu)
{
    const double cpuStart = ThreadCpuSeconds();
    const auto start = Clock::now();
    StartOptions options;
    options.keepWorkingDirectory = true;
    if (!StartProgram(options))
        return false;
    SetFixedFrameStep(16);
    RunFrame();
    seconds = Seconds(start, Clock::now());
    cpu = ThreadCpuSeconds() - cpuStart;
    const bool menu = dynamic_cast<TMainMenu*>(TMyWindowManager::Instance()->GetTopScreen()) != nullptr;
    SetFixedFrameStep(0);
    ShutdownProgram();
    Globals().mQuit = false;
    return menu;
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

// Start-up with a hostile background in place of gui/screenback.png
// against start-up with the shipped one, in the same iterations (as
// tools/hostile_start_times.py does in fresh processes): an 8192x8192
// progressive JPEG of four components (about 1 MB) that sends every bit of
// every coefficient in a scan of its own, 3,529 scans walking the image's
// blocks 883 times. Each iteration writes it with a comment of its own, so
// the loader does not take it for the file it refused before.
void BM_StartupWithEveryBitJpegBackground(benchmark::State& state)
{
    const JpegFrame frame = JpegFrameOf(8192, 8192, 4);
    const std::string scans = ZeroJpeg(frame, EveryBitScans(frame)).substr(2);
    StartupFolder shipped("-shipped");
    StartupFolder hostile("-hostile");
    double base = 0.0, load = 0.0, baseCpu = 0.0, loadCpu = 0.0;
    int round = 0;
    for (auto _ : state) {
        const std::string comment = "round " + std::to_string(++round);
        hostile.Put("gui/screenback.png", "\xff\xd8" + JpegSegment(0xFE, comment) + scans);
        double seconds[2] = {0.0, 0.0};
        double cpu[2] = {0.0, 0.0};
        shipped.Enter();
        const bool shippedMenu = StartToMainMenu(seconds[0], cpu[0]);
        hostile.Enter();
        const bool hostileMenu = StartToMainMenu(seconds[1], cpu[1]);
        if (!shippedMenu || !hostileMenu) {
            state.SkipWithError("the program did not reach the main menu");
            break;
        }
        base += seconds[0];
        load += seconds[1];
        baseCpu += cpu[0];
        loadCpu += cpu[1];
        state.SetIterationTime(seconds[1]);
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && base > 0.0 && baseCpu > 0.0) {
        state.counters["hostile_ms"] = load / n * 1000.0;
        state.counters["shipped_ms"] = base / n * 1000.0;
        state.counters["x_shipped"] = load / base;
        state.counters["x_shipped_cpu"] = loadCpu / baseCpu;
    }
}
BENCHMARK(BM_StartupWithEveryBitJpegBackground)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
