/*
 * Acts as a window manager from a thread of its own: Run takes over the requests of the root's
 * children and answers them one by one until told to stop. The constructor starts that thread and
 * waits for it to be ready or to fail; the destructor stops and joins it. Keep hands over a new
 * area under mAreaLock and raises mAreasAsked, and Run reports back through mAreasDone once the
 * windows are moved. X calls are made only on the thread, while the other side sees just the
 * atomics and the locked area.
 */
#include "support/KeepingManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <poll.h>
#include <set>

namespace {

// Errors about windows gone meanwhile (the program ended) are no fault of
// the stand-in. Xlib's handler is the process's: this test process makes no
// other X requests that could fail while it runs.
int IgnoreKeepingError(Display*, XErrorEvent*)
{
    return 0;
}

// How long a call waits for the manager's thread: a moment, bounded only
// against a server that never answers.
constexpr int kKeepingWaitSteps = 2400; // 50 ms each: two minutes

constexpr int kKeptSize = 64;

void SayMaximised(Display* display, Window window)
{
    // A property of format 32 is passed as an array of longs, which is what Atom is, so the array
    // goes in unconverted. Replacing drops any other state the window had set.
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom atoms[2] = {XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                           XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms), 2);
}

// ICCCM: a request the manager does not grant is answered with a made-up
// ConfigureNotify that tells the window where it is.
void TellWhereItIs(Display* display, Window window, const KeepingManager::Area& area)
{
    XEvent notify{};
    notify.xconfigure.type = ConfigureNotify;
    notify.xconfigure.display = display;
    notify.xconfigure.event = window;
    notify.xconfigure.window = window;
    notify.xconfigure.x = area.x;
    notify.xconfigure.y = area.y;
    notify.xconfigure.width = area.width;
    notify.xconfigure.height = area.height;
    notify.xconfigure.border_width = 0;
    notify.xconfigure.above = None;
    notify.xconfigure.override_redirect = False;
    XSendEvent(display, window, False, StructureNotifyMask, &notify);
}

} // namespace

KeepingManager::KeepingManager(const std::string& display, Area workArea)
    : mArea(workArea), mThread([this, display] { Run(display); })
{
    for (int step = 0; step < kKeepingWaitSteps && !mReady.load() && !mFailed.load(); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

KeepingManager::~KeepingManager()
{
    mStop.store(true);
    mThread.join();
}

bool KeepingManager::Keep(Area area)
{
    // The area and its number change under one lock, so a thread that sees the number also finds
    // this area or a newer one.
    int asked = 0;
    {
        const std::lock_guard<std::mutex> lock(mAreaLock);
        mArea = area;
        asked = ++mAreasAsked;
    }
    for (int step = 0; step < kKeepingWaitSteps && mAreasDone.load() < asked; ++step) {
        if (mFailed.load() || mStop.load())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Compares with >= because one pass of the thread can answer several calls at once, with the
    // newest area.
    return mAreasDone.load() >= asked;
}

void KeepingManager::Run(std::string name)
{
    Display* display = XOpenDisplay(name.c_str());
    if (!display) {
        mFailed.store(true);
        return;
    }
    const XErrorHandler before = XSetErrorHandler(IgnoreKeepingError);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    // Makes the server handle the selection before mReady is set, so the constructor doesn't
    // return while the request is still in the buffer.
    XSync(display, False);
    mReady.store(true);

    std::set<Window> kept;
    int areas = 0;
    const auto area = [this] {
        const std::lock_guard<std::mutex> lock(mAreaLock);
        return mArea;
    };
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (!mStop.load()) {
        if (mAreasAsked.load() > areas) {
            // The number is read before the area. If Keep comes in between, the newer area is used
            // under the older number, and the next round merely places the windows again; read the
            // other way round, an old area could be reported as done.
            const int asked = mAreasAsked.load();
            const Area now = area();
            for (Window window : kept)
                XMoveResizeWindow(display, window, now.x, now.y, static_cast<unsigned>(now.width),
                                  static_cast<unsigned>(now.height));
            // mAreasDone may rise only after the server has carried out the moves, as Keep
            // promises its caller.
            XSync(display, False);
            areas = asked;
            mAreasDone.store(asked);
        }
        // Xlib may already hold events it has read from the socket, so its queue is checked before
        // poll. The 20 ms limit lets the loop notice mStop and new areas when no events come.
        if (XPending(display) == 0) {
            connection.revents = 0;
            if (::poll(&connection, 1, 20) > 0 && (connection.revents & (POLLHUP | POLLERR)) != 0)
                break;
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest) {
            const Window window = event.xmaprequest.window;
            XWindowAttributes attributes{};
            // A window that is already gone fails here and isn't kept. Both sides must reach 64:
            // one of 200 x 40 is only mapped.
            if (XGetWindowAttributes(display, window, &attributes) && attributes.width >= kKeptSize &&
                attributes.height >= kKeptSize) {
                const Area now = area();
                // Placed and marked before it is mapped, so that it first appears at its kept
                // size. The manager's own requests aren't redirected back to it.
                XMoveResizeWindow(display, window, now.x, now.y, static_cast<unsigned>(now.width),
                                  static_cast<unsigned>(now.height));
                SayMaximised(display, window);
                kept.insert(window);
                // Counts upwards only: a destroyed window leaves the set but not this number.
                ++mKept;
            }
            XMapWindow(display, window);
        } else if (event.type == DestroyNotify) {
            // Later areas must not be applied to an id that no longer names this window.
            kept.erase(event.xdestroywindow.window);
        } else if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& asked = event.xconfigurerequest;
            if (kept.count(asked.window) != 0) {
                TellWhereItIs(display, asked.window, area());
            } else {
                // Other windows get what they asked for; value_mask tells the server which of
                // these fields were really in the request.
                XWindowChanges changes{};
                changes.x = asked.x;
                changes.y = asked.y;
                changes.width = asked.width;
                changes.height = asked.height;
                changes.border_width = asked.border_width;
                changes.sibling = asked.above;
                changes.stack_mode = asked.detail;
                XConfigureWindow(display, asked.window, static_cast<unsigned>(asked.value_mask), &changes);
            }
        }
        XFlush(display);
    }
    // Closing still syncs with the server and can bring in late errors, so the old handler returns
    // only afterwards.
    XCloseDisplay(display);
    XSetErrorHandler(before);
    // Also set after a normal end, so that a Keep still waiting gives up instead of using all its
    // steps.
    mFailed.store(true);
}
