#pragma once
// A window's property as the tests read it from an X server.
#include <X11/Xlib.h>

#include <vector>

// The 32-bit items of the window's property of this type (at most 64; none
// when it is missing or of another kind).
std::vector<unsigned long> ReadPropertyItems(Display* display, Window window, const char* name, Atom type);
