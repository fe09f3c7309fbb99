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

// Before SDL starts its video: a handler of the watch's own goes under the
// one SDL puts in, so it is there again when SDL ends and closes its
// connections to the server. Lets every error it does not take go on as
// before.
void PrepareWindowLossWatch();
// Once the window is made and before its renderer is: an error of a window
// gone on its connection while the renderer is made (another program
// destroyed it) ends the start there (EndForWindowGoneInLibrary).
void WatchWindowMaking(SDL_Window* window);
// Starts watching the window: after its renderer is made (SDL makes the X
// window anew for a renderer that needs other window flags) and before
// anything is drawn.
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
