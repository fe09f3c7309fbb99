#include "engine/DisplayLoss.h"

#include "engine/WindowLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstring>
#include <string>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace {

std::atomic<bool> gLost{false};
// Lost for real, by Xlib's word (not a mark of the tests).
std::atomic<bool> gGone{false};
// The server's name, written on the main thread before the watch starts.
char gServer[256] = {};

#if defined(SDL_VIDEO_DRIVER_X11)

// The connection of the game window (SDL's main one). SDL opens a second one
// to the same server to wake its event wait from other threads; it is used
// only when another thread puts an event in SDL's queue while the main
// thread waits, which no thread of the game does, and closed by SDL_Quit,
// which is not called once the server is gone: it never meets the loss.
std::atomic<Display*> gDisplay{nullptr};
// The handler put in before (Xlib's own, which reports and ends the
// process): connections the program knows nothing of go on meeting it.
XIOErrorHandler gBefore = nullptr;

// Xlib calls it on the thread whose request met the closed connection,
// having marked the connection dead; it may make no X request. When it and
// the connection's exit handler return, that request returns as failed and
// every later call on the connection returns at once. Xlib leaves the
// connection locked for that thread: SDL's main connection is only ever
// used by the main thread, so nothing waits on it.
int OnIOError(Display* display)
{
    if (display != nullptr && display == gDisplay.load()) {
        gGone.store(true);
        gLost.store(true);
        return 0;
    }
    return gBefore ? gBefore(display) : 0;
}

// Instead of Xlib's own exit handler, which calls exit(). Xlib reads a
// connection's exit handler before it calls the handler above, so it has to
// be set beforehand, on the connection itself.
void ReturnFromIOError(Display* display, void* data)
{
    (void)display;
    (void)data;
}

#endif

} // namespace

void PrepareDisplayLossWatch()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    const XIOErrorHandler previous = XSetIOErrorHandler(OnIOError);
    if (previous != OnIOError)
        gBefore = previous;
#endif
}

void WatchDisplayLoss(SDL_Window* window)
{
    gLost.store(false);
    gGone.store(false);
    gServer[0] = '\0';
#if defined(SDL_VIDEO_DRIVER_X11)
    gDisplay.store(nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display)
        return;
    Display* display = info.info.x11.display;
    const char* server = DisplayString(display);
    std::strncpy(gServer, server ? server : "", sizeof(gServer) - 1);
    XSetIOErrorExitHandler(display, ReturnFromIOError, nullptr);
    gDisplay.store(display);
#else
    (void)window;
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

bool WindowSystemGone()
{
    return gGone.load() || WindowLostOnServer();
}

void SetDisplayLostForTest(bool lost)
{
    gGone.store(false);
    gLost.store(lost);
}
