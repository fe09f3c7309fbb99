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

// Where the window is now, as the window system has it: false when that
// can't be read (no X11 window, not on the screen, gone).
bool ReadWindowPlace(SDL_Window* window, WindowPlace& place);

// Asks for the window's drawable area at `area`: through its window manager
// when it takes such requests (which then puts its frame around that
// area), directly when no manager runs or the one that runs takes no such
// request (under one that says nothing of itself on the root window, twm,
// with static gravity, so that it puts its frame around the window's place
// rather than the frame's corner there).
void AskForWindowPlace(SDL_Window* window, const ScreenBox& area);

// Under a window manager that says nothing of itself on the root window (no
// EWMH: it reads a move by the gravity in the window's size hints), the
// window's moves from here on, SDL's too, name the window's own place
// (static gravity). Nothing changes under a manager that says it runs (SDL
// counts the frame it says it puts there).
void AskMovesByOwnPlace(SDL_Window* window);
