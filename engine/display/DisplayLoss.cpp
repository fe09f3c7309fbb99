#include "engine/display/DisplayLoss.h"

#include "engine/app/AppHost.h"
#include "engine/display/DisplaySilence.h"
#include "engine/files/Log.h"
#include "engine/files/StderrWriter.h"
#include "engine/process/QuitDeadline.h"
#include "engine/files/SaveWriter.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>
#include <xcb/xcb.h>
#endif

namespace {

std::atomic<bool> gLost{false};
// Lost for real, by Xlib's word (not a mark of the tests).
std::atomic<bool> gGone{false};
// The server's name for the log, written on the main thread: DISPLAY as
// the watch is prepared (before SDL connects there is no connection to
// ask), then the name of the game window's connection.
char gServer[256] = {};

// Copies a name for the log: bounded, control characters replaced (DISPLAY
// comes from outside).
void KeepServerName(const char* name)
{
    size_t at = 0;
    for (; name && name[at] != '\0' && at + 1 < sizeof(gServer); ++at) {
        const unsigned char c = static_cast<unsigned char>(name[at]);
        gServer[at] = c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    }
    gServer[at] = '\0';
}

enum Phase { kStarting, kRunning, kEnded };
// The loss's line is in the log.
std::atomic<bool> gTold{false};
std::atomic<int> gPhase{kStarting};

#if defined(SDL_VIDEO_DRIVER_X11)

// The connection of the game window (SDL's main one), on which the game's
// own looks are made.
std::atomic<Display*> gDisplay{nullptr};
// The handler put in before (Xlib's own), back once SDL has ended.
XIOErrorHandler gBefore = nullptr;
std::atomic<bool> gInstalled{false};
// Inside the game's own look at the connection, on this thread.
thread_local int tOwnLook = 0;
// The thread that ends the process; any other that meets a loss waits.
std::atomic<bool> gEnding{false};
pthread_t gMainThread{};

// How long a thread other than the main one that met a loss leaves the main
// thread to end the process, in steps of kParkStepMs.
constexpr int kParkSteps = 30;
constexpr int kParkStepMs = 100;

void Say(const char* line)
{
    if (TLog* log = TLog::Instance())
        log->Printf("%s", line);
}

// The process ends at once: the log's lines reach its file (while the
// disk takes them), stderr gets what it takes without waiting.
void EndOutput()
{
    TLog::FlushFile();
    StderrFinalAttempt(std::chrono::milliseconds(250));
    std::fflush(nullptr);
}

[[noreturn]] void WaitForTheEnd()
{
    for (;;)
        ::pause();
}

// Ends the process from inside Xlib's error handling, once the game runs:
// the line (once), the quit's saves, exit code 0. Nothing here makes an X
// request, calls SDL's video or the GL driver, or returns into the library
// whose request failed.
[[noreturn]] void EndAsQuit(const char* line)
{
    if (!gTold.exchange(true))
        Say(line);
    {
        const TQuitSaving saving;
        if (TAppHost* host = GetAppHost())
            host->SaveForQuit();
        StopSaveWriter();
    }
    EndOutput();
    ::_exit(0);
}

// While the game starts: the line, in the log and on the terminal (the log
// echoes it there), nothing saved, exit code 1.
[[noreturn]] void EndTheStart(const char* line)
{
    Say(line);
    EndOutput();
    ::_exit(1);
}

// Ends the process from inside Xlib's handling of a lost connection.
[[noreturn]] void EndAfterLoss(Display* display)
{
    if (!pthread_equal(pthread_self(), gMainThread)) {
        // No thread of the game but the main one talks to the server; the
        // main thread meets the loss itself, or sees it noted at its next
        // frame, and ends the process. This thread holds the connection's
        // lock, and the main thread's state is its own: the saves are made
        // from here only if it never ends the process.
        for (int step = 0; step < kParkSteps; ++step)
            ::usleep(kParkStepMs * 1000);
    }
    if (gEnding.exchange(true))
        WaitForTheEnd();
    if (display)
        KeepServerName(DisplayString(display));
    const char* name = gServer;
    char line[512];
    switch (gPhase.load()) {
    case kStarting:
        std::snprintf(line, sizeof(line),
                      "the connection to the display was lost while the game started (X server %s): the game ends",
                      name);
        EndTheStart(line);
    case kRunning:
        std::snprintf(line, sizeof(line), "the connection to the display was lost (X server %s): quit", name);
        EndAsQuit(line);
    default:
        std::fflush(nullptr);
        ::_exit(0);
    }
}

// Xlib calls it on the thread whose request met the closed connection,
// having marked the connection dead and holding the connection's lock for
// that thread; it may make no X request. Inside the game's own look it
// returns (Xlib then returns the look's request as failed, and every later
// call on the connection returns at once); anywhere else it never returns.
int OnIOError(Display* display)
{
    gGone.store(true);
    gLost.store(true);
    if (tOwnLook > 0 && display != nullptr && display == gDisplay.load())
        return 0;
    EndAfterLoss(display);
}

// Instead of Xlib's own exit handler, which calls exit(): after a loss met
// in the game's own look. Xlib reads a connection's exit handler before it
// calls the handler above, so it has to be set beforehand, on the
// connection itself.
void ReturnFromIOError(Display* display, void* data)
{
    (void)display;
    (void)data;
}

#endif

} // namespace

void PrepareDisplayLossWatch()
{
    gPhase.store(kStarting);
#if defined(SDL_VIDEO_DRIVER_X11)
    gMainThread = pthread_self();
    gEnding.store(false);
    KeepServerName(std::getenv("DISPLAY"));
    const XIOErrorHandler previous = XSetIOErrorHandler(OnIOError);
    if (previous != OnIOError)
        gBefore = previous;
    gInstalled.store(true);
#endif
}

void DisplayLossStartDone()
{
    gPhase.store(kRunning);
}

void DisplayLossShutdownDone()
{
    gPhase.store(kEnded);
}

void EndDisplayLossWatch()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    gDisplay.store(nullptr);
    if (gInstalled.load())
        XSetIOErrorHandler(gBefore);
    gInstalled.store(false);
#endif
}

void EndForWindowGoneInLibrary(const char* cause)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (tOwnLook > 0 || !pthread_equal(pthread_self(), gMainThread) || gPhase.load() == kEnded)
        return;
    if (gEnding.exchange(true))
        WaitForTheEnd();
    char line[512];
    if (gPhase.load() == kStarting) {
        std::snprintf(line, sizeof(line),
                      "the game window was destroyed by another program while the game started (%s): the game ends",
                      cause);
        EndTheStart(line);
    }
    std::snprintf(line, sizeof(line), "the game window was destroyed by another program (%s): quit", cause);
    EndAsQuit(line);
#else
    (void)cause;
#endif
}

TOwnDisplayLook::TOwnDisplayLook()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    ++tOwnLook;
#endif
}

TOwnDisplayLook::~TOwnDisplayLook()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    --tOwnLook;
#endif
}

void WatchDisplayLoss(SDL_Window* window)
{
    gLost.store(false);
    gGone.store(false);
    gTold.store(false);
#if defined(SDL_VIDEO_DRIVER_X11)
    gDisplay.store(nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display)
        return;
    Display* display = info.info.x11.display;
    KeepServerName(DisplayString(display));
    XSetIOErrorExitHandler(display, ReturnFromIOError, nullptr);
    gDisplay.store(display);
#else
    (void)window;
#endif
}

void EndIfDisplayLost()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (gGone.load() && pthread_equal(pthread_self(), gMainThread))
        EndAfterLoss(gDisplay.load());
#endif
}

int WatchedConnectionSocket()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = gDisplay.load();
    // Read from the connection's record, not asked of Xlib.
    return display ? ConnectionNumber(display) : -1;
#else
    return -1;
#endif
}

bool DisplayLost()
{
    return gLost.load();
}

std::string DisplayLossCause()
{
    if (!gLost.load())
        return "";
    if (!gGone.load())
        return "marked lost";
    return std::string("X server ") + gServer;
}

bool DisplayConnectionGone()
{
    return gGone.load();
}

void SetDisplayLostForTest(bool lost)
{
    gGone.store(false);
    gLost.store(lost);
}

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// A reply waited for on a connection that failed (the server ended, or
// closed the connection): the X library answers NULL, and only Xlib's own
// callers take that to its IO error handler. The GL driver asks libxcb
// directly while the renderer is made (its software screen's check of the
// shared-memory extension) and reads the missing reply. The program
// exports the two calls below in place of libxcb's (see CMakeLists.txt),
// so libxcb's own reply functions come here too: outside the game's own
// look, the loss ends the process as Xlib's handler would, before the NULL
// goes back to a caller that reads it. A NULL for an error reply leaves
// the connection sound and goes back as it is. Each wait is also one for the
// measure of the display's silence (engine/display/DisplaySilence.h).
void* TakeReply(xcb_connection_t* connection, void* reply)
{
    if (reply == nullptr && connection != nullptr && gInstalled.load() && tOwnLook == 0 &&
        xcb_connection_has_error(connection) != 0)
        EndAfterLoss(nullptr);
    return reply;
}

template <typename F>
F RealXcb(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

void* xcb_wait_for_reply(xcb_connection_t* c, unsigned int request, xcb_generic_error_t** e)
{
    using F = void* (*)(xcb_connection_t*, unsigned int, xcb_generic_error_t**);
    static const F real = RealXcb<F>("xcb_wait_for_reply");
    // The program links libxcb: the next definition is always there.
    void* reply = nullptr;
    {
        const TDisplayWait wait;
        reply = real ? real(c, request, e) : nullptr;
    }
    return TakeReply(c, reply);
}

void* xcb_wait_for_reply64(xcb_connection_t* c, uint64_t request, xcb_generic_error_t** e)
{
    using F = void* (*)(xcb_connection_t*, uint64_t, xcb_generic_error_t**);
    static const F real = RealXcb<F>("xcb_wait_for_reply64");
    void* reply = nullptr;
    {
        const TDisplayWait wait;
        reply = real ? real(c, request, e) : nullptr;
    }
    return TakeReply(c, reply);
}

} // extern "C"

#endif
