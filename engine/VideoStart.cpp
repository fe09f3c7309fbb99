#include "engine/VideoStart.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// SDL 2's Linux drivers that show their windows on a screen: the X server,
// the Wayland compositor, the console's own display (KMS/DRM), and the
// framebuffer and board drivers some builds carry. "offscreen", "dummy" and
// "evdev" (the dummy with the console's input) have none.
const char* const kDriversWithScreen[] = {"x11", "wayland", "kmsdrm", "directfb", "rpi", "vivante"};

constexpr size_t kMaxShownBytes = 100;

// An environment value as the line shows it: quoted, control characters
// replaced, cut short; "unset" when there is none.
std::string Shown(const char* value)
{
    if (!value)
        return "unset";
    std::string text = "\"";
    const size_t length = std::strlen(value);
    for (size_t i = 0; i < length && i < kMaxShownBytes; ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        text += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    }
    if (length > kMaxShownBytes)
        text += "...";
    return text + "\"";
}

} // namespace

bool VideoDriverHasScreen(const char* driver)
{
    if (!driver)
        return false;
    for (const char* known : kDriversWithScreen) {
        if (SDL_strcasecmp(driver, known) == 0)
            return true;
    }
    return false;
}

std::string NoDisplayLine(const char* named, const char* sdlError, const char* display, const char* wayland)
{
    const std::string tried = "DISPLAY " + Shown(display) + ", WAYLAND_DISPLAY " + Shown(wayland);
    std::string line = "no display to show the game on: ";
    if (named && *named) {
        line += "the video driver named in SDL_VIDEODRIVER, " + Shown(named) + ", can't start";
    } else if (sdlError && *sdlError) {
        line += "SDL's video can't start";
    } else {
        line += "neither an X server nor Wayland nor the console's display could be reached";
    }
    line += " (" + tried;
    if (sdlError && *sdlError)
        line += "; " + Shown(sdlError);
    return line + "); the game ends";
}

bool StartVideo()
{
    // SDL reads the variable itself; an empty one names nothing.
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool chosen = named && *named;
    const char* reason = nullptr;
    // Sound is OpenAL's: SDL's own audio is never started.
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        reason = SDL_GetError();
    else if (chosen || VideoDriverHasScreen(SDL_GetCurrentVideoDriver()))
        return true;
    const std::string line =
        NoDisplayLine(named, reason, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    SDL_Quit();
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    return false;
}
