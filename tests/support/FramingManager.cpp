/*
 * Plays a small X window manager on its own thread. Run alone holds the connection and the map of
 * frames; the calling side reaches it through atomics: the constructor waits for ready or failed,
 * MoveWindows raises a request count and waits for the done count to catch up, and the destructor
 * sets the stop flag and joins. Each turn of the loop serves move requests first, then at most one
 * X event.
 */
#include "support/FramingManager.h"

#include <X11/Xlib.h>

#include <chrono>
#include <map>
#include <poll.h>
#include <thread>

namespace {

// Errors about windows gone meanwhile (the program ended, or a frame
// destroyed by a test) are no fault of the stand-in. Xlib's handler is the
// process's: this test process makes no other X requests while it runs.
int IgnoreFramingError(Display*, XErrorEvent*)
{
    // Xlib's default handler would end the whole test process instead.
    return 0;
}

// How long a call waits for the manager's thread: a moment, bounded only
// against a server that never answers.
constexpr int kFramingWaitSteps = 2400; // 50 ms each: two minutes

constexpr int kFramedSize = 64;
// The frame's edges around the window: a title bar above, a border.
constexpr int kFrameTitle = 20;
constexpr int kFrameBorder = 2;

} // namespace

// The thread is the last member, so the atomics it sets exist before it starts.
FramingManager::FramingManager(const std::string& display, Frames frames)
    : mThread([this, display, frames] { Run(display, frames); })
{
    for (int step = 0; step < kFramingWaitSteps && !mReady.load() && !mFailed.load(); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

FramingManager::~FramingManager()
{
    mStop.store(true);
    mThread.join();
}

// Each call takes its number from the count; a done count at or past that number means its move
// was made.
bool FramingManager::MoveWindows()
{
    const int asked = ++mMovesAsked;
    for (int step = 0; step < kFramingWaitSteps && mMovesDone.load() < asked; ++step) {
        if (mFailed.load() || mStop.load())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return mMovesDone.load() >= asked;
}

void FramingManager::Run(std::string name, Frames frames)
{
    Display* display = XOpenDisplay(name.c_str());
    if (!display) {
        mFailed.store(true);
        return;
    }
    const XErrorHandler before = XSetErrorHandler(IgnoreFramingError);
    const Window root = DefaultRootWindow(display);
    const int screen = DefaultScreen(display);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    mReady.store(true);

    // Each frame's window.
    std::map<Window, Window> framed;
    int moves = 0;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (!mStop.load()) {
        if (mMovesAsked.load() > moves) {
            // Read once, so one move answers all requests counted so far. A window starts at x =
            // 2; request 1 puts it at 3, request 2 back at 2, so its place really changes.
            const int asked = mMovesAsked.load();
            for (const auto& [frame, window] : framed)
                XMoveWindow(display, window, kFrameBorder + (asked % 2), kFrameTitle);
            // Must come before the done count, which tells the caller that the server has handled
            // the moves.
            XSync(display, False);
            moves = asked;
            mMovesDone.store(asked);
        }
        if (XPending(display) == 0) {
            connection.revents = 0;
            // The 20 ms limit lets the loop notice a stop or a move request while no events
            // arrive.
            if (::poll(&connection, 1, 20) > 0 && (connection.revents & (POLLHUP | POLLERR)) != 0)
                break;
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest) {
            const Window window = event.xmaprequest.window;
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(display, window, &attributes) || attributes.width < kFramedSize ||
                attributes.height < kFramedSize) {
                XMapWindow(display, window);
            } else {
                // A 100 x 80 window gets a 104 x 102 frame.
                const Window frame = XCreateSimpleWindow(
                    display, root, attributes.x, attributes.y, static_cast<unsigned>(attributes.width + 2 * kFrameBorder),
                    static_cast<unsigned>(attributes.height + kFrameTitle + kFrameBorder), 0, BlackPixel(display, screen),
                    WhitePixel(display, screen));
                // The window's end is the frame's.
                XSelectInput(display, frame, SubstructureNotifyMask);
                XReparentWindow(display, window, frame, kFrameBorder, kFrameTitle);
                if (frames == Frames::Shown)
                    XMapWindow(display, frame);
                XMapWindow(display, window);
                framed[frame] = window;
                ++mFramed;
            }
        } else if (event.type == DestroyNotify && framed.count(event.xdestroywindow.event) != 0 &&
                   framed[event.xdestroywindow.event] == event.xdestroywindow.window) {
            // If the frame was destroyed first, this request fails and the error handler swallows
            // it.
            XDestroyWindow(display, event.xdestroywindow.event);
            framed.erase(event.xdestroywindow.event);
        } else if (event.type == DestroyNotify) {
            framed.erase(event.xdestroywindow.window);
        } else if (event.type == ConfigureRequest) {
            // Granted as asked; the value mask says which of the copied fields count.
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
    // Set after an ordinary stop too, so that a waiting MoveWindows gives up.
    mFailed.store(true);
}
