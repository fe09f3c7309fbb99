/*
 * Compares and builds 0xAARRGGBB texels for the video tests, with alpha left out of the
 * comparison, and passes on the SDL renderer that ReadTexels draws through.
 */
#include "VideoTestSupport.h"

#include "engine/images/Renderer.h"

#include <algorithm>
#include <cstdlib>

SDL_Renderer* VideoFixture::GetSDLRendererForTests()
{
    return GetSDLRenderer();
}

int ColourDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift : {16, 8, 0})
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

uint32_t Opaque(int r, int g, int b)
{
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}
