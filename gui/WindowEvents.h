#pragma once
// The records the window manager hands to the mouse and key operations of a
// window.

// A pointer event. The point is in the receiving window's own coordinates;
// the design point is the same place in design coordinates.
struct WindowMouseEvent
{
    int x = 0;
    int y = 0;
    int designX = 0;
    int designY = 0;
    // 1 left, 2 right; for a wheel event the step (+1 or -1); for moves and
    // drags the buttons held (see the window manager).
    int button = 0;
    int mods = 0;
};

// A key event: the SDL key code and the key modifiers.
struct WindowKeyEvent
{
    int key = 0;
    int mods = 0;
};

// The key code of Escape (the same as its character).
constexpr int kKeyEscape = 27;
