#pragma once
// The connection to the X server lost: the server ended (the desktop session
// ended, the server crashed or was restarted) or another client closed the
// game's connection (`xkill`, a desktop's force-quit). Xlib learns of it in
// the middle of whatever request meets the closed connection, on whichever
// connection of the process that is (SDL keeps a second one to wake its
// event wait), and its word is that the IO error handler does not return.
// A library whose request failed so goes on with replies it never got: Mesa's
// software GL reads the window's size unchecked and clears, draws and copies
// a buffer of a size it never got; SDL's event reading takes values it never
// read. So the handler returns only inside the game's own looks at the
// connection (TOwnDisplayLook), which check every request; there the frame
// and the quit watches take the loss as a quit, with the whole shutdown.
// Met anywhere else, the handler ends the process itself, never returning
// into the library: once the game runs, after the saves a quit makes (the
// host's SaveForQuit, the save writer emptied; nothing that talks to the
// server), with exit code 0; while the game connects, makes its window or
// its renderer, with one line in the log and on stderr, nothing saved, and
// exit code 1.
// The GL driver also asks libxcb directly while the renderer is made (its
// software screen's query of the shared-memory extension), and reads the
// reply libxcb never got from a lost connection; Xlib's handler never hears
// of it there. So the program defines libxcb's two reply waits over
// libxcb's own (and exports them: CMakeLists.txt, rizurude_game_program):
// a reply missing because the connection failed is met there as Xlib's
// handler meets it, before the NULL goes back to the caller (inside the
// game's own look it goes back, and Xlib's handler returns as ever).
// The line names the display the game was started on (DISPLAY) until the
// window exists, then the window's connection.
// Only the X11 video driver is watched; with any other driver the display is
// never lost.
#include <string>

struct SDL_Window;

// Before SDL starts its video, on the main thread: the process's handler of
// lost connections. From here until DisplayLossStartDone a loss is one of
// the start.
void PrepareDisplayLossWatch();
// The window and its renderer are made: a loss from here on is a quit.
void DisplayLossStartDone();
// The shutdown has freed everything (the saves are made, the log closed): a
// loss from here on just ends the process.
void DisplayLossShutdownDone();
// Once SDL has ended: Xlib's own handler again (a test process goes on).
void EndDisplayLossWatch();
// Once the window is made: its connection, when lost, lets Xlib return
// instead of ending the process. Starts the watch afresh (a new start).
void WatchDisplayLoss(SDL_Window* window);
// While one lives, the thread's requests are the game's own look at the
// connection, which checks each of them: a loss met there is only noted, and
// Xlib returns.
class TOwnDisplayLook
{
public:
    TOwnDisplayLook();
    ~TOwnDisplayLook();
    TOwnDisplayLook(const TOwnDisplayLook&) = delete;
    TOwnDisplayLook& operator=(const TOwnDisplayLook&) = delete;
};

// Inside Xlib's error handling, on the thread whose request about the game
// window failed because another program destroyed the window, when the
// library that made it takes the request's reply unchecked (the GL driver's
// read of the window's size: it then clears and copies buffers of a size it
// never got). On the main thread and outside the game's own look, ends the
// process there, never returning into the library: once the game runs as a
// quit (the line with the cause, the quit's saves, exit code 0), while it
// starts with one line and exit code 1. Anywhere else it returns.
void EndForWindowGoneInLibrary(const char* cause);

// On the main thread: when the game's own look found the display lost for
// real (not a mark of the tests), ends the process as a loss met anywhere
// else does (the log line, the quit's saves, exit code 0). Xlib answers
// every later request on a dead connection at once, without a word to the
// handler, and the libraries take those answers as they are: once the look
// has found the loss, nothing may ask SDL's video, its renderer or the GL
// driver anything more.
void EndIfDisplayLost();

// The socket of the watched window's connection, -1 for none (another
// video driver, no window yet).
int WatchedConnectionSocket();

// True once the connection of the watched window was lost. Any thread may
// ask.
bool DisplayLost();
// The server whose connection was lost, for the log; empty while it is
// there.
std::string DisplayLossCause();

// True once the connection to the server was lost for real (the marks for
// tests don't count). Any thread may ask.
bool DisplayConnectionGone();

// Marks the display as lost as Xlib's word would (tests); false clears the
// mark.
void SetDisplayLostForTest(bool lost);
