#pragma once
// Everything a decoded image surface holds, as one string two decodings can
// be compared by: size, pixel format, palette, colour key and the pixel
// bytes of every row (without the padding at the rows' ends).
#include <string>

struct SDL_Surface;

// Empty for no surface.
std::string SurfaceContents(SDL_Surface* s);
