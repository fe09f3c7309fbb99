/*
 * Works out the size the game runs at and puts the display into full screen or window mode.
 * SetDisplayMode takes the desktop size held in the engine globals, lets ComputeRealResolution
 * turn it into a resolution and writes that back to the globals. Only when asked to apply does it
 * also fit the layout and switch the window. A desktop that is too low overrides a request for a
 * window.
 */
#include "game/Settings.h"

#include "engine/display/Display.h"
#include "engine/app/EngineGlobals.h"
#include "engine/app/LayoutMapping.h"
#include "engine/files/Log.h"
#include "engine/files/Platform.h"

// Landscape keeps the desktop size, except for a window on a small desktop, where one short side
// is enough: 1920x800 gives 1024x600, while 1920x1080 stays as it is.
Resolution ComputeRealResolution(int desktopWidth, int desktopHeight, bool portrait, bool fullscreen)
{
    Resolution real{desktopWidth, desktopHeight};
    if (!portrait) {
        if (!fullscreen && (desktopWidth <= 1024 || desktopHeight <= 800))
            real = {1024, 600};
    } else if (!fullscreen && (desktopWidth <= 800 || desktopHeight <= 1024)) {
        real = {600, 800};
    } else {
        real.height = 1366; // the design width
    }
    return real;
}

bool DesktopAllowsWindow(int desktopHeight)
{
    // An unknown desktop size (0) is not known to be small.
    return desktopHeight <= 0 || desktopHeight > 600;
}

void TMySettings::SetDisplayMode(bool fullscreen, bool apply)
{
    EngineGlobals& g = Globals();
    TLog* log = TLog::Instance();
    SetupResolution();
    log->Printf("mWidthBeforeStart %d  mHeightBeforeStart %d", g.mWidthBeforeStart, g.mHeightBeforeStart);
    // Has to come before the resolution is computed, which depends on the final mode. A desktop
    // 600 high is refused a window, one 601 high is not.
    if (!fullscreen && !DesktopAllowsWindow(g.mHeightBeforeStart)) {
        log->Printf("the desktop is %d pixels high: the game stays full screen", g.mHeightBeforeStart);
        fullscreen = true;
    }

    const Resolution real = ComputeRealResolution(g.mWidthBeforeStart, g.mHeightBeforeStart, g.mPortrait != 0,
                                                  fullscreen);
    // Stored even without apply, so the globals and the log line below show the new values while
    // the window stays as it was.
    g.mRealResolutionWidth = real.width;
    g.mRealResolutionHeight = real.height;

    if (apply) {
        g.offsetx = 0;
        const int width = fullscreen ? g.mRealResolutionWidth : g.mWindowedResolutionWidth;
        const int height = fullscreen ? g.mRealResolutionHeight : g.mWindowedResolutionHeight;
        // The layout keeps its aspect in the size asked for, and then in the
        // size the window really got.
        SetLayoutMapping(FitLayout(width, height, GetDesignWidth(), GetDesignHeight()));
        TPlatform::Instance()->SetWindowMode(width, height, fullscreen);
        UpdateLayoutMapping();
    }

    log->Printf("update display fullscreen = %d mRealResolutionWidth =  %d  mRealResolutionHeight = %d  "
                "mWindowedResolutionWidth =  %d  mWindowedResolutionHeight = %d offsetx = %d  offsety = %d",
                fullscreen ? 1 : 0, g.mRealResolutionWidth, g.mRealResolutionHeight, g.mWindowedResolutionWidth,
                g.mWindowedResolutionHeight, g.offsetx, g.offsety);
    log->Printf("scalex=%f scaley=%f", static_cast<double>(g.mScaleX), static_cast<double>(g.mScaleY));

    if (apply)
        ReadFullscreenState();
}
