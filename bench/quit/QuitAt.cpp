// The game taken to one of its screens and then left to the program's own
// frame loop in real time, for timing a quit from outside (SIGTERM, the
// window destroyed with `xdotool windowclose`, ...; see
// tools/measure_quit.sh). Once the screen stands it prints
//   ready <process id> <X window id, 0 without X>
// and after the quit, when the process ends as the program ends,
//   quit <screen>: <ms> ms of processor time (all threads) from the quit taken to the shutdown's end
//   times taken <s> shut <s> exit <s>
// the system clock's seconds when the frame loop took the quit, when the
// shutdown ended and when the process was about to end.
#include "BenchClock.h"
#include "ScreenRoad.h"
#include "engine/app/App.h"
#include "engine/display/WindowLoss.h"
#include "engine/app/EngineGlobals.h"
#include "engine/app/MainLoop.h"
#include "engine/work/WorkerWait.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <unistd.h>

namespace {

// The system's clock in seconds, to compare with the times the quit was
// sent and the process ended (tools/measure_quit.sh).
double RealSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

unsigned long XWindowId()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!Globals().mWindow || !SDL_GetWindowWMInfo(Globals().mWindow, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

bool ScreenOf(const std::string& name, RoadScreen& screen)
{
    for (RoadScreen s : {RoadScreen::MainMenu, RoadScreen::Options, RoadScreen::Help, RoadScreen::Map,
                         RoadScreen::Board, RoadScreen::LevelComplete}) {
        std::string label = RoadScreenName(s);
        for (char& c : label)
            if (c == ' ')
                c = '-';
        if (label == name) {
            screen = s;
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    RoadScreen screen = RoadScreen::MainMenu;
    if (argc != 2 || !ScreenOf(argv[1], screen)) {
        std::fprintf(stderr, "usage: %s main-menu|options|help|map|board|level-complete\n", argv[0]);
        return 2;
    }
    double cpuAtQuit = 0.0, cpuAtEnd = 0.0, taken = 0.0, shutDown = 0.0;
    bool leaveAtOnce = false;
    {
        RoadFolder folder;
        std::string error;
        if (!StartAndGoTo(screen, error)) {
            std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
            ShutdownProgram();
            return 1;
        }
        std::printf("ready %d %lu\n", static_cast<int>(::getpid()), XWindowId());
        std::fflush(stdout);
        // From here as the program runs.
        SetFixedFrameStep(0);
        while (!Globals().mQuit)
            RunFrame();
        cpuAtQuit = ProcessSeconds();
        taken = RealSeconds();
        ShutdownProgram();
        cpuAtEnd = ProcessSeconds();
        shutDown = RealSeconds();
        leaveAtOnce = AbandonedWorkers() > 0 || WindowSystemGone();
    }
    std::printf("quit %s: %.1f ms of processor time (all threads) from the quit taken to the shutdown's end\n",
                argv[1], (cpuAtEnd - cpuAtQuit) * 1000.0);
    std::printf("times taken %.3f shut %.3f exit %.3f\n", taken, shutDown, RealSeconds());
    std::fflush(nullptr);
    // As the program ends.
    if (leaveAtOnce)
        _exit(0);
    return 0;
}
