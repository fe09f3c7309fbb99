#pragma once
// The game window destroyed by another program (an X client that destroys
// windows it does not own). The program learns of it in two ways: the X
// server tells it the window was destroyed, or a request on the window fails
// because the window is gone. SDL's own X error handler must never see that
// failure: from inside Xlib's error handling it asks the server for the
// display modes and waits for an answer that never comes, and the handler it
// passes the error on to ends the process. Here such an error is only noted;
// the frame and every quit watch then take the lost window as a quit (the
// GL driver's read of the window's size is the one exception: see
// WindowLostNow). The GL driver's own requests about the window fail with
// the GL extension's error codes; they count too.
// Only the X11 video driver is watched; with any other driver the window is
// never lost.
#include <string>

struct SDL_Window;

// Before SDL starts its video: the game's X error handler goes under the
// one SDL puts in, so it is there again when SDL ends and closes its
// connections to the server (the watch puts it over SDL's too, from the
// window's making on). No X error reaches Xlib's default handler, which
// prints it and ends the process with exit(): an error the watch does not
// take as the window's loss (one about a window of another program's, such
// as a window manager's frame gone while SDL translated coordinates from
// it; the input focus SDL sets on a window not viewable yet; any other) is
// noted in the log and passed over. When the game's window went with a
// window manager's frame, the server's word that it was destroyed follows
// and is taken as ever.
void PrepareWindowLossWatch();
// The window's making, in three steps, each on the main thread. Another
// program destroying the window at any moment of it ends the start (with
// one line, EndForWindowGoneInLibrary): an X error of a window gone, the
// server's word that the window was destroyed, read at once even while SDL
// waits inside Xlib for the window to map, or that word found after a step.
// Just before SDL makes the window (hidden: SDL would wait to see a shown
// one mapped before the watch knows it): an error of a window gone, about a
// window of the game's own, ends the start from here.
void WatchWindowCreation();
// Once the window is made and before its renderer is: the server's word
// that a window of the game's own was destroyed is read as it comes; the
// window destroyed already ends the start here. SDL may destroy the window
// itself to make it anew for the renderer: not a loss.
void WatchRendererMaking(SDL_Window* window);
// Once the renderer is made and before the window is shown: the window the
// renderer was made on, destroyed already, ends the start here; destroyed
// while SDL waits for it to map, there.
void WatchWindowShowing(SDL_Window* window);
// Starts watching the window: after its renderer is made (SDL makes the X
// window anew for a renderer that needs other window flags) and it is
// shown, before anything is drawn. Ends the watch of the window's making
// (the window destroyed meanwhile still ends the start).
void WatchWindowLoss(SDL_Window* window);
// True once the window was found destroyed; stays true until the next watch
// starts. Any thread may ask.
bool WindowLost();
// Reads what the X server has sent so far (its word that the window was
// destroyed, errors about the window among it), without waiting for more
// and without taking any other event from SDL, and answers WindowLost. When
// the server sent nothing, it costs one look at the connection, far less
// than a pump of SDL's events. The frame asks it before it draws and again
// before it presents: Mesa's software GL driver reads the window's size at
// its first drawing to the window after a present (in the present itself
// when SDL batches the drawing, else at the frame's first drawing); from a
// window that is gone that read fails, and the driver copies past its own
// buffers. The window can still go in the moment between this answer and
// the driver's read: the failed read then ends the process as a quit from
// inside the error handling (EndForWindowGoneInLibrary).
bool WindowLostNow();
// How the loss was learnt, for the log: the server's word ("destroyed") or
// the X error and the request that failed; empty while the window is there.
std::string WindowLossCause();
// True when the window was lost by the server's word or a failed request on
// it, not by the mark of the tests.
bool WindowLostOnServer();
// Just before SDL destroys the window: when it was lost, SDL's hiding of it
// would wait for the server to say it was unmapped, which it never says of a
// window that is gone; that word is put in the display's queue for it.
void BeforeWindowDestroyed();
// Once the window was destroyed by SDL, waits until the X server answered
// every request, so an error about the dead window reaches the watch and not
// the handler SDL puts back when it ends. Call before SDL_Quit.
void EndWindowLossWatch();

// Marks the window as lost as an X error about it would (tests); false
// clears the mark.
void SetWindowLostForTest(bool lost);

// The game's own look, on the main thread: true when the window or the
// display was found lost; a display lost for real ends the process here
// (EndIfDisplayLost). Asks nothing of SDL.
bool WindowSystemLostNow();

// Nothing may be handed to the video driver any more: the connection to the
// server was lost, or the server said the window was destroyed (or a request
// on it failed because it was gone). SDL would draw, upload, flush its
// batched drawing or wait for the server's answers for a window that is gone.
// The marks for tests don't count: nothing is gone under the driver then.
bool WindowSystemGone();
