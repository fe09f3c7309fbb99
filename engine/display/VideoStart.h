#pragma once
// SDL's video, started first of all: the game is shown on a screen or it does
// not run. Left to choose, SDL tries each video driver it was built with in
// turn (here X11, Wayland, the console's KMS/DRM) and, when none of them can
// reach a display, takes the "offscreen" driver, which draws into memory: the
// game would run unseen, keeping the user folder for itself, and the player's
// next start would be told that the game is already running. Trying a driver
// whose display can't be there is not silent either: libwayland says on
// stderr that XDG_RUNTIME_DIR is not set. So when SDL_VIDEODRIVER names no
// driver, SDL is given the list of the drivers with a screen whose display
// can be had (X11 with DISPLAY set, Wayland with its socket there, KMS/DRM
// with /dev/dri), in SDL's own order; a driver without a screen (offscreen,
// dummy, evdev) is used only when named in SDL_VIDEODRIVER (as the tests
// do), which is kept as it is. When nothing can start, the program says so
// in one line on stderr and ends before it writes its log or takes the user
// folder; an X server that refused the game is said as such, with the
// server's reason. A display that takes the connection and doesn't answer
// is waited for, and said on stderr once it has been silent for
// kDisplayPatienceSeconds (an X server by the start's silence watch,
// engine/display/DisplaySilenceWatch.h; another display by the start's watch, over
// the whole of SDL's start).
#include <string>
#include <vector>

class TStartWatch;

constexpr int kDisplayPatienceSeconds = 5;

// True when the video driver of that name (SDL_GetCurrentVideoDriver) shows
// its windows on a screen.
bool VideoDriverHasScreen(const char* driver);

// Where libwayland looks for the compositor's socket: WAYLAND_DISPLAY (or
// "wayland-0" when unset) when it is an absolute path, else inside
// XDG_RUNTIME_DIR, which must then be an absolute path itself; empty when
// there is nowhere to look.
std::string WaylandSocketPath(const char* waylandDisplay, const char* runtimeDir);

// What of the displays can be had.
struct DisplaysThere
{
    bool x11 = false;     // DISPLAY is set
    bool wayland = false; // the compositor's socket is there (or WAYLAND_SOCKET is given)
    bool console = false; // the console's display devices are there (/dev/dri)
};

// The SDL_VIDEODRIVER list the game gives SDL when the user named none: of
// the drivers SDL was built with (in its order), those with a screen whose
// display is there; comma-separated, empty when there is none.
std::string VideoDriversToTry(const std::vector<std::string>& built, const DisplaysThere& there);

// What a start without a display found, for its line.
struct NoDisplayFacts
{
    // The driver (or list) named in SDL_VIDEODRIVER; null or empty when none
    // was.
    const char* named = nullptr;
    // SDL's reason when its video could not start; null or empty when it
    // started on a driver without a screen or when no driver could reach a
    // display.
    const char* sdlError = nullptr;
    // DISPLAY and WAYLAND_DISPLAY, null when unset.
    const char* display = nullptr;
    const char* wayland = nullptr;
    // The X server named in DISPLAY refused the game, for this reason (may
    // be empty).
    bool refused = false;
    std::string refusal;
};

// The one line said on stderr when no display can be had. Values from the
// environment and the server are shown with their control characters
// replaced and cut to a sensible length.
std::string NoDisplayLine(const NoDisplayFacts& facts);

// The line said on stderr once the display has been silent for that many
// seconds: the game goes on waiting.
std::string DisplaySilentLine(int seconds, const char* display, const char* wayland);

// Starts SDL's video. False, after one line on stderr, when it can't start
// or when no driver was named and the one SDL fell back to has no screen;
// SDL's video is then ended again. The watch says a display other than an
// X server that doesn't answer.
bool StartVideo(TStartWatch& watch);
