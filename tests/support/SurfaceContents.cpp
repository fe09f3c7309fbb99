/*
 * Flattens a surface into a string, readable facts first and raw palette and pixel bytes after
 * them, so comparing two strings compares the surfaces.
 */
#include "support/SurfaceContents.h"

#include <SDL.h>

std::string SurfaceContents(SDL_Surface* s)
{
    if (!s)
        return std::string();
    std::string all = std::to_string(s->w) + "x" + std::to_string(s->h) + " " +
                      SDL_GetPixelFormatName(s->format->format) + "\n";
    if (const SDL_Palette* palette = s->format->palette) {
        for (int i = 0; i < palette->ncolors; ++i) {
            const SDL_Color& c = palette->colors[i];
            all += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b), static_cast<char>(c.a)};
        }
    }
    Uint32 key = 0;
    // The call fails when no key is set, so a key of 0 still differs from having none.
    all += SDL_GetColorKey(s, &key) == 0 ? "key " + std::to_string(key) + "\n" : "no key\n";
    const size_t rowBytes = static_cast<size_t>(s->w) * s->format->BytesPerPixel;
    for (int y = 0; y < s->h; ++y)
        all.append(static_cast<const char*>(s->pixels) + static_cast<size_t>(y) * s->pitch, rowBytes);
    return all;
}
