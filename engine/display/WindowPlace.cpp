#include "engine/display/WindowPlace.h"

#include "engine/display/DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <optional>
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

// Half of a difference of sizes, rounded down (as a centred position is).
int HalfDown(int difference)
{
    return difference >= 0 ? difference / 2 : -((1 - difference) / 2);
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

ScreenBox AimedArea(const WindowAim& aim, const FrameEdges& frame)
{
    WindowPlace place{aim.area, frame};
    if (aim.centred && aim.workArea.width > 0 && aim.workArea.height > 0) {
        const ScreenBox& work = aim.workArea;
        const int roomWidth = work.width - frame.left - frame.right;
        const int roomHeight = work.height - frame.top - frame.bottom;
        place.area.x = work.x + frame.left + HalfDown(roomWidth - aim.area.width);
        place.area.y = work.y + frame.top + HalfDown(roomHeight - aim.area.height);
    }
    return PlaceInWorkArea(place, aim.workArea);
}

ScreenBox CorrectedAsk(const ScreenBox& wanted, const ScreenBox& asked, const ScreenBox& got)
{
    ScreenBox again = wanted;
    again.x = wanted.x - (got.x - asked.x);
    again.y = wanted.y - (got.y - asked.y);
    return again;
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

// A window manager runs that says so and lists this among what it supports.
bool ManagerSupports(Display* display, Window root, const char* name)
{
    if (!ManagerSaysItRuns(display, root))
        return false;
    const Atom wanted = XInternAtom(display, name, False);
    for (unsigned long supported : ReadItems(display, root, "_NET_SUPPORTED", XA_ATOM)) {
        if (supported == wanted)
            return true;
    }
    return false;
}

// A window manager runs that says it moves a window to where the window
// asks to be, its gravity given.
bool ManagerMovesOnRequest(Display* display, Window root)
{
    return ManagerSupports(display, root, "_NET_MOVERESIZE_WINDOW");
}

// A window manager runs that publishes the frame it puts around a window
// (SDL then counts that frame in its own moves).
bool ManagerPublishesFrame(Display* display, Window root)
{
    return ManagerSupports(display, root, "_NET_FRAME_EXTENTS");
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
    // A lost connection met here is only noted (engine/display/DisplayLoss.h); an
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

namespace {

// How a request to move the window goes.
enum class AskWay {
    // EWMH's request to the manager (_NET_MOVERESIZE_WINDOW, static gravity).
    Manager,
    // The window's own request, which a manager redirects to itself.
    Direct,
};

void Ask(Display* display, Window xwindow, AskWay way, const ScreenBox& area)
{
    if (way == AskWay::Manager) {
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
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &request);
    } else {
        XMoveResizeWindow(display, xwindow, area.x, area.y, static_cast<unsigned>(area.width),
                          static_cast<unsigned>(area.height));
    }
    XFlush(display);
}

// The way the window is asked to move, and the window's gravity made to
// fit it: the manager's request where it says it takes one; otherwise the
// window moves itself, under a manager that publishes no frame with static
// gravity (it puts its frame around the window's place, not its frame's
// corner there, when it honours that gravity).
bool PrepareAsk(SDL_Window* window, Display*& display, Window& xwindow, AskWay& way)
{
    if (!X11Window(window, display, xwindow))
        return false;
    const TOwnDisplayLook look;
    if (DisplayLost())
        return false;
    const Window root = DefaultRootWindow(display);
    way = ManagerMovesOnRequest(display, root) ? AskWay::Manager : AskWay::Direct;
    if (way == AskWay::Direct && !ManagerPublishesFrame(display, root))
        AskByOwnPlace(display, xwindow);
    return !DisplayLost();
}

void AskOwnLook(Display* display, Window xwindow, AskWay way, const ScreenBox& area)
{
    const TOwnDisplayLook look;
    if (!DisplayLost())
        Ask(display, xwindow, way, area);
}

// How the game waits for a manager's answer to a request: looks at the
// window every few milliseconds; an answer is the window at the place
// asked for, or a place it has kept a while after it moved; a window that
// does not move at all is taken as the manager's answer too (it left the
// window where it was), later. Bounded: the game never waits long.
constexpr Uint32 kLookStepMs = 10;
constexpr int kQuietLooks = 15;   // unchanged for 150 ms after a move
constexpr int kUnmovedLooks = 50; // unchanged for half a second
constexpr int kMostLooks = 150;   // a second and a half at most

enum class Answer {
    // At the place asked for.
    AtPlace,
    // Elsewhere, moved there after the request.
    Moved,
    // Where it was before the request.
    Unmoved,
    // Not read (not on the screen, the display lost).
    Unread,
};

bool SameBox(const ScreenBox& a, const ScreenBox& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool SamePlace(const WindowPlace& a, const WindowPlace& b)
{
    return SameBox(a.area, b.area) && a.frame.left == b.frame.left && a.frame.right == b.frame.right &&
           a.frame.top == b.frame.top && a.frame.bottom == b.frame.bottom;
}

// Waits for the manager's answer to the request for `asked` (its place
// alone, or its size too); `was` is where the window was before.
Answer AwaitAnswer(SDL_Window* window, const std::optional<WindowPlace>& was, const ScreenBox& asked, bool sizeToo,
                   WindowPlace& seen)
{
    std::optional<WindowPlace> last = was;
    bool moved = false;
    int same = 0;
    for (int look = 0; look < kMostLooks; ++look) {
        if (look > 0)
            SDL_Delay(kLookStepMs);
        WindowPlace now;
        if (!ReadWindowPlace(window, now)) {
            if (DisplayLost())
                return Answer::Unread;
            last.reset();
            same = 0;
            continue;
        }
        seen = now;
        const bool atPlace =
            sizeToo ? SameBox(now.area, asked) : (now.area.x == asked.x && now.area.y == asked.y);
        if (atPlace)
            return Answer::AtPlace;
        if (last && SamePlace(*last, now)) {
            ++same;
        } else {
            same = 0;
            moved = moved || (was && !SamePlace(*was, now)) || !was;
        }
        last = now;
        if (moved && same >= kQuietLooks)
            return Answer::Moved;
        if (!moved && same >= kUnmovedLooks)
            return Answer::Unmoved;
    }
    return last ? (moved ? Answer::Moved : Answer::Unmoved) : Answer::Unread;
}

} // namespace

PutResult PutWindow(SDL_Window* window, const WindowAim& aim, const FrameEdges& frame)
{
    PutResult result;
    ScreenBox asked = AimedArea(aim, frame);
    result.got = asked;
    if (!window || asked.width <= 0 || asked.height <= 0)
        return result;
    Display* display = nullptr;
    Window xwindow = 0;
    AskWay way = AskWay::Direct;
    if (!PrepareAsk(window, display, xwindow, way)) {
        if (!DisplayLost())
            SDL_SetWindowPosition(window, asked.x, asked.y);
        return result;
    }
    std::optional<WindowPlace> was;
    if (WindowPlace now; ReadWindowPlace(window, now)) {
        was = now;
        // Already where it is to be: nothing to ask (a manager that reads
        // the request its own way would move it from there).
        if (SameBox(now.area, AimedArea(aim, now.frame)))
            return result;
    }
    AskOwnLook(display, xwindow, way, asked);
    WindowPlace seen;
    Answer answer = AwaitAnswer(window, was, asked, false, seen);
    if (answer == Answer::Unmoved && way == AskWay::Manager) {
        // A manager that says it takes the request but does not: the window
        // moves itself.
        way = AskWay::Direct;
        asked = AimedArea(aim, seen.frame);
        was = seen;
        AskOwnLook(display, xwindow, way, asked);
        answer = AwaitAnswer(window, was, asked, false, seen);
    }
    if (answer == Answer::Unread)
        return result;
    // Where it is to be with the frame it has now (its first frame is known
    // only once it is framed).
    const ScreenBox wanted = AimedArea(aim, seen.frame);
    result.got = seen.area;
    if (seen.area.x == wanted.x && seen.area.y == wanted.y)
        return result;
    result.first = false;
    result.again = CorrectedAsk(wanted, asked, seen.area);
    AskOwnLook(display, xwindow, way, result.again);
    return result;
}

bool CoverScreen(SDL_Window* window, const ScreenBox& screen, ScreenBox& got)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!window || screen.width <= 0 || screen.height <= 0 || !X11Window(window, display, xwindow))
        return false;
    // The manager's own answer to full screen first.
    WindowPlace seen;
    if (AwaitAnswer(window, std::nullopt, screen, true, seen) != Answer::Moved)
        return false;
    got = seen.area;
    // Asked for by the window itself (a manager that knows no full screen
    // takes no EWMH request either), then by the difference.
    AskOwnLook(display, xwindow, AskWay::Direct, screen);
    const Answer answer = AwaitAnswer(window, seen, screen, true, seen);
    if (answer == Answer::AtPlace || answer == Answer::Unread)
        return answer == Answer::AtPlace;
    got = seen.area;
    ScreenBox again = CorrectedAsk(screen, screen, seen.area);
    AskOwnLook(display, xwindow, AskWay::Direct, again);
    return true;
}

void AskMovesByOwnPlace(SDL_Window* window)
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (!X11Window(window, display, xwindow))
        return;
    const TOwnDisplayLook look;
    if (DisplayLost() || ManagerPublishesFrame(display, DefaultRootWindow(display)))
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

PutResult PutWindow(SDL_Window* window, const WindowAim& aim, const FrameEdges& frame)
{
    PutResult result;
    result.got = AimedArea(aim, frame);
    if (window)
        SDL_SetWindowPosition(window, result.got.x, result.got.y);
    return result;
}

bool CoverScreen(SDL_Window* window, const ScreenBox& screen, ScreenBox& got)
{
    (void)window;
    (void)screen;
    (void)got;
    return false;
}

#endif
