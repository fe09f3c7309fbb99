/*
 * Fits the design layout into the renderer's output and keeps the result in the engine globals.
 * UpdateLayoutMapping measures the output, FitLayout computes the mapping and SetLayoutMapping
 * stores it. Only the scale and the offset are stored, so CurrentLayoutMapping works the size out
 * again from the design size.
 */
#include "engine/app/LayoutMapping.h"

#include "engine/app/EngineGlobals.h"
#include "engine/images/Renderer.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

LayoutMapping FitLayout(int outputWidth, int outputHeight, int designWidth, int designHeight)
{
    LayoutMapping m;
    if (outputWidth <= 0 || outputHeight <= 0 || designWidth <= 0 || designHeight <= 0) {
        m.width = std::max(designWidth, 0);
        m.height = std::max(designHeight, 0);
        return m;
    }
    const float sx = static_cast<float>(outputWidth) / static_cast<float>(designWidth);
    const float sy = static_cast<float>(outputHeight) / static_cast<float>(designHeight);
    // The smaller ratio keeps both sides inside the output: 1366 x 768 into 1920 x 1200 gives
    // min(1.4056, 1.5625), so a layout of 1920 x 1079 with y = 121 / 2 = 60.
    m.scale = std::min(sx, sy);
    // The cap stops rounding from making the layout larger than the output.
    m.width = std::min(outputWidth, static_cast<int>(std::lround(static_cast<float>(designWidth) * m.scale)));
    m.height = std::min(outputHeight, static_cast<int>(std::lround(static_cast<float>(designHeight) * m.scale)));
    m.x = (outputWidth - m.width) / 2;
    m.y = (outputHeight - m.height) / 2;
    return m;
}

void SetLayoutMapping(const LayoutMapping& mapping)
{
    EngineGlobals& g = Globals();
    g.mScaleX = g.mScaleY = mapping.scale;
    g.mLayoutX = mapping.x;
    g.mLayoutY = mapping.y;
}

LayoutMapping CurrentLayoutMapping()
{
    const EngineGlobals& g = Globals();
    LayoutMapping m;
    m.scale = g.mScaleX;
    m.x = g.mLayoutX;
    m.y = g.mLayoutY;
    // Rounded as in FitLayout, but without the cap to the output size.
    m.width = static_cast<int>(std::lround(static_cast<float>(g.mDesignWidth) * g.mScaleX));
    m.height = static_cast<int>(std::lround(static_cast<float>(g.mDesignHeight) * g.mScaleY));
    return m;
}

void UpdateLayoutMapping()
{
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer || !Globals().mWindow)
        return;
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0)
        return;
    const EngineGlobals& g = Globals();
    SetLayoutMapping(FitLayout(width, height, g.mDesignWidth, g.mDesignHeight));
}
