#pragma once
// SDL's video, started first of all: the game is shown on a screen or it does
// not run. Left to choose, SDL tries each video driver it was built with in
// turn (here X11, Wayland, the console's KMS/DRM) and, when none of them can
// reach a display, takes the "offscreen" driver, which draws into memory: the
// game would run unseen, keeping the user folder for itself, and the player's
// next start would be told that the game is already running. So a driver
// without a screen (offscreen, dummy, evdev) is used only when named in
// SDL_VIDEODRIVER (as the tests do); otherwise, and when the named driver
// can't start, the program says so in one line on stderr and ends before it
// writes its log or takes the user folder.
#include <string>

// True when the video driver of that name (SDL_GetCurrentVideoDriver) shows
// its windows on a screen.
bool VideoDriverHasScreen(const char* driver);

// The one line said on stderr when no display can be had. named is the
// driver named in SDL_VIDEODRIVER (null or empty when none was), sdlError
// SDL's reason (null or empty when SDL's video started, on a driver without
// a screen), display and wayland the values of DISPLAY and WAYLAND_DISPLAY
// (null when unset). Values from the environment are shown with their
// control characters replaced and cut to a sensible length.
std::string NoDisplayLine(const char* named, const char* sdlError, const char* display, const char* wayland);

// Starts SDL's video. False, after one line on stderr, when it can't start
// or when no driver was named and the one SDL fell back to has no screen;
// SDL's video is then ended again.
bool StartVideo();
