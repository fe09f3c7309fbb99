#pragma once
// From SDL events to the engine's input messages, and from window to design
// coordinates.
#include "engine/app/InputMessage.h"

union SDL_Event;

// Appends the messages one SDL event gives (none, one, or several for a typed
// text and for the release completing a double click). True when it gave any.
// Window events that need no message act here (minimise, restore, resize).
bool TranslateSdlEvent(const SDL_Event& event, InputMessages& out);

// True for the events the loop ends the program on: SDL's quit (a quit
// signal, the last window closed), a window's close and Alt+F4. Looks only:
// nothing is translated, saved or logged.
bool IsQuitRequest(const SDL_Event& event);

// The message with its mouse position taken from window to design coordinates
// (less the layout's place in the window, divided by the scale, minus the
// draw offset, truncated toward zero): the mapping the drawing uses.
InputMessage ToDesignCoordinates(const InputMessage& message);
