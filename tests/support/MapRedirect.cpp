#include "support/MapRedirect.h"

#include <X11/Xlib.h>

#include <chrono>
#include <map>
#include <poll.h>
#include <thread>

namespace {

// Errors about windows gone meanwhile (the program ended, or the window
// destroyed here) are no fault of the stand-in. Xlib's handler is the
// process's: this test process makes no other X requests while it runs.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

// How long the stand-in waits to see it took the root: a moment, bounded
// only against a server that never answers.
constexpr int kReadySteps = 2400; // 50 ms each: two minutes

// A program's window that is meant to be shown is at least this wide and
// high; helper windows are smaller.
constexpr int kShownSize = 64;

} // namespace

MapRedirect::MapRedirect(const std::string& display, When when, int nth)
    : mThread([this, display, when, nth] { Run(display, when, nth); })
{
    for (int step = 0; step < kReadySteps && !mReady.load() && !mFailed.load(); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

MapRedirect::~MapRedirect()
{
    mStop.store(true);
    mThread.join();
}

void MapRedirect::Run(std::string name, When when, int nth)
{
    Display* display = XOpenDisplay(name.c_str());
    if (!display) {
        mFailed.store(true);
        return;
    }
    const XErrorHandler before = XSetErrorHandler(IgnoreError);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    mReady.store(true);

    // The top-level windows made, by number, counted from 1.
    std::map<Window, int> made;
    int count = 0;
    bool done = false;
    const auto destroy = [&](Window window) {
        XDestroyWindow(display, window);
        XSync(display, False);
        done = true;
        ++mDestroyed;
    };
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (!mStop.load()) {
        if (XPending(display) == 0) {
            connection.revents = 0;
            if (::poll(&connection, 1, 20) > 0 && (connection.revents & (POLLHUP | POLLERR)) != 0)
                break;
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        // Small helper windows, never shown (SDL's for loading GL, 32 x 32),
        // aside.
        if (event.type == CreateNotify && event.xcreatewindow.parent == root &&
            !event.xcreatewindow.override_redirect && event.xcreatewindow.width >= kShownSize &&
            event.xcreatewindow.height >= kShownSize) {
            made[event.xcreatewindow.window] = ++count;
            if (!done && when == When::Made && count == nth)
                destroy(event.xcreatewindow.window);
        } else if (event.type == MapRequest) {
            const Window window = event.xmaprequest.window;
            const auto found = made.find(window);
            const int number = found == made.end() ? 0 : found->second;
            if (!done && when == When::MapAsked && (nth == 0 || number == nth))
                destroy(window);
            else
                XMapWindow(display, window);
        } else if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& asked = event.xconfigurerequest;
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
        XFlush(display);
    }
    XCloseDisplay(display);
    XSetErrorHandler(before);
}
