#pragma once
// What an X error that is not the game window's loss is, for the line the
// log gives it before it is passed over (engine/display/WindowLoss.cpp). Knows only
// the protocol's numbers: no Xlib here.

enum class XErrorKind {
    // The input focus set on a window that is mapped but not viewable yet
    // (SDL sets it itself on a window it just showed when it found no window
    // manager; one that is only starting maps the window inside a frame it
    // has not mapped yet): the focus just stays where it was.
    FocusOnWindowNotViewable,
    // About a window (or another resource) of another program's: a window
    // manager's frame, the root window.
    NotTheGames,
    // Any other error of the game's own requests.
    Other,
};

// `code` and `request` as the server sent them (the error code, the failed
// request's major code); `gamesResource`: the resource the error names is
// one of the game's, or it names none.
XErrorKind SortXError(int code, int request, bool gamesResource);

// The words the log line gives the kind.
const char* XErrorKindText(XErrorKind kind);
