#include "engine/display/Display.h"

#include "engine/app/EngineGlobals.h"
#include "engine/files/Log.h"
#include "engine/files/Platform.h"
#include "engine/display/WindowPlace.h"
#include "engine/display/WindowSize.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {
constexpr float kDesignAspect = 1366.0f / 768.0f;
constexpr float kAspectTolerance = 0.1f;
// Room left around a window that no listed mode fits: its frame at the sides,
// its title bar and a panel above or below.
constexpr int kFrameSides = 16;
constexpr int kFrameTopAndBottom = 64;
// The window when the desktop's size is unknown.
constexpr WindowSize kUnknownDesktopWindow{1024, 576};

// The largest window of the design's aspect that fits the desktop with room
// for its frame.
WindowSize LargestWideWindow(int desktopWidth, int desktopHeight)
{
    const int roomWidth = desktopWidth - kFrameSides;
    const int roomHeight = desktopHeight - kFrameTopAndBottom;
    if (roomWidth <= 0 || roomHeight <= 0)
        return kUnknownDesktopWindow;
    const long long widthByHeight = static_cast<long long>(roomHeight) * 1366 / 768;
    const int width = static_cast<int>(std::min<long long>(roomWidth, widthByHeight));
    const int height = static_cast<int>(static_cast<long long>(width) * 768 / 1366);
    if (width <= 0 || height <= 0)
        return kUnknownDesktopWindow;
    return {width, height};
}

bool gGameFullscreen = false;

// The work area of the window's display (the screen less the window
// manager's panels; the screen when that is not known); false when neither
// is known.
bool ReadWorkArea(SDL_Window* window, SDL_Rect& work)
{
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0)
        return false;
    if (SDL_GetDisplayUsableBounds(display, &work) == 0 && work.w > 0 && work.h > 0)
        return true;
    return SDL_GetDisplayBounds(display, &work) == 0 && work.w > 0 && work.h > 0;
}

// Half of a difference of sizes, rounded down (as a centred position is).
int HalfDown(int difference)
{
    return difference >= 0 ? difference / 2 : -((1 - difference) / 2);
}

// Where the window goes as a window, at the size asked for: where it was
// before it went full screen (its centre kept, so the same place when its
// size is the same), or, when that is not known, centred in the work area
// with its frame; its frame kept inside the work area. Where the window
// manager put it is read back, and corrected once when it is not there.
void PlaceWindowed(SDL_Window* window, const std::optional<WindowPlace>& before, const FrameEdges& frame, int width,
                   int height)
{
    SDL_Rect work{0, 0, 0, 0};
    const bool workKnown = ReadWorkArea(window, work);
    if (!before && !workKnown) {
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        return;
    }
    WindowAim aim;
    aim.workArea = workKnown ? ScreenBox{work.x, work.y, work.w, work.h} : ScreenBox{};
    aim.area = ScreenBox{0, 0, width, height};
    aim.centred = !before;
    if (before) {
        aim.area.x = before->area.x + HalfDown(before->area.width - width);
        aim.area.y = before->area.y + HalfDown(before->area.height - height);
    }
    const PutResult put = PutWindow(window, aim, before ? before->frame : frame);
    if (!put.first)
        TLog::Instance()->Printf("the window manager put the window at %d,%d, not where it was asked: asked for "
                                 "%d,%d by the difference",
                                 put.got.x, put.got.y, put.again.x, put.again.y);
}

std::vector<DisplayModeInfo> ReadDisplayModes()
{
    std::vector<DisplayModeInfo> modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
            continue;
        DisplayModeInfo info;
        info.width = static_cast<unsigned>(mode.w);
        info.height = static_cast<unsigned>(mode.h);
        info.format = mode.format;
        modes.push_back(info);
    }
    return modes;
}
} // namespace

DisplayModeList BuildDisplayModeList(const std::vector<DisplayModeInfo>& modes)
{
    DisplayModeList list;
    for (DisplayModeInfo mode : modes) {
        if (mode.format != SDL_PIXELFORMAT_RGB888 && mode.format != SDL_PIXELFORMAT_ARGB8888)
            continue;
        if (mode.width == 0 || mode.height == 0)
            continue;
        const uint64_t area = uint64_t(mode.width) * mode.height;
        const auto sameArea = [area](const DisplayModeInfo& m) { return uint64_t(m.width) * m.height == area; };
        if (std::any_of(list.begin(), list.end(), sameArea))
            continue;
        const unsigned larger = std::max(mode.width, mode.height);
        const unsigned smaller = std::min(mode.width, mode.height);
        mode.aspect = static_cast<float>(larger) / static_cast<float>(smaller);
        list.push_back(mode);
    }
    std::stable_sort(list.begin(), list.end(), [](const DisplayModeInfo& a, const DisplayModeInfo& b) {
        return uint64_t(a.width) * a.height > uint64_t(b.width) * b.height;
    });
    return list;
}

WindowSize ChooseWindowedSize(const DisplayModeList& list, int desktopWidth, int desktopHeight, bool* found)
{
    for (const DisplayModeInfo& mode : list) {
        if (std::fabs(mode.aspect - kDesignAspect) > kAspectTolerance)
            continue;
        if (static_cast<int>(mode.width) < desktopWidth && static_cast<int>(mode.height) < desktopHeight) {
            if (found)
                *found = true;
            return {static_cast<int>(mode.width), static_cast<int>(mode.height)};
        }
    }
    if (found)
        *found = false;
    return LargestWideWindow(desktopWidth, desktopHeight);
}

void SetupResolution()
{
    EngineGlobals& g = Globals();
    TLog* log = TLog::Instance();
    const DisplayModeList list = BuildDisplayModeList(ReadDisplayModes());

    g.mRealResolutionWidth = GetDesignWidth();
    g.mRealResolutionHeight = GetDesignHeight();
    if (g.mWidthBeforeStart < g.mHeightBeforeStart) {
        g.mPortrait = 1;
        log->Printf("portrait mode");
        std::swap(g.mRealResolutionWidth, g.mRealResolutionHeight);
    } else {
        g.mPortrait = 0;
    }
    log->Printf("mRealResolutionWidth =  %d  mRealResolutionHeight = %d", g.mRealResolutionWidth,
                g.mRealResolutionHeight);

    bool found = false;
    const WindowSize windowed = ChooseWindowedSize(list, g.mWidthBeforeStart, g.mHeightBeforeStart, &found);
    if (!found)
        log->Printf("ratio = 1366.0f / 768.0f");
    g.mWindowedResolutionWidth = windowed.width;
    g.mWindowedResolutionHeight = windowed.height;
}

bool IsGameFullscreen()
{
    return gGameFullscreen;
}

void SetGameFullscreen(bool fullscreen)
{
    gGameFullscreen = fullscreen;
}

bool IsWindowFullscreen()
{
    SDL_Window* window = Globals().mWindow;
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == SDL_WINDOW_FULLSCREEN;
}

int GetDesignWidth()
{
    return Globals().mDesignWidth;
}

int GetDesignHeight()
{
    return Globals().mDesignHeight;
}

int GetWindowWidth()
{
    const EngineGlobals& g = Globals();
    return IsWindowFullscreen() ? g.mRealResolutionWidth : g.mWindowedResolutionWidth;
}

int GetWindowHeight()
{
    const EngineGlobals& g = Globals();
    return IsWindowFullscreen() ? g.mRealResolutionHeight : g.mWindowedResolutionHeight;
}

void TPlatform::SetWindowMode(int width, int height, bool fullscreen)
{
    SDL_Window* window = Window();
    if (!window)
        return;
    TLog* log = TLog::Instance();
    // Every move below names the window's place, under a manager that
    // would otherwise put its frame's corner there.
    AskMovesByOwnPlace(window);
    const bool wasWindow = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0;
    WindowPlace now;
    const bool nowRead = wasWindow && ReadWindowPlace(window, now);
    // Where the window is as a window, for the way back from full screen
    // (not the place it was made at, before its mode was first set).
    if (nowRead)
        mWindowReturn.frame = now.frame;
    if (fullscreen && wasWindow) {
        mWindowReturn.before.reset();
        if (mWindowReturn.placed && nowRead)
            mWindowReturn.before = now;
    }

    SDL_ClearError();
    log->Printf("SDL_SetWindowDisplayMode  w=%d h=%d", width, height);
    SDL_DisplayMode mode{};
    mode.format = SDL_PIXELFORMAT_RGB888;
    mode.w = width;
    mode.h = height;
    mode.refresh_rate = 0;
    if (SDL_SetWindowDisplayMode(window, &mode) != 0)
        log->Printf("ERROR SET DISPLAY MODE: %s", SDL_GetError());

    if (fullscreen) {
        // Without a window manager the request alone leaves the window as it
        // was while SDL reports the screen's size: the window is first given
        // the screen's corner and size itself, so it covers the screen either
        // way.
        SDL_Rect screen{0, 0, width, height};
        const int display = SDL_GetWindowDisplayIndex(window);
        if (display >= 0)
            SDL_GetDisplayBounds(display, &screen);
        SDL_SetWindowPosition(window, screen.x, screen.y);
        SDL_SetWindowSize(window, width, height);
        // Maximised first, as a window the size of the screen is: a window
        // manager then takes it out of its frame as it makes it full
        // screen (fluxbox otherwise leaves it below its title bar).
        SDL_MaximizeWindow(window);
        log->Printf("SDL_SetWindowFullscreen  full = 1 w = %d h = %d", width, height);
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
            log->Printf("Error SDL_SetWindowFullscreen");
        // A manager that knows no full screen keeps its frame around the
        // window, the frame's corner at the screen's: the window is moved
        // so that it covers the screen.
        ScreenBox got;
        if (CoverScreen(window, ScreenBox{screen.x, screen.y, width, height}, got))
            log->Printf("full screen: the window manager put the window at %d,%d (%dx%d): moved to cover the screen",
                        got.x, got.y, got.width, got.height);
    } else {
        const uint32_t started = SDL_GetTicks();
        log->Printf("SDL_SetWindowFullscreen  full = 0 w=%d h=%d", width, height);
        if (SDL_SetWindowFullscreen(window, 0) != 0)
            log->Printf("Error SDL_SetWindowFullscreen");
        log->Printf("END SDL_SetWindowFullscreen = %d", static_cast<int>(SDL_GetTicks() - started));
        // No longer maximised (as it was for full screen): a window of the
        // windowed size would say so.
        if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0)
            SDL_RestoreWindow(window);
        log->Printf("SDL_SetWindowSize  w = %d   h= %d ", width, height);
        // Give the system time to settle the window between the steps.
        SDL_Delay(100);
        SDL_SetWindowSize(window, width, height);
        SDL_Delay(100);
        const char* error = SDL_GetError();
        if (error && error[0] != '\0')
            log->Printf("ERROR: %s", error);
        // Back from full screen where it was before, not centred anew;
        // asked for by the window's own place, so a manager that frames it
        // again as it leaves full screen does not put it lower by its title
        // bar.
        PlaceWindowed(window, wasWindow ? std::nullopt : mWindowReturn.before, mWindowReturn.frame, width, height);
        mWindowReturn.before.reset();
        mWindowReturn.placed = true;
    }

    if (fullscreen)
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    // A window manager that keeps the window at a size of its own (a
    // maximised window) leaves the request unanswered: the game fills the
    // size the window has.
    AdoptWindowSystemSize(window);
    int actualWidth = 0;
    int actualHeight = 0;
    SDL_GetWindowSize(window, &actualWidth, &actualHeight);
    log->Printf("set window size: w=%d h=%d  neww=%d newh=%d", width, height, actualWidth, actualHeight);
}
