// The game started as its own program starts it, stopped at its first
// presented frame: for measuring start-up in fresh processes
// (tools/measure_startup.py). It runs in the working folder it is given
// (the script gives one whose assets/ leave out the splash image, so the
// logos are skipped), runs frames with a fixed step (no frame pacing) until
// one is presented, checks that it shows the main menu and prints one line:
//   first_frame <CLOCK_MONOTONIC ns> main_cpu <ns> process_cpu <ns>
// The process then ends at once: its shutdown is left out of the figure.
#include "app/GameHost.h"
#include "engine/app/App.h"
#include "engine/app/EngineGlobals.h"
#include "engine/app/MainLoop.h"
#include "game/screens/MainMenu.h"
#include "gui/WindowManager.h"

#include <cstdio>
#include <ctime>

#include <sys/resource.h>
#include <unistd.h>

namespace {

long long Nanoseconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

} // namespace

int main()
{
    StartOptions options;
    options.keepWorkingDirectory = true;
    if (!StartProgram(options)) {
        std::fprintf(stderr, "the program did not start\n");
        std::fflush(stderr);
        _exit(1);
    }
    SetFixedFrameStep(16);
    const uint64_t presented = GetFrameCounts().presented;
    for (int i = 0; i < 100 && GetFrameCounts().presented == presented && !Globals().mQuit; ++i)
        RunFrame();
    const long long shown = Nanoseconds(CLOCK_MONOTONIC);
    const long long mainCpu = Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
    const long long processCpu = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    if (GetFrameCounts().presented == presented ||
        !dynamic_cast<TMainMenu*>(TMyWindowManager::Instance()->GetTopScreen())) {
        std::fprintf(stderr, "the first frame does not show the main menu\n");
        std::fflush(stderr);
        _exit(1);
    }
    std::printf("first_frame %lld main_cpu %lld process_cpu %lld\n", shown, mainCpu, processCpu);
    std::fflush(stdout);
    _exit(0);
}
