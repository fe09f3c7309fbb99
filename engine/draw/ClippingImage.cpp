#include "engine/draw/ClippingImage.h"

#include <SDL.h>

void TClippingImage::Draw(float parentAlpha)
{
    SDL_Renderer* renderer = GetSDLRenderer();
    // A rectangle with an edge beyond the renderer's reach is not set (SDL
    // would overflow scaling it): the picture draws unclipped, as under a
    // clip scope.
    if (!renderer || (clip.x == 0 && clip.y == 0 && clip.w == 0 && clip.h == 0) || !ClipRectInRange(clip)) {
        StaticImage::Draw(parentAlpha);
        return;
    }
    const SDL_Rect rect{clip.x, clip.y, clip.w, clip.h};
    SDL_RenderSetClipRect(renderer, &rect);
    StaticImage::Draw(parentAlpha);
    SDL_RenderSetClipRect(renderer, nullptr);
}
