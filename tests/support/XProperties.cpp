/*
 * Reads one property with a single request and copies its items out of Xlib's buffer. The result
 * stays empty unless both the type and the 32-bit format match.
 */
#include "support/XProperties.h"

#include <X11/Xlib.h>

std::vector<unsigned long> ReadPropertyItems(Display* display, Window window, const char* name, Atom type)
{
    std::vector<unsigned long> items;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, type, &actualType,
                           &format, &count, &after, &data) == Success &&
        data && actualType == type && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    // Xlib can hand back a buffer even when the type differs or there are no items, so it is freed
    // apart from the check above.
    if (data)
        XFree(data);
    return items;
}
