#include "engine/display/WindowLoss.h"

#include "engine/display/DisplayLoss.h"
#include "engine/files/Log.h"
#include "engine/display/OwnWindows.h"
#include "engine/display/XErrorKind.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstring>
#include <string>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <poll.h>
#endif

namespace {

std::atomic<bool> gLost{false};
// How the loss was learnt: 0 not lost, -1 the server's word, otherwise the
// failed request's major code times 256 plus the error code.
std::atomic<int> gHow{0};

void NoteLost(int how)
{
    int none = 0;
    gHow.compare_exchange_strong(none, how);
    gLost.store(true);
}

#if defined(SDL_VIDEO_DRIVER_X11)

// The watched window; written on the main thread while no X request on the
// display can fail, read by the handlers (the window on any thread). SDL talks to the server on a
// second connection of its own too (to wake its event wait from other
// threads); an error there about the window is known by the server's name.
Display* gDisplay = nullptr;
std::atomic<Window> gWindow{0};
char gServer[256] = {};
bool gFilterSet = false;
// The errors passed over so far (PassOver).
std::atomic<unsigned> gPassedOver{0};
// The window is being made, from SDL's making of it to its showing: SDL
// makes the X window anew for a renderer that needs other window flags, so
// while the renderer is made the window's number is not known. A window of
// the game's own gone in that time ends the start.
std::atomic<bool> gMaking{false};
// The windows of the game's own the server said were destroyed while the
// window was made (the first one SDL destroys itself when it makes the
// window anew for the renderer): the last few, by number.
constexpr int kDestroyedKept = 8;
std::atomic<unsigned long> gDestroyed[kDestroyedKept] = {};
std::atomic<unsigned> gDestroyedCount{0};
// The first error code of the GL extension on the window's server (0: none).
// The GL driver's requests about the window (its buffer swap) fail with the
// extension's own codes once the window is gone.
std::atomic<int> gGlxErrorBase{0};
SDL_EventFilter gPreviousFilter = nullptr;
void* gPreviousFilterData = nullptr;

bool SameServer(Display* display)
{
    if (display == gDisplay)
        return true;
    const char* name = DisplayString(display);
    return name && std::strncmp(name, gServer, sizeof(gServer)) == 0;
}

// The GL extension's error codes for a drawable or window it no longer
// finds (GLXBadDrawable, GLXBadCurrentWindow, GLXBadWindow).
constexpr int kGlxBadDrawable = 2;
constexpr int kGlxBadCurrentWindow = 5;
constexpr int kGlxBadWindow = 12;

bool IsGlxGoneError(int code)
{
    const int glx = gGlxErrorBase.load();
    return glx > 0 && (code == glx + kGlxBadDrawable || code == glx + kGlxBadCurrentWindow || code == glx + kGlxBadWindow);
}

bool IsGoneError(int code)
{
    return code == BadWindow || code == BadDrawable || IsGlxGoneError(code);
}

// Whether the error is about the watched window. The GL library makes some
// of its extension's errors itself, without a word to the server, naming no
// resource (a buffer swap that failed): the game has no other window.
bool AboutTheWindow(const XErrorEvent* error)
{
    return error->resourceid == gWindow || (error->resourceid == 0 && IsGlxGoneError(error->error_code));
}

// While the window is made: an error of a window gone, about a window of
// the game's own (the GL driver's drawables are too), or one of the GL
// driver's errors that name none. A window of another program's gone (a
// window manager's frame) is not the game's: when the game's window went
// with it, the server's word that it was destroyed ends the start.
bool GoneWhileMade(Display* display, const XErrorEvent* error)
{
    if (!gMaking.load() || !IsGoneError(error->error_code))
        return false;
    return OwnResource(display, error->resourceid) || (error->resourceid == 0 && IsGlxGoneError(error->error_code));
}

// An error of a request waiting for a reply, before any handler sees it
// (engine/display/OwnWindows.h): while the window is made, a window gone ends the
// start here, before SDL or the GL driver go on with the reply they never
// got (under a handler of SDL's own, which takes every error: SDL reads the
// window's attributes for the GL context, the driver its size).
void OnReplyError(Display* display, int code, unsigned long resource, int request)
{
    XErrorEvent error{};
    error.display = display;
    error.error_code = static_cast<unsigned char>(code);
    error.resourceid = resource;
    error.request_code = static_cast<unsigned char>(request);
    if (GoneWhileMade(display, &error)) {
        NoteLost(request * 256 + code);
        const std::string cause = WindowLossCause();
        EndForWindowGoneInLibrary(cause.c_str());
    }
}

// True when the error comes of the window being gone; notes the loss.
// Runs inside Xlib's error handling, on whichever thread made the request
// that failed, with the display held: it may make no X request of its own
// and call nothing that does.
bool TakeLossError(Display* display, const XErrorEvent* error)
{
    if (GoneWhileMade(display, error)) {
        // The window went while it is made: SDL's requests about it fail,
        // and so do the GL driver's, which goes on with their replies; SDL
        // would wait for it to map.
        NoteLost(error->request_code * 256 + error->error_code);
        const std::string cause = WindowLossCause();
        EndForWindowGoneInLibrary(cause.c_str());
        return true;
    }
    if (gWindow == 0 || !SameServer(display))
        return false;
    const bool aboutWindow = IsGoneError(error->error_code) && AboutTheWindow(error);
    // Whatever fails on the window's connection once the window is gone
    // fails because it is gone.
    if (!aboutWindow && !(display == gDisplay && gLost.load()))
        return false;
    if (aboutWindow) {
        NoteLost(error->request_code * 256 + error->error_code);
        // The GL driver reads the window's size and takes the failed reply
        // as it is: the process must not return there.
        if (error->request_code == X_GetGeometry) {
            const std::string cause = WindowLossCause();
            EndForWindowGoneInLibrary(cause.c_str());
        }
    }
    return true;
}

// Whether the resource is one of the game's: made on the connection, or the
// watched window (SDL's second connection names it too).
bool GamesResource(Display* display, unsigned long resource)
{
    return resource != 0 && (resource == gWindow.load() || OwnResource(display, resource) ||
                             (gDisplay && SameServer(display) && OwnResource(gDisplay, resource)));
}

// Every error that is not the window's loss: noted in the log and passed
// over, never handed on to Xlib's default handler (which prints it and ends
// the process with exit()). A request that waited for a reply returns its
// failure to its caller (SDL's translation of coordinates from a window
// manager's frame then keeps the coordinates it had). A flood of them is
// logged up to a bound.
void PassOver(Display* display, const XErrorEvent* error)
{
    constexpr unsigned kLinesKept = 32;
    const unsigned count = gPassedOver.fetch_add(1);
    if (count > kLinesKept)
        return;
    if (count == kLinesKept) {
        TLog::Instance()->Write("X errors: more are passed over without a line");
        return;
    }
    const XErrorKind kind = SortXError(error->error_code, error->request_code,
                                       GamesResource(display, error->resourceid) || error->resourceid == 0);
    TLog::Instance()->Printf("X error %d in request %d.%d about 0x%lx (%s): passed over", error->error_code,
                             error->request_code, error->minor_code, error->resourceid, XErrorKindText(kind));
}

// The game's handler: over SDL's while the window is watched (SDL's would
// put the desktop's display mode back before it hands the error on), and
// under it from before SDL starts its video. SDL puts the one under back
// before it closes its connections, so an error about the window still on
// its way on one of them (SDL's wake-up of its event wait, sent from
// another thread to the window after it was gone) meets it there.
int OnXError(Display* display, XErrorEvent* error)
{
    if (!TakeLossError(display, error))
        PassOver(display, error);
    return 0;
}

// Sees the window system's own events as SDL takes them in: the server's
// word that the window was destroyed comes this way. They are dropped here,
// nothing else asks for them.
int FilterEvent(void* data, SDL_Event* event)
{
    (void)data;
    if (event->type == SDL_SYSWMEVENT) {
        const SDL_SysWMmsg* msg = event->syswm.msg;
        if (msg && msg->subsystem == SDL_SYSWM_X11 && msg->msg.x11.event.type == DestroyNotify &&
            msg->msg.x11.event.xdestroywindow.window == gWindow)
            NoteLost(-1);
        return 0;
    }
    return gPreviousFilter ? gPreviousFilter(gPreviousFilterData, event) : 1;
}

// Whether anything from the server waits to be looked at: events Xlib has
// queued and no one has taken yet, or bytes on the connection. One look at
// the connection; reading it through Xlib costs several. A hung-up or
// failing connection counts: Xlib's reading then finds out what happened.
bool ServerSaidMore()
{
    if (XEventsQueued(gDisplay, QueuedAlready) > 0)
        return true;
    pollfd connection{ConnectionNumber(gDisplay), POLLIN, 0};
    return ::poll(&connection, 1, 0) != 0;
}

void QueryGlxErrors()
{
    int major = 0;
    int event = 0;
    int error = 0;
    gGlxErrorBase = XQueryExtension(gDisplay, "GLX", &major, &event, &error) ? error : 0;
}

void StopFiltering();

// The window is made (or its making failed, or SDL ends): its errors and
// its destruction are the running watch's again.
void EndMakingWatch()
{
    gMaking.store(false);
    UnhookOwnWindowDestroyed();
    UnhookReplyErrors();
}

void ForgetDestroyed()
{
    for (std::atomic<unsigned long>& window : gDestroyed)
        window.store(0);
    gDestroyedCount.store(0);
}

bool WasDestroyed(unsigned long window)
{
    for (const std::atomic<unsigned long>& destroyed : gDestroyed) {
        if (window != 0 && destroyed.load() == window)
            return true;
    }
    return false;
}

// The server's word that a window of the game's own was destroyed, read
// while the window is made (engine/display/OwnWindows.h): kept; when it is the
// window being shown, the start ends here, on the main thread (SDL may be
// waiting for the window to map).
void OnOwnWindowDestroyed(unsigned long window)
{
    if (!gMaking.load())
        return;
    gDestroyed[gDestroyedCount.fetch_add(1) % kDestroyedKept].store(window);
    if (window == gWindow.load()) {
        NoteLost(-1);
        EndForWindowGoneInLibrary("destroyed");
    }
}

// While the window is made: reads all the server has said so far (its
// word that a window was destroyed, errors about the window), then ends
// the start when the window is one the server said was destroyed.
void EndIfDestroyedWhileMade()
{
    if (!gDisplay || !gMaking.load())
        return;
    XSync(gDisplay, False);
    if (WasDestroyed(gWindow.load())) {
        NoteLost(-1);
        EndForWindowGoneInLibrary("destroyed");
    }
}

// Afresh for the window: its connection, the window's number, the GL
// extension's error codes, and the handler put in after SDL's own (every
// error passes it first). False when the window is not an X window.
bool StartWatch(SDL_Window* window)
{
    gLost.store(false);
    gHow.store(0);
    StopFiltering();
    gDisplay = nullptr;
    gWindow = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display)
        return false;
    gDisplay = info.info.x11.display;
    gWindow = info.info.x11.window;
    QueryGlxErrors();
    XSetErrorHandler(OnXError);
    return true;
}

void StopFiltering()
{
    if (gFilterSet) {
        SDL_SetEventFilter(gPreviousFilter, gPreviousFilterData);
        SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
        gFilterSet = false;
    }
}

#endif

} // namespace

void PrepareWindowLossWatch()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    XSetErrorHandler(OnXError);
#endif
}

void WatchWindowCreation()
{
    gLost.store(false);
    gHow.store(0);
#if defined(SDL_VIDEO_DRIVER_X11)
    UnhookOwnWindowDestroyed();
    UnhookReplyErrors();
    StopFiltering();
    gDisplay = nullptr;
    gWindow = 0;
    ForgetDestroyed();
    gMaking.store(true);
#endif
}

void WatchRendererMaking(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!StartWatch(window))
        return;
    HookOwnWindowDestroyed(gDisplay, OnOwnWindowDestroyed);
    HookReplyErrors(gDisplay, OnReplyError);
    // Destroyed while SDL made it (the server's word may come after SDL's
    // last request about it).
    EndIfDestroyedWhileMade();
    // SDL may destroy it itself to make it anew for the renderer.
    gWindow = 0;
#else
    (void)window;
    gLost.store(false);
    gHow.store(0);
#endif
}

void WatchWindowShowing(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!StartWatch(window))
        return;
    // The window the renderer was made on: gone already, or gone while SDL
    // waits for it to map.
    EndIfDestroyedWhileMade();
#else
    (void)window;
#endif
}

void WatchWindowLoss(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!StartWatch(window)) {
        EndMakingWatch();
        return;
    }
    // Destroyed in the moment SDL saw it mapped: the start ends still.
    EndIfDestroyedWhileMade();
    EndMakingWatch();
    const char* server = DisplayString(gDisplay);
    std::strncpy(gServer, server ? server : "", sizeof(gServer) - 1);
    if (SDL_GetEventFilter(&gPreviousFilter, &gPreviousFilterData) != SDL_TRUE) {
        gPreviousFilter = nullptr;
        gPreviousFilterData = nullptr;
    }
    SDL_SetEventFilter(FilterEvent, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    gFilterSet = true;
#else
    (void)window;
    gLost.store(false);
    gHow.store(0);
#endif
}

bool WindowLost()
{
    return gLost.load();
}

bool WindowLostNow()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    // The look checks each of its requests: a lost connection met here is
    // only noted (engine/display/DisplayLoss.h), and the caller takes it as a quit.
    const TOwnDisplayLook look;
    if (gFilterSet && gDisplay && !gLost.load() && !DisplayLost() && ServerSaidMore()) {
        // Reads what the server has sent without waiting for more, and takes
        // out of the display's queue only its word that the window was
        // destroyed: every other event stays for SDL's next pump. An error
        // about the window read meanwhile goes to the handlers above.
        XEvent destroyed;
        if (XCheckTypedWindowEvent(gDisplay, gWindow.load(), DestroyNotify, &destroyed))
            NoteLost(-1);
    }
#endif
    return gLost.load();
}

std::string WindowLossCause()
{
    const int how = gHow.load();
    if (how == 0)
        return gLost.load() ? "marked lost" : "";
    if (how < 0)
        return "destroyed";
    return "X error " + std::to_string(how % 256) + " in request " + std::to_string(how / 256);
}

bool WindowLostOnServer()
{
    return gLost.load() && gHow.load() != 0;
}

void BeforeWindowDestroyed()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!gDisplay || !gLost.load())
        return;
    XEvent unmapped{};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.display = gDisplay;
    unmapped.xunmap.event = gWindow;
    unmapped.xunmap.window = gWindow;
    XPutBackEvent(gDisplay, &unmapped);
#endif
}

void EndWindowLossWatch()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    EndMakingWatch();
    if (gDisplay && gLost.load())
        XSync(gDisplay, False);
    StopFiltering();
    // The handler stays, and knows the window, until SDL ends and puts back
    // the handler it found: an error about the window still on its way
    // meets this one. The display is SDL's to close.
    gDisplay = nullptr;
#endif
}

void SetWindowLostForTest(bool lost)
{
    gHow.store(0);
    gLost.store(lost);
}

bool WindowSystemLostNow()
{
    // The look first: a display lost is met in it.
    const bool lost = WindowLostNow() || DisplayLost();
    if (lost)
        EndIfDisplayLost();
    return lost;
}

bool WindowSystemGone()
{
    return DisplayConnectionGone() || WindowLostOnServer();
}
