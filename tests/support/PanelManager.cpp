/*
 * Runs a small window manager on a thread and an X connection of its own, with title bars, borders
 * and a panel along the bottom of the screen. Run claims the root window's redirect, has Desk
 * announce itself, then passes X events one by one to Desk::Handle until it is told to stop or the
 * server goes away. Desk keeps a record for each framed window; requests change that record first,
 * and Show then carries it to the server and the program. Desk lives on the manager's thread
 * alone, and the other thread meets it only through the ready, failed and stop flags and the count
 * of framed windows. The constructor returns once the manager is ready, has failed, or the wait
 * has run out.
 */
#include "support/PanelManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <map>
#include <poll.h>
#include <vector>

namespace {

// Errors about windows gone meanwhile (the program ended) are no fault of
// the stand-in. Xlib's handler is the process's: this test process makes no
// other X requests that could fail while it runs.
int IgnorePanelError(Display*, XErrorEvent*)
{
    // Xlib ignores the value; what matters is that the handler returns, since the default one ends
    // the process.
    return 0;
}

// How long the start waits for the manager's thread: a moment, bounded only
// against a server that never answers.
constexpr int kPanelWaitSteps = 2400; // 50 ms each: two minutes

// A window with either side below this many pixels is mapped without a frame and gets no record.
constexpr int kFramedSize = 64;
constexpr int kTitle = PanelManager::kTitle;
constexpr int kBorder = PanelManager::kBorder;

// A window's drawable area on the screen.
struct Box
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The record of one framed window. The area leaves the frame out and is in screen coordinates;
// Show works out the frame's place from it, so the frame's own is not stored.
struct Managed
{
    Window frame = 0;
    Box area;
    bool fullscreen = false;
    bool maximised = false;
    // Where it goes back to when it leaves either state.
    Box beforeFullscreen;
    Box beforeMaximised;
};

// What a request's place means (ICCCM's window gravity): the window's own
// place for static gravity, otherwise the place of the point of its frame
// that the gravity names. The window's place along one side: `start` of the
// side asked for, `length` of the window, `before` and `after` the frame's
// edges on that side; `column` 0, 1, 2 for the start, middle and end.
int PlaceAlong(int start, int before, int after, int column)
{
    // The window's length cancels out, so it is not needed. With 100 asked for and frame edges of,
    // say, 20 before and 4 after, the window starts at 120, 108 or 96: the frame's start, middle
    // or end then falls where that of the bare window would have been.
    switch (column) {
    case 0:
        return start + before;
    case 1:
        return start + (before - after) / 2;
    default:
        return start - after;
    }
}

void PlaceByGravity(int gravity, int x, int y, Box& area)
{
    if (gravity == StaticGravity) {
        area.x = x;
        area.y = y;
        return;
    }
    // The gravities 1-9 from the top left, row by row.
    const int index = (gravity >= NorthWestGravity && gravity <= SouthEastGravity) ? gravity - 1 : 0;
    // East is gravity 6, so index 5: column 2 and row 1, the right edge and the middle of the
    // height. A value outside 1 to 10 is read as north-west.
    area.x = PlaceAlong(x, kBorder, kBorder, index % 3);
    area.y = PlaceAlong(y, kTitle, kBorder, index / 3);
}

// The manager's state and its answers to X events. It relies on Run having selected the root's
// redirect, without which no map or configure requests arrive.
class Desk
{
public:
    explicit Desk(Display* display)
        : mDisplay(display), mRoot(DefaultRootWindow(display)), mWidth(DisplayWidth(display, DefaultScreen(display))),
          mHeight(DisplayHeight(display, DefaultScreen(display)))
    {
    }

    // Says on the root window that a manager runs and what it supports, and
    // shows its panel.
    void Announce()
    {
        // Never mapped: it serves as proof that a manager is alive. Programs read its id from the
        // root and then check that the window names itself, so a property left behind by an ended
        // manager does not mislead them.
        mCheck = XCreateSimpleWindow(mDisplay, mRoot, -10, -10, 1, 1, 0, 0, 0);
        SetWindows(mRoot, "_NET_SUPPORTING_WM_CHECK", {mCheck});
        SetWindows(mCheck, "_NET_SUPPORTING_WM_CHECK", {mCheck});
        const std::string name = "panel stand-in";
        XChangeProperty(mDisplay, mCheck, Intern("_NET_WM_NAME"), Intern("UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));
        std::vector<Atom> supported;
        for (const char* atom : {"_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_STATE",
                                 "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_MAXIMIZED_VERT",
                                 "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_FRAME_EXTENTS", "_NET_WORKAREA",
                                 "_NET_MOVERESIZE_WINDOW", "_NET_NUMBER_OF_DESKTOPS", "_NET_CURRENT_DESKTOP"})
            supported.push_back(Intern(atom));
        XChangeProperty(mDisplay, mRoot, Intern("_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(supported.data()), static_cast<int>(supported.size()));
        // Programs that place themselves by the work area see the screen without the panel's
        // strip.
        const Box work = WorkArea();
        SetCardinals(mRoot, "_NET_WORKAREA",
                     {static_cast<unsigned long>(work.x), static_cast<unsigned long>(work.y),
                      static_cast<unsigned long>(work.width), static_cast<unsigned long>(work.height)});
        SetCardinals(mRoot, "_NET_NUMBER_OF_DESKTOPS", {1});
        SetCardinals(mRoot, "_NET_CURRENT_DESKTOP", {0});

        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = WhitePixel(mDisplay, DefaultScreen(mDisplay));
        // The panel covers exactly the strip that WorkArea leaves out.
        mPanel = XCreateWindow(mDisplay, mRoot, 0, mHeight - PanelManager::kPanelHeight,
                               static_cast<unsigned>(mWidth), PanelManager::kPanelHeight, 0, CopyFromParent,
                               InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(mDisplay, mPanel);
    }

    // Takes a window's word back from the root.
    void Withdraw()
    {
        // Properties on the root outlive the connection that set them, unlike the check window,
        // the panel and the frames, which the server destroys when it closes.
        for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_WORKAREA",
                                 "_NET_NUMBER_OF_DESKTOPS", "_NET_CURRENT_DESKTOP"})
            XDeleteProperty(mDisplay, mRoot, Intern(name));
        XSync(mDisplay, False);
    }

    // True for a window newly framed.
    bool Handle(const XEvent& event)
    {
        switch (event.type) {
        case MapRequest:
            // Only a first framing returns true, so Run's count does not grow when a framed window
            // is hidden and mapped again.
            return Map(event.xmaprequest.window);
        case ConfigureRequest:
            Configure(event.xconfigurerequest);
            break;
        case ClientMessage:
            Message(event.xclient);
            break;
        case UnmapNotify:
            // A framed window's unmapping is reported through its frame. One reported through the
            // root, such as the made-up event of an ICCCM withdrawal, is passed over. The record
            // stays, so a later map request finds the frame again.
            if (Managed* managed = Find(event.xunmap.window); managed && event.xunmap.event == managed->frame)
                XUnmapWindow(mDisplay, managed->frame);
            break;
        case DestroyNotify:
            if (Managed* managed = Find(event.xdestroywindow.window)) {
                // The frame is destroyed before the erase, because the pointer into the map is
                // dead afterwards.
                XDestroyWindow(mDisplay, managed->frame);
                mWindows.erase(event.xdestroywindow.window);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    Atom Intern(const char* name) { return XInternAtom(mDisplay, name, False); }

    // For format 32 Xlib reads an array of longs, even where a long has 64 bits; Window is an
    // unsigned long, so the vector can be passed as it is.
    void SetWindows(Window window, const char* name, std::vector<Window> values)
    {
        XChangeProperty(mDisplay, window, Intern(name), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
    }

    // The values are unsigned long rather than a 32-bit type for the same reason: Xlib steps
    // through format 32 data by longs.
    void SetCardinals(Window window, const char* name, std::vector<unsigned long> values)
    {
        XChangeProperty(mDisplay, window, Intern(name), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
    }

    Box WorkArea() const { return {0, 0, mWidth, mHeight - PanelManager::kPanelHeight}; }

    Managed* Find(Window window)
    {
        // Keyed by the program's window and not by the frame, so an event about a frame or the
        // panel finds nothing here.
        const auto found = mWindows.find(window);
        return found == mWindows.end() ? nullptr : &found->second;
    }

    // The gravity the window's size hints give (the default: its frame's
    // top left corner).
    int WindowGravity(Window window)
    {
        XSizeHints hints{};
        long given = 0;
        // The call returns zero when the window has no such property, and the gravity field means
        // something only with its flag set.
        if (XGetWMNormalHints(mDisplay, window, &hints, &given) && (hints.flags & PWinGravity) != 0)
            return hints.win_gravity;
        return NorthWestGravity;
    }

    // Answers a map request. The server holds such a request back for the manager, so the window
    // has to be mapped here in each case, framed or not, or it would stay hidden.
    bool Map(Window window)
    {
        // Already framed: its request came through the frame's redirect, and mapping both again is
        // enough.
        if (Managed* managed = Find(window)) {
            XMapWindow(mDisplay, managed->frame);
            XMapWindow(mDisplay, window);
            XRaiseWindow(mDisplay, mPanel);
            return false;
        }
        XWindowAttributes attributes{};
        // The attributes cannot be read when the window is gone already; the mapping then fails
        // too, and the error handler swallows it.
        if (!XGetWindowAttributes(mDisplay, window, &attributes) || attributes.width < kFramedSize ||
            attributes.height < kFramedSize) {
            XMapWindow(mDisplay, window);
            return false;
        }
        Managed managed;
        managed.area.width = attributes.width;
        managed.area.height = attributes.height;
        // Where the program asked the window to be, read as any request
        // to move it.
        PlaceByGravity(WindowGravity(window), attributes.x, attributes.y, managed.area);
        const int screen = DefaultScreen(mDisplay);
        // X refuses a window of no size, so the frame starts at 1 x 1, and Show gives it its real
        // place and size before it is mapped.
        managed.frame = XCreateSimpleWindow(mDisplay, mRoot, 0, 0, 1, 1, 0, BlackPixel(mDisplay, screen),
                                            WhitePixel(mDisplay, screen));
        // The window's own requests to move, now inside the frame, come to
        // the manager as before.
        XSelectInput(mDisplay, managed.frame, SubstructureNotifyMask | SubstructureRedirectMask);
        // The window outlives its frame when the manager ends first.
        XAddToSaveSet(mDisplay, window);
        // This has to come before Show, which places the window by coordinates relative to the
        // frame.
        XReparentWindow(mDisplay, window, managed.frame, kBorder, kTitle);
        // The reference stays good while other windows are added or removed, since a std::map does
        // not move its elements.
        Managed& kept = mWindows[window] = managed;
        Show(window, kept);
        XMapWindow(mDisplay, kept.frame);
        XMapWindow(mDisplay, window);
        XRaiseWindow(mDisplay, mPanel);
        return true;
    }

    // Puts the window and its frame where the record says, and tells the
    // window (ICCCM: a made-up ConfigureNotify with its place on the screen).
    void Show(Window window, const Managed& managed)
    {
        const Box& area = managed.area;
        // The sides are listed left, right, top, bottom, the order _NET_FRAME_EXTENTS uses. Full
        // screen they are all 0, so the frame is exactly as large as the window.
        const FrameSides sides = managed.fullscreen ? FrameSides{} : FrameSides{kBorder, kBorder, kTitle, kBorder};
        XMoveResizeWindow(mDisplay, managed.frame, area.x - sides.left, area.y - sides.top,
                          static_cast<unsigned>(area.width + sides.left + sides.right),
                          static_cast<unsigned>(area.height + sides.top + sides.bottom));
        XMoveResizeWindow(mDisplay, window, sides.left, sides.top, static_cast<unsigned>(area.width),
                          static_cast<unsigned>(area.height));
        SetCardinals(window, "_NET_FRAME_EXTENTS",
                     {static_cast<unsigned long>(sides.left), static_cast<unsigned long>(sides.right),
                      static_cast<unsigned long>(sides.top), static_cast<unsigned long>(sides.bottom)});
        // The list is written even when empty, which wipes out a state the window has just left.
        std::vector<Atom> state;
        if (managed.fullscreen)
            state.push_back(Intern("_NET_WM_STATE_FULLSCREEN"));
        if (managed.maximised) {
            state.push_back(Intern("_NET_WM_STATE_MAXIMIZED_VERT"));
            state.push_back(Intern("_NET_WM_STATE_MAXIMIZED_HORZ"));
        }
        XChangeProperty(mDisplay, window, Intern("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(state.data()), static_cast<int>(state.size()));
        // A full screen window has to cover the panel; otherwise the panel goes back on top.
        if (managed.fullscreen)
            XRaiseWindow(mDisplay, managed.frame);
        else
            XRaiseWindow(mDisplay, mPanel);

        // The server's own ConfigureNotify gives a place relative to the frame, and none comes
        // when nothing moved. This one gives the place on the screen, and it is sent even when a
        // request was refused, so a program waiting for an answer gets one.
        XEvent notify{};
        notify.xconfigure.type = ConfigureNotify;
        notify.xconfigure.display = mDisplay;
        notify.xconfigure.event = window;
        notify.xconfigure.window = window;
        notify.xconfigure.x = area.x;
        notify.xconfigure.y = area.y;
        notify.xconfigure.width = area.width;
        notify.xconfigure.height = area.height;
        notify.xconfigure.above = None;
        XSendEvent(mDisplay, window, False, StructureNotifyMask, &notify);
    }

    struct FrameSides
    {
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
    };

    // A request to move or resize the window: a window full screen or
    // maximised keeps its place and size (it is only told of them).
    void MoveResize(Window window, Managed& managed, int gravity, bool moveX, bool moveY, int x, int y, int width,
                    int height)
    {
        // Nothing is stored for later either: a size asked for while full screen is not applied on
        // leaving it.
        if (!managed.fullscreen && !managed.maximised) {
            // 0 stands for a side not asked for, which keeps its present length.
            if (width > 0)
                managed.area.width = width;
            if (height > 0)
                managed.area.height = height;
            // The gravity is worked out on a copy for both directions, then only those asked for
            // are taken over, so a request for x alone leaves y as it was.
            Box placed = managed.area;
            PlaceByGravity(gravity, x, y, placed);
            if (moveX)
                managed.area.x = placed.x;
            if (moveY)
                managed.area.y = placed.y;
        }
        Show(window, managed);
    }

    void Configure(const XConfigureRequestEvent& asked)
    {
        Managed* managed = Find(asked.window);
        // A window without a record gets what it asked for, unchanged. The redirect has stopped
        // the request at the manager, so it would have no effect if it were not passed on; the
        // value mask says which fields count.
        if (!managed) {
            XWindowChanges changes{};
            changes.x = asked.x;
            changes.y = asked.y;
            changes.width = asked.width;
            changes.height = asked.height;
            changes.border_width = asked.border_width;
            changes.sibling = asked.above;
            changes.stack_mode = asked.detail;
            XConfigureWindow(mDisplay, asked.window, static_cast<unsigned>(asked.value_mask), &changes);
            return;
        }
        const unsigned long mask = asked.value_mask;
        // Only place and size are taken from a framed window's request; its stacking order and
        // border width are dropped. Fields outside the mask are turned into false or 0, which
        // MoveResize reads as not asked for.
        MoveResize(asked.window, *managed, WindowGravity(asked.window), (mask & CWX) != 0, (mask & CWY) != 0, asked.x,
                   asked.y, (mask & CWWidth) != 0 ? asked.width : 0, (mask & CWHeight) != 0 ? asked.height : 0);
    }

    // Changes the record only; the caller has to call Show afterwards.
    void SetFullscreen(Managed& managed, bool on)
    {
        // Asking for full screen twice must not save the full screen area as the place to go back
        // to.
        if (on == managed.fullscreen)
            return;
        if (on) {
            managed.beforeFullscreen = managed.area;
            managed.area = {0, 0, mWidth, mHeight};
        } else {
            managed.area = managed.beforeFullscreen;
        }
        managed.fullscreen = on;
    }

    // Like SetFullscreen, this changes only the record and leaves Show to the caller.
    void SetMaximised(Managed& managed, bool on)
    {
        // A message that adds both the vertical and the horizontal state arrives here twice;
        // without this return the second pass would save the maximised area as the place to go
        // back to.
        if (on == managed.maximised)
            return;
        const Box work = WorkArea();
        // The area leaves out the frame, so that the frame fills the work area. With a work area
        // of 800 x 560 and, say, a border of 4 and a title of 20, the window gets 792 x 536 at 4,
        // 20, and its frame 800 x 560 at 0, 0.
        const Box maximised{work.x + kBorder, work.y + kTitle, work.width - 2 * kBorder,
                            work.height - kTitle - kBorder};
        // Full screen, the window goes back to its maximised place when it
        // leaves full screen, and from there to where it was.
        Box& current = managed.fullscreen ? managed.beforeFullscreen : managed.area;
        if (on) {
            managed.beforeMaximised = current;
            current = maximised;
        } else {
            current = managed.beforeMaximised;
        }
        managed.maximised = on;
    }

    // Handles requests programs send as client messages. Those about windows without a record are
    // passed over, as are those not in 32-bit format, whose data could not be read as longs.
    void Message(const XClientMessageEvent& message)
    {
        Managed* managed = Find(message.window);
        if (!managed || message.format != 32)
            return;
        if (message.message_type == Intern("_NET_WM_STATE")) {
            // One message can name two states, in its second and third values. Other states, and
            // an unused slot of 0, match neither name and are skipped.
            for (int i = 1; i <= 2; ++i) {
                const Atom property = static_cast<Atom>(message.data.l[i]);
                const bool fullscreen = property == Intern("_NET_WM_STATE_FULLSCREEN");
                const bool maximised = property == Intern("_NET_WM_STATE_MAXIMIZED_VERT") ||
                                       property == Intern("_NET_WM_STATE_MAXIMIZED_HORZ");
                if (!fullscreen && !maximised)
                    continue;
                const bool now = fullscreen ? managed->fullscreen : managed->maximised;
                const long action = message.data.l[0];
                const bool on = action == 2 ? !now : action == 1;
                if (fullscreen)
                    SetFullscreen(*managed, on);
                else
                    SetMaximised(*managed, on);
            }
            // Once for the whole message, so the window moves straight to its final place.
            Show(message.window, *managed);
        } else if (message.message_type == Intern("_NET_MOVERESIZE_WINDOW")) {
            const long flags = message.data.l[0];
            // The low byte is the gravity, with 0 meaning the window's own; bits 8 to 11 say
            // whether x, y, width and height are given. Flags of 0x30A ask for static gravity (10)
            // and a move in both directions, with the size left alone.
            const int gravity = (flags & 0xFF) != 0 ? static_cast<int>(flags & 0xFF) : WindowGravity(message.window);
            const auto given = [flags](int bit) { return (flags & (1L << bit)) != 0; };
            MoveResize(message.window, *managed, gravity, given(8), given(9), static_cast<int>(message.data.l[1]),
                       static_cast<int>(message.data.l[2]), given(10) ? static_cast<int>(message.data.l[3]) : 0,
                       given(11) ? static_cast<int>(message.data.l[4]) : 0);
        }
    }

    Display* mDisplay;
    Window mRoot;
    int mWidth;
    int mHeight;
    Window mCheck = 0;
    Window mPanel = 0;
    // By the window framed.
    std::map<Window, Managed> mWindows;
};

} // namespace

// The name is captured by value, so the thread does not depend on the caller's string.
PanelManager::PanelManager(const std::string& display) : mThread([this, display] { Run(display); })
{
    // The failed flag ends the wait at once when no connection could be made, instead of letting
    // the full time run out.
    for (int step = 0; step < kPanelWaitSteps && !mReady.load() && !mFailed.load(); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

PanelManager::~PanelManager()
{
    // The flag has to be set before the join, which would otherwise wait on a loop that goes on.
    // The loop sees it within about 20 ms when no events come. The join is needed even after a
    // failed start, because a thread that has ended still has to be joined.
    mStop.store(true);
    mThread.join();
}

void PanelManager::Run(std::string name)
{
    Display* display = XOpenDisplay(name.c_str());
    if (!display) {
        mFailed.store(true);
        return;
    }
    const XErrorHandler before = XSetErrorHandler(IgnorePanelError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask | SubstructureNotifyMask);
    Desk desk(display);
    desk.Announce();
    // Waits until the server has dealt with the announcement, so a program started once the
    // manager is ready finds the redirect and the root's properties in place.
    XSync(display, False);
    mReady.store(true);

    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    bool serverGone = false;
    while (!mStop.load()) {
        // XPending also sends out waiting requests and counts events Xlib has already read, which
        // a poll of the socket would miss; so the poll comes only when it finds none.
        if (XPending(display) == 0) {
            connection.revents = 0;
            // The short timeout lets the loop look at the stop flag. A hang-up is caught here
            // because Xlib, on meeting a broken connection itself, ends the whole process.
            serverGone = ::poll(&connection, 1, 20) > 0 && (connection.revents & (POLLHUP | POLLERR)) != 0;
            if (serverGone)
                break;
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (desk.Handle(event))
            ++mFramed;
        XFlush(display);
    }
    // With the server gone, the requests and the sync in Withdraw would run into that fatal error.
    if (!serverGone)
        desk.Withdraw();
    XCloseDisplay(display);
    // Put back only after the close, which syncs once more and can still deliver errors about
    // windows that are gone.
    XSetErrorHandler(before);
    mFailed.store(true);
}
