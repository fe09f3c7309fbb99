// Ends the X display from inside one of the GL driver's requests: the
// window's size read (XGetGeometry), the image put that shows a frame
// (XPutImage, XShmPutImage), or its software screen's query of the
// shared-memory extension, made on libxcb directly (xcb_query_extension
// "MIT-SHM"), as the environment says. Preloaded into the
// built program (LD_PRELOAD), or linked into a test program ahead of Xlib,
// so the driver's calls come here first; SDL reaches Xlib through handles
// of its own and never does. Dormant unless RZ_CUT_CALL is set.
//   RZ_CUT_CALL        XGetGeometry, XPutImage (either image put),
//                      xcb_query_extension (of "MIT-SHM" only), or
//                      WindowRequest: the program's first window of at least
//                      64 x 64 pixels is destroyed by another client just
//                      before a request of the program about it reaches the
//                      server (counted from its making; any library's), or
//                      TranslateCoords: a window of another client's (a
//                      window manager's frame, not a root) that the program
//                      translates coordinates from is destroyed by another
//                      client just before that request reaches the server
//   RZ_CUT_ARM         a file: the calls are counted once it exists (unset:
//                      from the start)
//   RZ_CUT_AT          which call, counted from 1 once armed (default 1)
//   RZ_CUT_SERVER_PID  the X server is killed (SIGTERM); unset: the server
//                      is asked, from a second connection, to close the
//                      connection that owns the drawable (XKillClient)
//   RZ_CUT_WINDOW      set: the drawable (the game window) is destroyed from
//                      a second connection instead, and the display lives on
//                      (not for xcb_query_extension, which names none)
//   RZ_CUT_DONE        a file that gets the call's name once the cut is made,
//                      and a line "returned" after it if Xlib ever returns
//                      that request to the driver
// The call waits until the connection has hung up (or the window is gone),
// then goes on into Xlib, which meets the closed connection (or the window's
// absence) inside the driver's request.
// A program that lets Xlib return from a lost connection hands the driver a
// failed request, whose replies the driver takes as they are.
#include "support/displaycut/DisplayCut.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<int> gCounted{0};
std::atomic<bool> gCut{false};

// How long the connection may take to hang up: only a fault gets there.
constexpr int kHangUpWaitSteps = 1200; // 50 ms each: a minute

bool Wanted(const char* kind)
{
    const char* call = std::getenv("RZ_CUT_CALL");
    if (!call || std::strcmp(call, kind) != 0 || gCut.load())
        return false;
    const char* arm = std::getenv("RZ_CUT_ARM");
    if (arm && *arm && ::access(arm, F_OK) != 0)
        return false;
    const char* at = std::getenv("RZ_CUT_AT");
    const int which = at && *at ? std::atoi(at) : 1;
    return ++gCounted >= which && !gCut.exchange(true);
}

void WaitForHangUp(int fd)
{
    pollfd connection{fd, 0, 0};
    for (int step = 0; step < kHangUpWaitSteps; ++step) {
        connection.revents = 0;
        if (::poll(&connection, 1, 50) > 0 && (connection.revents & (POLLHUP | POLLERR)) != 0)
            return;
    }
}

void Tell(const char* line, const char* mode)
{
    const char* done = std::getenv("RZ_CUT_DONE");
    if (!done || !*done)
        return;
    if (FILE* out = std::fopen(done, mode)) {
        std::fprintf(out, "%s\n", line);
        std::fclose(out);
    }
}

// The display ends now, while the driver's request is under way.
void Cut(Display* display, Drawable drawable, const char* name)
{
    const char* pid = std::getenv("RZ_CUT_SERVER_PID");
    const char* window = std::getenv("RZ_CUT_WINDOW");
    if (window && *window) {
        if (Display* other = XOpenDisplay(DisplayString(display))) {
            XDestroyWindow(other, drawable);
            XSync(other, False);
            XCloseDisplay(other);
        }
        Tell(name, "w");
        return;
    }
    if (pid && *pid) {
        ::kill(static_cast<pid_t>(std::atol(pid)), SIGTERM);
    } else if (Display* other = XOpenDisplay(DisplayString(display))) {
        XKillClient(other, drawable);
        XSync(other, False);
        XCloseDisplay(other);
    }
    WaitForHangUp(ConnectionNumber(display));
    Tell(name, "w");
}

// The display ends now, while the driver asks libxcb directly: the server
// is killed, or asked to close the connection (any resource id of the
// client names it).
void CutConnection(xcb_connection_t* connection, const char* name)
{
    const char* pid = std::getenv("RZ_CUT_SERVER_PID");
    if (pid && *pid) {
        ::kill(static_cast<pid_t>(std::atol(pid)), SIGTERM);
    } else if (Display* other = XOpenDisplay(std::getenv("DISPLAY"))) {
        XKillClient(other, xcb_get_setup(connection)->resource_id_base);
        XSync(other, False);
        XCloseDisplay(other);
    }
    WaitForHangUp(xcb_get_file_descriptor(connection));
    Tell(name, "w");
}

// The sequence number of the query the cut was made in (0: none).
std::atomic<unsigned int> gCutQuery{0};

// The program's first top-level window meant to be shown (at least 64 x 64
// pixels; SDL's helper windows are smaller), from its CreateWindow request.
std::atomic<uint32_t> gWatchedWindow{0};
constexpr uint16_t kShownSize = 64;
// Requests handed over at once beyond this are not looked into.
constexpr size_t kMaxLookedBytes = size_t{16} << 20;
// How long the cut waits for the server to have made the window.
constexpr int kWindowMadeSteps = 12000; // 5 ms each: a minute

template <typename T>
T Field(const std::vector<uint8_t>& bytes, size_t at)
{
    T value{};
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

bool ServerHasWindow(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    bool found = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        found = std::find(children, children + count, window) != children + count;
        if (children)
            XFree(children);
    }
    return found;
}

// The window destroyed by another client, once the server has made it (the
// program's requests up to here are on their way; `made`: a window the
// program only names, made long since, not always a top-level one): asks
// nothing that could fail, so no error reaches the program's handler.
void DestroyFromOutside(Window window, const char* name, bool made)
{
    if (Display* other = XOpenDisplay(std::getenv("DISPLAY"))) {
        for (int step = 0; !made && step < kWindowMadeSteps && !ServerHasWindow(other, window); ++step)
            ::usleep(5000);
        XDestroyWindow(other, window);
        XSync(other, False);
        XCloseDisplay(other);
    }
    Tell(name, "w");
}

// The request met the closed connection and came back to the driver.
template <typename R>
R Returned(bool cut, R result)
{
    if (cut)
        Tell("returned", "a");
    return result;
}

template <typename F>
F Real(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Whether the window is one of the connection's own or a root window.
bool OwnOrRoot(xcb_connection_t* c, uint32_t window)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    if ((window & ~setup->resource_id_mask) == setup->resource_id_base)
        return true;
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup); screen.rem > 0; xcb_screen_next(&screen)) {
        if (screen.data->root == window)
            return true;
    }
    return false;
}

// The request that is cut at, at `at` in the batch: with "WindowRequest"
// the RZ_CUT_AT-th about the program's first window, with "TranslateCoords"
// the RZ_CUT_AT-th translation of coordinates from another client's window.
// Returns the window to destroy, or 0.
uint32_t CutWindowAt(xcb_connection_t* c, bool translate, const std::vector<uint8_t>& bytes, size_t at,
                     size_t header, size_t length)
{
    const uint8_t major = bytes[at];
    if (translate) {
        // TranslateCoordinates: its source window, its destination, a point.
        constexpr uint8_t kTranslateCoords = 40;
        if (major != kTranslateCoords || header != 4 || length != 16)
            return 0;
        const uint32_t source = Field<uint32_t>(bytes, at + 4);
        return !OwnOrRoot(c, source) && Wanted("TranslateCoords") ? source : 0;
    }
    if (major == 1 && header == 4 && length >= 32 && gWatchedWindow.load() == 0) {
        // CreateWindow: the window, its parent, place and size.
        if (Field<uint16_t>(bytes, at + 16) >= kShownSize && Field<uint16_t>(bytes, at + 18) >= kShownSize)
            gWatchedWindow.store(Field<uint32_t>(bytes, at + 4));
        return 0;
    }
    if (gWatchedWindow.load() != 0 && length >= header + 4 &&
        Field<uint32_t>(bytes, at + header) == gWatchedWindow.load() && Wanted("WindowRequest"))
        return gWatchedWindow.load();
    return 0;
}

} // namespace

bool DisplayCutMade()
{
    return gCut.load();
}

extern "C" {

Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y, unsigned int* width,
                    unsigned int* height, unsigned int* border, unsigned int* depth)
{
    using F = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned int*, unsigned int*, unsigned int*,
                         unsigned int*);
    static const F real = Real<F>("XGetGeometry");
    const bool cut = Wanted("XGetGeometry");
    if (cut)
        Cut(display, drawable, "XGetGeometry");
    return Returned(cut, real(display, drawable, root, x, y, width, height, border, depth));
}

int XPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int srcX, int srcY, int x, int y,
              unsigned int width, unsigned int height)
{
    using F = int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int);
    static const F real = Real<F>("XPutImage");
    const bool cut = Wanted("XPutImage");
    if (cut)
        Cut(display, drawable, "XPutImage");
    const int result = real(display, drawable, gc, image, srcX, srcY, x, y, width, height);
    // A small image may only wait in Xlib's buffer: sent here (see below).
    if (cut)
        XFlush(display);
    return Returned(cut, result);
}

Bool XShmPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int srcX, int srcY, int x, int y,
                  unsigned int width, unsigned int height, Bool sendEvent)
{
    using F = Bool (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int, Bool);
    static const F real = Real<F>("XShmPutImage");
    const bool cut = Wanted("XPutImage");
    if (cut)
        Cut(display, drawable, "XShmPutImage");
    const Bool result = real(display, drawable, gc, image, srcX, srcY, x, y, width, height, sendEvent);
    // The request only waits in Xlib's buffer (the driver's XSync right
    // after sends it): sent here, as Xlib sends a put too big for it, the
    // closed connection is met inside the put.
    if (cut)
        XFlush(display);
    return Returned(cut, result);
}

xcb_query_extension_cookie_t xcb_query_extension(xcb_connection_t* c, uint16_t nameLength, const char* name)
{
    using F = xcb_query_extension_cookie_t (*)(xcb_connection_t*, uint16_t, const char*);
    static const F real = Real<F>("xcb_query_extension");
    // The GL driver's software screen asks for the shared-memory extension.
    const bool shm = name && nameLength == 7 && std::memcmp(name, "MIT-SHM", 7) == 0;
    const bool cut = shm && Wanted("xcb_query_extension");
    if (cut)
        CutConnection(c, "xcb_query_extension");
    const xcb_query_extension_cookie_t cookie = real(c, nameLength, name);
    if (cut)
        gCutQuery.store(cookie.sequence);
    return cookie;
}

xcb_query_extension_reply_t* xcb_query_extension_reply(xcb_connection_t* c, xcb_query_extension_cookie_t cookie,
                                                       xcb_generic_error_t** e)
{
    using F = xcb_query_extension_reply_t* (*)(xcb_connection_t*, xcb_query_extension_cookie_t,
                                               xcb_generic_error_t**);
    static const F real = Real<F>("xcb_query_extension_reply");
    const unsigned int cutQuery = gCutQuery.load();
    return Returned(cutQuery != 0 && cookie.sequence == cutQuery, real(c, cookie, e));
}

// Xlib hands each batch of requests to libxcb here. With the cut
// "WindowRequest": the program's window is destroyed by another client just
// before the RZ_CUT_AT-th request about it (after its CreateWindow) reaches
// the server; the requests before it are sent first.
int xcb_writev(xcb_connection_t* c, struct iovec* vector, int count, uint64_t requests)
{
    using F = int (*)(xcb_connection_t*, struct iovec*, int, uint64_t);
    static const F real = Real<F>("xcb_writev");
    const char* call = std::getenv("RZ_CUT_CALL");
    const bool translate = call && std::strcmp(call, "TranslateCoords") == 0;
    if (!call || (!translate && std::strcmp(call, "WindowRequest") != 0) || gCut.load() || count < 0)
        return real(c, vector, count, requests);
    size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += vector[i].iov_len;
    if (total > kMaxLookedBytes)
        return real(c, vector, count, requests);
    std::vector<uint8_t> bytes;
    bytes.reserve(total);
    for (int i = 0; i < count; ++i) {
        const uint8_t* base = static_cast<const uint8_t*>(vector[i].iov_base);
        bytes.insert(bytes.end(), base, base + vector[i].iov_len);
    }
    size_t at = 0;
    uint64_t before = 0;
    while (at + 4 <= total) {
        // A request: its major code, a byte, its length in words (0: the
        // length follows, as a big request).
        size_t header = 4;
        size_t length = size_t{Field<uint16_t>(bytes, at + 2)} * 4;
        if (length == 0 && at + 8 <= total) {
            length = size_t{Field<uint32_t>(bytes, at + 4)} * 4;
            header = 8;
        }
        if (length < header || at + length > total)
            break;
        if (const uint32_t window = CutWindowAt(c, translate, bytes, at, header, length)) {
            iovec first{bytes.data(), at};
            const int sent = at > 0 ? real(c, &first, 1, before) : 1;
            DestroyFromOutside(window, call, translate);
            iovec rest{bytes.data() + at, total - at};
            const int rested = real(c, &rest, 1, requests - before);
            return std::min(sent, rested);
        }
        at += length;
        ++before;
    }
    return real(c, vector, count, requests);
}

} // extern "C"
