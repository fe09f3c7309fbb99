// The game as a player's machine runs it: the whole program in a real window
// (under Xvfb, see tools/measure_rest.sh) with its real frame loop in real
// time. For one scene (the main menu, the stage map standing still, the
// board standing still, or an empty SDL window of the same size) it reports:
// - the whole process's CPU time (every thread: sound, preview workers, the
//   GL driver's) as a share of one core, over the given seconds, with the
//   loop left to itself;
// - the main thread's CPU time per presented frame over the same time with a
//   frame presented at every refresh: the window is told it was exposed
//   before each frame, so a still screen presents its kept frame. The empty
//   window clears and presents, paced the same way.
// CPU time, not wall time: the machine may be busy with other work.
#include "ScreenRoad.h"
#include "app/GameHost.h"
#include "engine/app/App.h"
#include "engine/app/EngineGlobals.h"
#include "engine/app/FramePacer.h"
#include "engine/app/MainLoop.h"
#include "engine/images/Renderer.h"
#include "game/Board.h"
#include "game/UserInfo.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MapWindow.h"
#include "game/screens/Navigation.h"
#include "game/screens/RoomWindow.h"
#include "gui/WindowManager.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double WallSeconds()
{
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// A working folder whose assets/ is the game's without the splash image
// (the logos are skipped) and a fresh user folder; both go afterwards.
class GameFolder
{
public:
    GameFolder()
    {
        mOld = fs::current_path();
        mDir = fs::temp_directory_path() / ("rzrest-" + std::to_string(::getpid()));
        fs::create_directories(mDir / "work" / "assets");
        for (const auto& entry : fs::directory_iterator(fs::path(RZ_SOURCE_DIR) / "assets"))
            if (entry.path().filename() != "branding")
                fs::create_symlink(entry.path(), mDir / "work" / "assets" / entry.path().filename());
        ::setenv("XDG_DATA_HOME", (mDir / "data").string().c_str(), 1);
        fs::current_path(mDir / "work");
    }
    ~GameFolder()
    {
        fs::current_path(mOld);
        std::error_code ec;
        fs::remove_all(mDir, ec);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

private:
    fs::path mOld;
    fs::path mDir;
};

struct Figures
{
    double processShare = 0.0; // of one core, at rest
    double mainShare = 0.0;    // the main thread's part of it
    double restSeconds = 0.0;
    uint64_t restPresents = 0;
    uint64_t restWaits = 0;
    double msPerPresent = 0.0; // main thread, a frame presented at every refresh
    uint64_t presents = 0;
};

void PushExposed()
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    e.window.windowID = Globals().mWindow ? SDL_GetWindowID(Globals().mWindow) : 0;
    SDL_PushEvent(&e);
}

// Runs frames for the seconds; with everyFrame a frame is presented at
// every refresh. Answers the process's CPU share or the main thread's
// milliseconds per presented frame.
void MeasureGame(double seconds, Figures& out)
{
    const uint64_t presents0 = GetFrameCounts().presented;
    const uint64_t waits0 = GetFrameCounts().waited;
    const double process0 = ProcessCpuSeconds();
    const double thread0 = ThreadCpuSeconds();
    const double wall0 = WallSeconds();
    while (WallSeconds() - wall0 < seconds && !Globals().mQuit)
        RunFrame();
    out.restSeconds = WallSeconds() - wall0;
    out.processShare = (ProcessCpuSeconds() - process0) / out.restSeconds;
    out.mainShare = (ThreadCpuSeconds() - thread0) / out.restSeconds;
    out.restPresents = GetFrameCounts().presented - presents0;
    out.restWaits = GetFrameCounts().waited - waits0;

    const uint64_t presents1 = GetFrameCounts().presented;
    const double thread1 = ThreadCpuSeconds();
    const double wall1 = WallSeconds();
    while (WallSeconds() - wall1 < seconds && !Globals().mQuit) {
        PushExposed();
        RunFrame();
    }
    out.presents = GetFrameCounts().presented - presents1;
    if (out.presents > 0)
        out.msPerPresent = (ThreadCpuSeconds() - thread1) * 1000.0 / static_cast<double>(out.presents);
}

// Frames until the condition holds; false after the time limit.
bool FramesUntil(const std::function<bool()>& condition, double limitSeconds = 60.0)
{
    const double start = WallSeconds();
    while (!condition()) {
        if (Globals().mQuit || WallSeconds() - start > limitSeconds)
            return false;
        RunFrame();
    }
    return true;
}

bool NoTransitionNorPopup()
{
    TMyWindowManager* manager = GetWindowManager();
    return manager->ActiveTransition() == nullptr && manager->GetTopActivePopup() == nullptr &&
           manager->Pending().empty();
}

bool ShowScene(const std::string& scene)
{
    if (!FramesUntil([] { return dynamic_cast<TMainMenu*>(GetWindowManager()->GetTopScreen()) && NoTransitionNorPopup(); }))
        return false;
    if (scene == "menu")
        return true;
    MakeSeasonedPlayer();
    if (scene == "map") {
        SetStageMapMode(false);
        ShowStageMap();
        return FramesUntil([] {
            auto* map = dynamic_cast<TMapWindow*>(GetWindowManager()->GetTopScreen());
            return map && NoTransitionNorPopup() && map->PreviewsShown();
        });
    }
    if (scene == "board") {
        GetUserInfo()->GetModeProgress().stage = 0;
        GetUserInfo()->GetModeProgress().picture = 0;
        GetBoard()->mFreeMode = false;
        ShowRoom();
        return FramesUntil([] {
            return dynamic_cast<TRoomWindow*>(GetWindowManager()->GetTopScreen()) && NoTransitionNorPopup() &&
                   GetBoard()->mState == TBoardMahjong::kStatePlaying;
        });
    }
    return false;
}

bool MeasureScene(const std::string& scene, double seconds, Figures& out, std::string& size, std::string& driver)
{
    GameFolder folder;
    StartOptions options;
    options.keepWorkingDirectory = true;
    if (!StartProgram(options))
        return false;
    const bool shown = ShowScene(scene);
    if (shown) {
        // Fades and the previews' last uploads end.
        const double settle = WallSeconds();
        while (WallSeconds() - settle < 2.0 && !Globals().mQuit)
            RunFrame();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(GetSDLRenderer(), &w, &h);
        size = std::to_string(w) + "x" + std::to_string(h);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(GetSDLRenderer(), &info);
        driver = info.name ? info.name : "?";
        MeasureGame(seconds, out);
    }
    ShutdownProgram();
    return shown;
}

// An empty SDL program of the game's window size: a window, the renderer the
// game asks for, and frames cleared and presented at the refresh rate.
bool MeasureEmpty(double seconds, Figures& out, std::string& size, std::string& driver)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return false;
    // As the game asks for them: the window's own pixels may go through an
    // accelerated renderer whatever renderer draws them.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "2");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    SDL_DisplayMode desktop{};
    SDL_GetDesktopDisplayMode(0, &desktop);
    SDL_Window* window = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desktop.w,
                                          desktop.h, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1,
                                    SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE)
               : nullptr;
    if (!renderer) {
        SDL_Quit();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    driver = info.name ? info.name : "?";
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    size = std::to_string(w) + "x" + std::to_string(h);
    FramePacer pacer;
    pacer.Configure(desktop.refresh_rate, (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0);
    auto frames = [&](double limit, uint64_t& presents) {
        const double start = WallSeconds();
        while (WallSeconds() - start < limit) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
            }
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
            ++presents;
            const uint64_t waitUs = pacer.AfterPresent(static_cast<uint64_t>(WallSeconds() * 1e6));
            if (waitUs >= 1000)
                SDL_Delay(static_cast<Uint32>(waitUs / 1000));
        }
        return WallSeconds() - start;
    };
    uint64_t warm = 0;
    frames(1.0, warm);
    const double process0 = ProcessCpuSeconds();
    const double threadRest = ThreadCpuSeconds();
    out.restSeconds = frames(seconds, out.restPresents);
    out.processShare = (ProcessCpuSeconds() - process0) / out.restSeconds;
    out.mainShare = (ThreadCpuSeconds() - threadRest) / out.restSeconds;

    const double thread0 = ThreadCpuSeconds();
    frames(seconds, out.presents);
    out.msPerPresent = (ThreadCpuSeconds() - thread0) * 1000.0 / static_cast<double>(out.presents);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string scene = argc > 1 ? argv[1] : "";
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    if (scene != "menu" && scene != "map" && scene != "board" && scene != "empty") {
        std::fprintf(stderr, "usage: %s menu|map|board|empty [seconds]\n", argv[0]);
        return 2;
    }
    const std::string loadBefore = LoadAverage();
    Figures figures;
    std::string size, driver;
    const bool ok = scene == "empty" ? MeasureEmpty(seconds, figures, size, driver)
                                     : MeasureScene(scene, seconds, figures, size, driver);
    if (!ok) {
        std::fprintf(stderr, "%s: the scene could not be shown\n", scene.c_str());
        return 1;
    }
    std::printf("%-6s %-9s %-9s process %6.2f%% of a core at rest (main thread %.2f%%; %llu presents, %llu "
                "waits in %.1f s); main thread %.3f ms per presented frame (%llu frames); load %s -> %s\n",
                scene.c_str(), driver.c_str(), size.c_str(), figures.processShare * 100.0, figures.mainShare * 100.0,
                static_cast<unsigned long long>(figures.restPresents),
                static_cast<unsigned long long>(figures.restWaits), figures.restSeconds, figures.msPerPresent,
                static_cast<unsigned long long>(figures.presents), loadBefore.c_str(), LoadAverage().c_str());
    return 0;
}
