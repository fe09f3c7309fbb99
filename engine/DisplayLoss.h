#pragma once
// The connection to the X server lost: the server ended (the desktop session
// ended, the server crashed or was restarted) or another client closed the
// game's connection (`xkill`, a desktop's force-quit). Xlib learns of it in
// the middle of whatever request meets the closed connection and, left to
// itself, ends the process with exit(): the process's exit handlers then run
// under threads that are still live, and nothing is saved. Here the loss is
// only noted and Xlib is let return; from then on every Xlib call on that
// connection returns at once, and the frame and every quit watch take the
// loss as a quit.
// Only the X11 video driver is watched; with any other driver the display is
// never lost.
#include <string>

struct SDL_Window;

// Before SDL starts its video: the process's handler of lost connections.
void PrepareDisplayLossWatch();
// Once the window is made: its connection, when lost, lets Xlib return
// instead of ending the process. Starts the watch afresh (a new start).
void WatchDisplayLoss(SDL_Window* window);
// True once the connection of the watched window was lost. Any thread may
// ask.
bool DisplayLost();
// The server whose connection was lost, for the log; empty while it is
// there.
std::string DisplayLossCause();

// Nothing may be handed to the video driver any more: the connection to the
// server was lost, or the server said the window was destroyed (or a request
// on it failed because it was gone). SDL would draw, upload, flush its
// batched drawing or wait for the server's answers for a window that is gone.
// The marks for tests don't count: nothing is gone under the driver then.
bool WindowSystemGone();

// Marks the display as lost as Xlib's word would (tests); false clears the
// mark.
void SetDisplayLostForTest(bool lost);
