#include "engine/session/WindowPlace.h"

#include "engine/session/DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <vector>

namespace {

// The start of a box that is to lie in [start, start + room): moved as
// little as that takes; one longer than the room keeps its start in it.
int KeptInside(int start, int length, int roomStart, int room)
{
    if (start + length > roomStart + room)
        start = roomStart + room - length;
    if (start < roomStart)
        start = roomStart;
    return start;
}

} // namespace

ScreenBox PlaceInWorkArea(const WindowPlace& place, const ScreenBox& workArea)
{
    if (workArea.width <= 0 || workArea.height <= 0)
        return place.area;
    const FrameEdges& frame = place.frame;
    const int frameX = place.area.x - frame.left;
    const int frameY = place.area.y - frame.top;
    const int frameWidth = place.area.width + frame.left + frame.right;
    const int frameHeight = place.area.height + frame.top + frame.bottom;
    ScreenBox area = place.area;
    area.x = KeptInside(frameX, frameWidth, workArea.x, workArea.width) + frame.left;
    area.y = KeptInside(frameY, frameHeight, workArea.y, workArea.height) + frame.top;
    return area;
}

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The most a property read here may hold (a frame's four edges; the list
// of what a window manager supports).
constexpr long kMostItems = 1024;

// The window's connection and its X window; false for another driver.
bool X11Window(SDL_Window* window, Display*& display, Window& xwindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display || info.info.x11.window == 0)
        return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return true;
}

// The 32-bit items of a window's property of this type (none when it is
// missing or of another kind).
std::vector<unsigned long> ReadItems(Display* display, Window window, const char* name, Atom type)
{
    std::vector<unsigned long> items;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, kMostItems, False, type,
                           &actualType, &format, &count, &after, &data) == Success &&
        data && actualType == type && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

// A window manager runs that says so on the root window (EWMH's check
// window names itself).
bool ManagerSaysItRuns(Display* display, Window root)
{
    const std::vector<unsigned long> check = ReadItems(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty() || check[0] == 0)
        return false;
    const std::vector<unsigned long> itself = ReadItems(display, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !itself.empty() && itself[0] == check[0];
}

// A window manager runs that says it moves a window to where the window
// asks to be, its gravity given.
bool ManagerMovesOnRequest(Display* display, Window root)
{
    if (!ManagerSaysItRuns(display, root))
        return false;
    const Atom moveResize = XInternAtom(display, "_NET_MOVERESIZE_WINDOW", False);
    for (unsigned long supported : ReadItems(display, root, "_NET_SUPPORTED", XA_ATOM)) {
        if (supported == moveResize)
            return true;
    }
    return false;
}

// How deep a window may lie in the frames of its manager: a few windows at
// most; a deeper chain is taken as no frame.
constexpr int kMostFrameDepth = 8;

// The frame a window manager put the window in, from the window system's
// own tree, for a manager that does not say it (_NET_FRAME_EXTENTS): the
// window's ancestor that is a child of the root, with its border, around
// the window's area. No frame when the window is the root's own child.
FrameEdges FrameFromTree(Display* display, Window xwindow, Window root, const ScreenBox& area)
{
    Window top = xwindow;
    for (int depth = 0;; ++depth) {
        Window treeRoot = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (depth > kMostFrameDepth || !XQueryTree(display, top, &treeRoot, &parent, &children, &count))
            return {};
        if (children)
            XFree(children);
        if (parent == 0 || parent == root)
            break;
        top = parent;
    }
    if (top == xwindow)
        return {};
    XWindowAttributes frame{};
    if (XGetWindowAttributes(display, top, &frame) == 0)
        return {};
    const int border = frame.border_width;
    const FrameEdges edges{area.x - frame.x, frame.x + frame.width + 2 * border - area.x - area.width,
                           area.y - frame.y, frame.y + frame.height + 2 * border - area.y - area.height};
    // A window outside its frame, or an edge wider than the window, is no
    // frame's.
    const int most = std::max(area.width, area.height);
    for (const int edge : {edges.left, edges.right, edges.top, edges.bottom}) {
        if (edge < 0 || edge > most)
            return {};
    }
    return edges;
}

// A manager that frames windows without saying how it reads requests reads
// a window's request to move by the gravity in its size hints (ICCCM):
// the default puts the frame's corner where the window asked to be, lower
// by the frame's title. Static gravity makes the place asked for the
// window's own, as the game means it (and as SDL asks, which knows no
// frame there).
void AskByOwnPlace(Display* display, Window xwindow)
{
    XSizeHints* hints = XAllocSizeHints();
    if (!hints)
        return;
    long given = 0;
    if (XGetWMNormalHints(display, xwindow, hints, &given) == 0)
        hints->flags = 0;
    if ((hints->flags & PWinGravity) == 0 || hints->win_gravity != StaticGravity) {
        hints->flags |= PWinGravity;
        hints->win_gravity = StaticGravity;
        XSetWMNormalHints(display, xwindow, hints);
    }
    XFree(hints);
}

} // namespace

bool ReadWindowPlace(SDL_Window* window, WindowPlace& place)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!X11Window(window, display, xwindow))
        return false;
    // A lost connection met here is only noted (engine/session/DisplayLoss.h); an
    // error about a window gone goes to the window's watch.
    const TOwnDisplayLook look;
    if (DisplayLost())
        return false;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, xwindow, &attributes) == 0 || attributes.map_state != IsViewable ||
        attributes.width <= 0 || attributes.height <= 0)
        return false;
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, xwindow, attributes.root, 0, 0, &x, &y, &child))
        return false;
    place.area = {x, y, attributes.width, attributes.height};
    place.frame = {};
    const std::vector<unsigned long> edges = ReadItems(display, xwindow, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // A frame's edge is a few pixels: a value beyond the screen is no frame's.
    const auto edge = [&](size_t i) {
        const unsigned long most = static_cast<unsigned long>(std::max(attributes.width, attributes.height));
        return edges[i] <= most ? static_cast<int>(edges[i]) : 0;
    };
    if (edges.size() >= 4)
        place.frame = {edge(0), edge(1), edge(2), edge(3)};
    else
        place.frame = FrameFromTree(display, xwindow, attributes.root, place.area);
    return !DisplayLost();
}

void AskForWindowPlace(SDL_Window* window, const ScreenBox& area)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!window || area.width <= 0 || area.height <= 0)
        return;
    if (!X11Window(window, display, xwindow)) {
        SDL_SetWindowPosition(window, area.x, area.y);
        return;
    }
    const TOwnDisplayLook look;
    if (DisplayLost())
        return;
    const Window root = DefaultRootWindow(display);
    if (ManagerMovesOnRequest(display, root)) {
        // The window's own place (static gravity): the manager puts its
        // frame around it, whatever frame it has by then.
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = xwindow;
        request.xclient.message_type = XInternAtom(display, "_NET_MOVERESIZE_WINDOW", False);
        request.xclient.format = 32;
        constexpr long kPlaceAndSizeGiven = 0xF << 8;
        constexpr long kFromAnApplication = 1 << 12;
        request.xclient.data.l[0] = StaticGravity | kPlaceAndSizeGiven | kFromAnApplication;
        request.xclient.data.l[1] = area.x;
        request.xclient.data.l[2] = area.y;
        request.xclient.data.l[3] = area.width;
        request.xclient.data.l[4] = area.height;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    } else {
        // No manager between, or one that says nothing of itself and reads
        // the request by the window's gravity: the window goes there itself.
        if (!ManagerSaysItRuns(display, root))
            AskByOwnPlace(display, xwindow);
        XMoveResizeWindow(display, xwindow, area.x, area.y, static_cast<unsigned>(area.width),
                          static_cast<unsigned>(area.height));
    }
    XFlush(display);
}

void AskMovesByOwnPlace(SDL_Window* window)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!X11Window(window, display, xwindow))
        return;
    const TOwnDisplayLook look;
    if (DisplayLost() || ManagerSaysItRuns(display, DefaultRootWindow(display)))
        return;
    AskByOwnPlace(display, xwindow);
    XFlush(display);
}

#else

void AskMovesByOwnPlace(SDL_Window* window)
{
    (void)window;
}

bool ReadWindowPlace(SDL_Window* window, WindowPlace& place)
{
    (void)window;
    (void)place;
    return false;
}

void AskForWindowPlace(SDL_Window* window, const ScreenBox& area)
{
    if (window)
        SDL_SetWindowPosition(window, area.x, area.y);
}

#endif
