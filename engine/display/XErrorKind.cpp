#include "engine/display/XErrorKind.h"

namespace {

// The core protocol's error codes (X11/X.h) whose resource id names a
// resource, and the ones looked at here.
constexpr int kBadWindow = 3;
constexpr int kBadPixmap = 4;
constexpr int kBadCursor = 6;
constexpr int kBadFont = 7;
constexpr int kBadMatch = 8;
constexpr int kBadDrawable = 9;
constexpr int kBadColor = 12;
constexpr int kBadGC = 13;
// The SetInputFocus request's major code (X11/Xproto.h).
constexpr int kSetInputFocus = 42;

bool NamesAResource(int code)
{
    switch (code) {
    case kBadWindow:
    case kBadPixmap:
    case kBadCursor:
    case kBadFont:
    case kBadDrawable:
    case kBadColor:
    case kBadGC:
        return true;
    default:
        return false;
    }
}

} // namespace

XErrorKind SortXError(int code, int request, bool gamesResource)
{
    if (request == kSetInputFocus && code == kBadMatch)
        return XErrorKind::FocusOnWindowNotViewable;
    if (NamesAResource(code) && !gamesResource)
        return XErrorKind::NotTheGames;
    return XErrorKind::Other;
}

const char* XErrorKindText(XErrorKind kind)
{
    switch (kind) {
    case XErrorKind::FocusOnWindowNotViewable:
        return "the input focus set on a window not viewable yet";
    case XErrorKind::NotTheGames:
        return "a window not the game's";
    case XErrorKind::Other:
        break;
    }
    return "a request of the game's";
}
