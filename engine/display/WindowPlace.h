#pragma once
// Where the game window is on the screen, and the request that puts it back
// there when it comes back from full screen. A window manager puts its
// frame (a title bar, borders) around the window and reads a request to
// move the window as one to move that frame: a window asked for its old
// place by its own position, while its manager has not yet framed it anew
// (just out of full screen, where it had no frame), comes back lower by the
// height of its title bar, and may end below a panel the manager keeps. So
// the window's place is noted with its frame while it is a window (as the
// manager says it, or else the window it put the game's into), and the way
// back asks the manager for exactly that place of the window itself
// (whatever frame it puts around it), kept inside the manager's work area.
// A manager's claims are not taken on trust: after each request the game
// reads where the window went and corrects once by the difference.
#include <optional>

struct SDL_Window;

// A box on the screen, in pixels.
struct ScreenBox
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The frame a window manager puts around a window: its width on each side.
struct FrameEdges
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// A window's drawable area on the screen and the frame around it.
struct WindowPlace
{
    ScreenBox area;
    FrameEdges frame;
};

// What the way back from full screen knows of the window.
struct WindowReturn
{
    // The window's mode was set to a window before: its place is one the
    // game gave it (not the one it was made at).
    bool placed = false;
    // Where it was as a window when it last went full screen.
    std::optional<WindowPlace> before;
    // The frame its window manager put around it when last seen as a
    // window (none while not known).
    FrameEdges frame;
};

// The drawable area that puts the window's frame inside the work area,
// moved from its place as little as that takes; a frame wider or higher
// than the work area keeps its left or top edge in it. An empty work area
// (unknown) leaves the place as it is.
ScreenBox PlaceInWorkArea(const WindowPlace& place, const ScreenBox& workArea);

// Where the game wants its window as a window: at the place it had, or
// centred in the work area, its frame counted either way.
struct WindowAim
{
    // The drawable area's size, and its place when not centred.
    ScreenBox area;
    bool centred = false;
    // The screen less the manager's panels (empty when not known).
    ScreenBox workArea;
};

// The drawable area the aim gives with this frame around the window: the
// frame centred in the work area (to the pixel that halving an odd
// difference leaves), or the place it had; its frame kept inside the work
// area either way.
ScreenBox AimedArea(const WindowAim& aim, const FrameEdges& frame);

// The place to ask for so that the window lands at `wanted`, when asking
// for `asked` put it at `got`: a manager that reads the request its own way
// (its frame's corner there, a gravity of its own) moves the window by the
// same difference again.
ScreenBox CorrectedAsk(const ScreenBox& wanted, const ScreenBox& asked, const ScreenBox& got);

// Where the window is now, as the window system has it: false when that
// can't be read (no X11 window, not on the screen, gone).
bool ReadWindowPlace(SDL_Window* window, WindowPlace& place);

// What putting the window somewhere came to.
struct PutResult
{
    // The window was seen where it was asked to be at first.
    bool first = true;
    // Where the first request put it, and where it was asked for again.
    ScreenBox got;
    ScreenBox again;
};

// Puts the window where the aim says, whatever its manager makes of the
// request: asked for through the manager when it takes such requests
// (EWMH's, with static gravity), directly otherwise (under a manager that
// publishes no frame, with static gravity in the window's size hints). Then
// the game reads where the window and its frame went (waiting for the
// manager's answer, a moment at most) and, when that is not where the aim
// says with the frame read, asks once more, by the difference.
PutResult PutWindow(SDL_Window* window, const WindowAim& aim, const FrameEdges& frame);

// Full screen, the window covers the screen: when its manager left it
// elsewhere (one that knows no full screen keeps its frame around the
// window and puts the frame's corner at the screen's), the window is moved
// so that it does, by the difference. True when it had to be moved.
bool CoverScreen(SDL_Window* window, const ScreenBox& screen, ScreenBox& got);

// Under a window manager that publishes no frame around the window (it
// says nothing of itself on the root window, or says nothing of its frame:
// it reads a move by the gravity in the window's size hints), the window's
// moves from here on, SDL's too, name the window's own place (static
// gravity). Nothing changes under a manager that publishes its frame (SDL
// counts that frame in its moves).
void AskMovesByOwnPlace(SDL_Window* window);
