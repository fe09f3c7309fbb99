#pragma once
// The size the game window really has. A window manager may keep a window
// at a size of its own (maximised below its panel, tiled) and leave a
// request for another size unanswered: SDL then goes on reporting the size
// it asked for, and the renderer draws a picture of that size into a corner
// of the larger window. Here the window system's own word on the window's
// size is read and handed to SDL, so the layout is fitted into the window
// as it is (engine/app/LayoutMapping.h).
struct SDL_Window;

struct WindowPixels
{
    int width = 0;
    int height = 0;
};

// What SDL is to be told of a window it believes to be `known` while the
// window system has it at `real`: nothing (false) when they agree or when
// the real size is unknown (not positive).
bool SizeToAdopt(WindowPixels known, WindowPixels real);

// The window's size as the window system has it now (its drawable area,
// without a window manager's frame); false when it cannot be read (no X11
// window, or the window is gone).
bool ReadWindowSystemSize(SDL_Window* window, WindowPixels& size);

// When a window that is not full screen is not the size SDL reports, SDL is
// asked for the size the window has (a request the window system has met
// already): SDL then reports it, tells the renderer, and the layout is
// fitted into it. True when SDL was told a new size.
bool AdoptWindowSystemSize(SDL_Window* window);
