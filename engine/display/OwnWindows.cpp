#include "engine/display/OwnWindows.h"

#include <SDL_config.h>

#include <atomic>

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's interface for extensions: the connection's resource ids and the
// conversion of the server's events.
#include <X11/Xlibint.h>

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

Display* gHooked = nullptr;
WireToEvent gPrevious = nullptr;
std::atomic<OwnWindowDestroyedCall> gCall{nullptr};

// Xlib's conversion of a DestroyNotify from the wire, with the hook's look
// after it.
Bool OnDestroyNotify(Display* display, XEvent* event, xEvent* wire)
{
    const Bool queued = gPrevious ? gPrevious(display, event, wire) : False;
    if (queued && display == gHooked && event->type == DestroyNotify && !event->xany.send_event &&
        OwnResource(display, event->xdestroywindow.window)) {
        if (const OwnWindowDestroyedCall call = gCall.load())
            call(event->xdestroywindow.window);
    }
    return queued;
}

Display* gErrorsHooked = nullptr;
int gErrorsExtension = 0;
std::atomic<ReplyErrorCall> gErrorCall{nullptr};

// Xlib's look at an error of a request that waits for a reply, given to
// every extension of the connection before the handler: the hook's first,
// then "not taken" (0), so the error goes on as before.
int OnReplyError(Display* display, xError* error, XExtCodes*, int*)
{
    if (display == gErrorsHooked) {
        if (const ReplyErrorCall call = gErrorCall.load())
            call(display, error->errorCode, error->resourceID, error->majorCode);
    }
    return 0;
}

} // namespace

bool OwnResource(_XDisplay* display, unsigned long id)
{
    if (!display || id == 0)
        return false;
    return (id & ~display->resource_mask) == display->resource_base;
}

void HookOwnWindowDestroyed(_XDisplay* display, OwnWindowDestroyedCall call)
{
    UnhookOwnWindowDestroyed();
    if (!display)
        return;
    gCall.store(call);
    gPrevious = XESetWireToEvent(display, DestroyNotify, OnDestroyNotify);
    gHooked = display;
}

void UnhookOwnWindowDestroyed()
{
    if (!gHooked)
        return;
    XESetWireToEvent(gHooked, DestroyNotify, gPrevious);
    gHooked = nullptr;
    gPrevious = nullptr;
    gCall.store(nullptr);
}

void HookReplyErrors(_XDisplay* display, ReplyErrorCall call)
{
    UnhookReplyErrors();
    if (!display)
        return;
    // An extension of the game's own on the connection, known to Xlib
    // only: no request.
    XExtCodes* codes = XAddExtension(display);
    if (!codes)
        return;
    gErrorCall.store(call);
    gErrorsExtension = codes->extension;
    XESetError(display, gErrorsExtension, OnReplyError);
    gErrorsHooked = display;
}

void UnhookReplyErrors()
{
    if (!gErrorsHooked)
        return;
    XESetError(gErrorsHooked, gErrorsExtension, nullptr);
    gErrorsHooked = nullptr;
    gErrorCall.store(nullptr);
}

#else

bool OwnResource(_XDisplay*, unsigned long)
{
    return false;
}

void HookOwnWindowDestroyed(_XDisplay*, OwnWindowDestroyedCall) {}

void UnhookOwnWindowDestroyed() {}

void HookReplyErrors(_XDisplay*, ReplyErrorCall) {}

void UnhookReplyErrors() {}

#endif
