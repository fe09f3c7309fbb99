/*
 * Tells a callback when the X server reports that a window created on this program's own
 * connection was destroyed, by hooking Xlib's wire conversion; without X11 the same functions do
 * nothing.
 */
#include "engine/OwnWindows.h"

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
    // The earlier converter runs first because it fills in the event read below; its result is
    // passed on unchanged.
    const Bool queued = gPrevious ? gPrevious(display, event, wire) : False;
    if (queued && display == gHooked && event->type == DestroyNotify && !event->xany.send_event &&
        OwnResource(display, event->xdestroywindow.window)) {
        if (const OwnWindowDestroyedCall call = gCall.load())
            call(event->xdestroywindow.window);
    }
    return queued;
}

} // namespace

bool OwnResource(_XDisplay* display, unsigned long id)
{
    if (!display || id == 0)
        return false;
    // The bits outside the mask name the client: with base 0x400000 and mask 0x1fffff, 0x400005 is
    // ours and 0x600005 is not.
    return (id & ~display->resource_mask) == display->resource_base;
}

void HookOwnWindowDestroyed(_XDisplay* display, OwnWindowDestroyedCall call)
{
    UnhookOwnWindowDestroyed();
    if (!display)
        return;
    // Stored before the converter goes in, so the first event already finds its callback.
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

#else

bool OwnResource(_XDisplay*, unsigned long)
{
    return false;
}

void HookOwnWindowDestroyed(_XDisplay*, OwnWindowDestroyedCall) {}

void UnhookOwnWindowDestroyed() {}

#endif
