#pragma once
// What Xlib knows of the game's own windows on a connection, learnt
// without a request to the server: whether a resource id is one the server
// gave the game's connection, and the server's word that one of the game's
// windows was destroyed, seen the moment Xlib reads it from the connection
// (also while SDL waits inside Xlib for another event, which a window that
// is gone never sends).
// Only for the X11 video driver.

struct _XDisplay;

// True when the id is one of the connection's own resources (a window,
// pixmap or GL drawable the game made on it). Makes no request.
bool OwnResource(_XDisplay* display, unsigned long id);

// Called inside Xlib's reading of the connection, on the thread that reads,
// with the connection held: it may make no X request.
using OwnWindowDestroyedCall = void (*)(unsigned long window);

// From now on, each time Xlib reads the server's word that a window of the
// connection's own was destroyed (a word the server made, not one another
// client sent), `call` gets the window; the word still goes to the event
// queue as before. One connection at a time: a second hook replaces the
// first.
void HookOwnWindowDestroyed(_XDisplay* display, OwnWindowDestroyedCall call);
// Xlib's reading as it was before the hook. Only while the hooked
// connection is open.
void UnhookOwnWindowDestroyed();

// An X error about to be given to the process's handler, on the thread
// whose request failed, with the connection held (it may make no X
// request): the error's code, the resource it names, the request's major
// code.
using ReplyErrorCall = void (*)(_XDisplay* display, int code, unsigned long resource, int request);

// From now on, the error of each request on the connection that waits for
// a reply (the only ones whose caller goes on with what the server
// answered) goes to `call` first, before any handler: SDL puts handlers of
// its own in for a while (making the GL context), which take every error
// and let the caller go on with a reply it never got. The error then goes
// on as before. One connection at a time; while the connection is open.
void HookReplyErrors(_XDisplay* display, ReplyErrorCall call);
void UnhookReplyErrors();
