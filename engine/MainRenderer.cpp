/*
 * Owns the single SDL renderer of the main window, replacing the old one on each creation.
 */
#include "engine/MainRenderer.h"

#include <SDL.h>

namespace {
SDL_Renderer* gRenderer = nullptr;
}

SDL_Renderer* CreateMainRenderer(SDL_Window* window)
{
    DestroyMainRenderer();
    if (!window)
        return nullptr;
    gRenderer = SDL_CreateRenderer(window, -1,
                                   SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    // An index of -1 with no flags lets SDL take the first driver that works, so vsync is not
    // assured.
    if (!gRenderer)
        gRenderer = SDL_CreateRenderer(window, -1, 0);
    return gRenderer;
}

SDL_Renderer* GetMainRenderer()
{
    return gRenderer;
}

void DestroyMainRenderer()
{
    if (gRenderer)
        SDL_DestroyRenderer(gRenderer);
    gRenderer = nullptr;
}
