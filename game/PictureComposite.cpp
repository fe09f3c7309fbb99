#include "game/PictureComposite.h"

#include "engine/app/EngineGlobals.h"
#include "engine/images/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace {

// The largest side of the texture made from the layout's size.
constexpr int kMaxCompositeSide = 16384;

// A rectangle in design units as whole output pixels at the render scale,
// grown to cover every pixel it touches.
SDL_Rect ToPixels(const PictureRect& area, float scaleX, float scaleY, int width, int height)
{
    const int x0 = std::clamp(static_cast<int>(std::floor(static_cast<float>(area.x) * scaleX)), 0, width);
    const int y0 = std::clamp(static_cast<int>(std::floor(static_cast<float>(area.y) * scaleY)), 0, height);
    const int x1 = std::clamp(static_cast<int>(std::ceil(static_cast<float>(area.x + area.w) * scaleX)), 0, width);
    const int y1 = std::clamp(static_cast<int>(std::ceil(static_cast<float>(area.y + area.h) * scaleY)), 0, height);
    return SDL_Rect{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

} // namespace

bool PictureComposite::Prepare()
{
    SDL_Renderer* renderer = GetSDLRenderer();
    int width = 0, height = 0;
    if (renderer) {
        // The layout at the render scale, wherever the drawing goes: the
        // window's output and the kept frame (the layout alone, without the
        // bars beside it) differ in size, and a texture made for whichever
        // was drawn last would be made anew every time the other is.
        float scaleX = 0.0f, scaleY = 0.0f;
        SDL_RenderGetScale(renderer, &scaleX, &scaleY);
        const EngineGlobals& g = Globals();
        const float w = std::ceil(static_cast<float>(g.mDesignWidth) * scaleX);
        const float h = std::ceil(static_cast<float>(g.mDesignHeight) * scaleY);
        if (w >= 1.0f && h >= 1.0f && w <= static_cast<float>(kMaxCompositeSide) && h <= static_cast<float>(kMaxCompositeSide)) {
            width = static_cast<int>(w);
            height = static_cast<int>(h);
        } else if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) {
            width = height = 0;
        }
    }
    return mSlot.Prepare(renderer, width, height);
}

void PictureComposite::Begin(const PictureRect& area)
{
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer || !mSlot.IsReady() || mDrawing)
        return;
    SavedState& s = mSaved;
    s.target = SDL_GetRenderTarget(renderer);
    SDL_RenderGetScale(renderer, &s.scaleX, &s.scaleY);
    s.clipEnabled = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    SDL_Rect clip{0, 0, 0, 0};
    SDL_RenderGetClipRect(renderer, &clip);
    s.clip[0] = clip.x;
    s.clip[1] = clip.y;
    s.clip[2] = clip.w;
    s.clip[3] = clip.h;
    SDL_GetRenderDrawColor(renderer, &s.color[0], &s.color[1], &s.color[2], &s.color[3]);
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer, &blend);
    s.blend = static_cast<int>(blend);
    if (SDL_SetRenderTarget(renderer, mSlot.Texture()->Handle()) != 0)
        return;
    mDrawing = true;
    // A new target starts at scale 1 without a clip.
    SDL_RenderSetScale(renderer, s.scaleX, s.scaleY);
    const SDL_Rect rect{area.x, area.y, std::max(area.w, 0), std::max(area.h, 0)};
    SDL_RenderSetClipRect(renderer, &rect);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderFillRect(renderer, &rect);
    SDL_SetRenderDrawBlendMode(renderer, blend);
    SDL_SetRenderDrawColor(renderer, s.color[0], s.color[1], s.color[2], s.color[3]);
}

void PictureComposite::End()
{
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer || !mDrawing)
        return;
    mDrawing = false;
    const SavedState& s = mSaved;
    SDL_SetRenderTarget(renderer, static_cast<SDL_Texture*>(s.target));
    SDL_RenderSetScale(renderer, s.scaleX, s.scaleY);
    const SDL_Rect clip{s.clip[0], s.clip[1], s.clip[2], s.clip[3]};
    SDL_RenderSetClipRect(renderer, s.clipEnabled ? &clip : nullptr);
    SDL_SetRenderDrawBlendMode(renderer, static_cast<SDL_BlendMode>(s.blend));
    SDL_SetRenderDrawColor(renderer, s.color[0], s.color[1], s.color[2], s.color[3]);
}

void PictureComposite::Present(const PictureRect& area, bool opaque)
{
    PresentMoved(area, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, area, opaque);
}

void PictureComposite::PresentMoved(const PictureRect& area, float fromX, float fromY, float toX, float toY,
                                    float scale, const PictureRect& clip, bool opaque)
{
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer || !mSlot.IsReady() || !(scale > 0.0f))
        return;
    const TexturePtr& texture = mSlot.Texture();
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    const SDL_Rect pixels = ToPixels(area, scaleX, scaleY, texture->Width(), texture->Height());
    if (pixels.w <= 0 || pixels.h <= 0)
        return;
    // Output pixels: a texel at o lands at to + (o - from) * scale.
    const SDL_FRect moved{toX * scaleX + (static_cast<float>(pixels.x) - fromX * scaleX) * scale,
                          toY * scaleY + (static_cast<float>(pixels.y) - fromY * scaleY) * scale,
                          static_cast<float>(pixels.w) * scale, static_cast<float>(pixels.h) * scale};
    SDL_Rect within = ToPixels(clip, scaleX, scaleY, texture->Width(), texture->Height());
    const bool clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    SDL_Rect oldClip{0, 0, 0, 0};
    SDL_RenderGetClipRect(renderer, &oldClip);
    SDL_RenderSetScale(renderer, 1.0f, 1.0f);
    if (clipped) {
        // The clip given before is in units of the old scale.
        const SDL_Rect before{static_cast<int>(std::floor(static_cast<float>(oldClip.x) * scaleX)),
                              static_cast<int>(std::floor(static_cast<float>(oldClip.y) * scaleY)),
                              static_cast<int>(std::ceil(static_cast<float>(oldClip.w) * scaleX)),
                              static_cast<int>(std::ceil(static_cast<float>(oldClip.h) * scaleY))};
        if (!SDL_IntersectRect(&within, &before, &within))
            within = SDL_Rect{0, 0, 0, 0};
    }
    if (within.w > 0 && within.h > 0) {
        // At scale 1 design units are whole pixels, so the opaque area the
        // caller knows of is exactly the pixels copied.
        const bool plain = opaque && scale == 1.0f && scaleX == 1.0f && scaleY == 1.0f;
        if (plain)
            SDL_SetTextureBlendMode(texture->Handle(), SDL_BLENDMODE_NONE);
        SDL_RenderSetClipRect(renderer, &within);
        SDL_RenderCopyF(renderer, texture->Handle(), &pixels, &moved);
        if (plain)
            SDL_SetTextureBlendMode(texture->Handle(), SDL_BLENDMODE_BLEND);
    }
    SDL_RenderSetScale(renderer, scaleX, scaleY);
    SDL_RenderSetClipRect(renderer, clipped ? &oldClip : nullptr);
}
