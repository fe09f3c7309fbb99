/*
 * Compares the window size SDL reports with the one the X server holds, and hands the server's
 * size to SDL when they differ. AdoptWindowSystemSize drives the sequence: ReadWindowSystemSize
 * fetches the real size, SizeToAdopt decides, then SDL is told and the layout mapping is updated.
 * Built without SDL's X11 driver, the read always fails and SDL's size stays as it is.
 */
#include "engine/display/WindowSize.h"

#include "engine/display/DisplayLoss.h"
#include "engine/app/LayoutMapping.h"
#include "engine/files/Log.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

bool SizeToAdopt(WindowPixels known, WindowPixels real)
{
    // An 800x600 window read as 800x570 is adopted; one read as 0x570 is not.
    if (real.width <= 0 || real.height <= 0)
        return false;
    return real.width != known.width || real.height != known.height;
}

bool ReadWindowSystemSize(SDL_Window* window, WindowPixels& size)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo looks at this version, so it has to be filled in before the call.
    SDL_VERSION(&info.version);
    if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display || info.info.x11.window == 0)
        return false;
    // A lost connection met here is only noted (engine/display/DisplayLoss.h); an
    // error about a window gone goes to the window's watch.
    const TOwnDisplayLook look;
    if (DisplayLost())
        return false;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0)
        return false;
    size.width = attributes.width;
    size.height = attributes.height;
    return size.width > 0 && size.height > 0;
#else
    (void)window;
    (void)size;
    return false;
#endif
}

bool AdoptWindowSystemSize(SDL_Window* window)
{
    if (!window || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0)
        return false;
    WindowPixels real;
    if (!ReadWindowSystemSize(window, real))
        return false;
    WindowPixels known;
    SDL_GetWindowSize(window, &known.width, &known.height);
    if (!SizeToAdopt(known, real))
        return false;
    TLog::Instance()->Printf("the window is %dx%d, not %dx%d: the game fills it", real.width, real.height,
                             known.width, known.height);
    SDL_SetWindowSize(window, real.width, real.height);
    UpdateLayoutMapping();
    return true;
}
