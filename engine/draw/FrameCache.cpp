#include "engine/draw/FrameCache.h"

#include "engine/app/EngineGlobals.h"
#include "engine/images/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>

uint32_t TargetPixelFormat(SDL_Renderer* renderer)
{
    SDL_Window* window = renderer ? SDL_RenderGetWindow(renderer) : nullptr;
    const Uint32 format =
        window ? SDL_GetWindowPixelFormat(window) : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
    switch (format) {
    case SDL_PIXELFORMAT_RGB888:
    case SDL_PIXELFORMAT_ARGB8888:
        return SDL_PIXELFORMAT_ARGB8888;
    case SDL_PIXELFORMAT_BGR888:
    case SDL_PIXELFORMAT_ABGR8888:
        return SDL_PIXELFORMAT_ABGR8888;
    case SDL_PIXELFORMAT_RGBX8888:
    case SDL_PIXELFORMAT_RGBA8888:
        return SDL_PIXELFORMAT_RGBA8888;
    case SDL_PIXELFORMAT_BGRX8888:
    case SDL_PIXELFORMAT_BGRA8888:
        return SDL_PIXELFORMAT_BGRA8888;
    default:
        return SDL_PIXELFORMAT_ARGB8888;
    }
}

namespace {
std::atomic<uint64_t> gRenderTargetLosses{0};
} // namespace

void NoteRenderTargetsLost()
{
    gRenderTargetLosses.fetch_add(1, std::memory_order_relaxed);
}

bool TargetTextureSlot::HoldsDrawing() const
{
    return IsReady() && mRenderer == GetSDLRenderer() &&
           mLossesSeen == gRenderTargetLosses.load(std::memory_order_relaxed);
}

bool TargetTextureSlot::Prepare(SDL_Renderer* renderer, int width, int height)
{
    mFresh = false;
    if (!renderer || !SDL_RenderTargetSupported(renderer) || width <= 0 || height <= 0)
        return false;
    const uint64_t losses = gRenderTargetLosses.load(std::memory_order_relaxed);
    if (IsReady() && mRenderer == renderer && mTexture->Width() == width && mTexture->Height() == height) {
        // The texture stays; what it held is gone with the render targets.
        mFresh = mLossesSeen != losses;
        mLossesSeen = losses;
        return true;
    }
    Reset();
    SDL_Texture* sdl =
        SDL_CreateTexture(renderer, TargetPixelFormat(renderer), SDL_TEXTUREACCESS_TARGET, width, height);
    if (!sdl)
        return false;
    SDL_SetTextureBlendMode(sdl, mBlended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    // A new texture that no window shows yet.
    mTexture = TexturePtr::CreateEmpty();
    mTexture->Adopt(sdl, false);
    mRenderer = renderer;
    mFresh = true;
    mLossesSeen = losses;
    return true;
}

void TargetTextureSlot::Reset()
{
    mTexture.Reset();
    mRenderer = nullptr;
}

namespace {
// The layout's size in output pixels, as the window's viewport gives it.
bool LayoutPixels(SDL_Renderer* renderer, int& width, int& height)
{
    const EngineGlobals& g = Globals();
    // Drawn at another scale than the layout's, the frame would not fit.
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    if (scaleX != g.mScaleX || scaleY != g.mScaleY)
        return false;
    int outputW = 0, outputH = 0;
    if (SDL_GetRendererOutputSize(renderer, &outputW, &outputH) != 0)
        return false;
    width = static_cast<int>(std::lround(static_cast<float>(g.mDesignWidth) * g.mScaleX));
    height = static_cast<int>(std::lround(static_cast<float>(g.mDesignHeight) * g.mScaleY));
    width = std::max(0, std::min(width, outputW - g.mLayoutX));
    height = std::max(0, std::min(height, outputH - g.mLayoutY));
    return width > 0 && height > 0;
}
} // namespace

bool FrameCache::Prepare()
{
    SDL_Renderer* renderer = GetSDLRenderer();
    int width = 0, height = 0;
    if (renderer && !LayoutPixels(renderer, width, height))
        width = height = 0;
    return mSlot.Prepare(renderer, width, height);
}

bool FrameCache::CoversOutput() const
{
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer || renderer != mSlot.MadeFor() || !mSlot.IsReady())
        return false;
    const EngineGlobals& g = Globals();
    int outputW = 0, outputH = 0;
    return g.mLayoutX == 0 && g.mLayoutY == 0 && SDL_GetRendererOutputSize(renderer, &outputW, &outputH) == 0 &&
           outputW == mSlot.Texture()->Width() && outputH == mSlot.Texture()->Height();
}

bool FrameCache::Begin()
{
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer || !mSlot.IsReady() || mDrawing)
        return false;
    SDL_RenderGetScale(renderer, &mScaleX, &mScaleY);
    mOldTarget = SDL_GetRenderTarget(renderer);
    if (SDL_SetRenderTarget(renderer, mSlot.Texture()->Handle()) != 0)
        return false;
    mDrawing = true;
    // A texture target starts at scale 1 without a clip; the clear takes the
    // draw colour the window was cleared with.
    SDL_RenderSetScale(renderer, mScaleX, mScaleY);
    SDL_RenderClear(renderer);
    return true;
}

void FrameCache::End()
{
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer || !mDrawing)
        return;
    mDrawing = false;
    // Back on the window SDL puts back its viewport and clip; a texture
    // target has neither.
    SDL_SetRenderTarget(renderer, mOldTarget);
    SDL_RenderSetScale(renderer, mScaleX, mScaleY);
}

void FrameCache::Present()
{
    PresentAround(IntRect{});
}

void FrameCache::PresentAround(const IntRect& hole)
{
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer || !mSlot.IsReady() || mDrawing)
        return;
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    const TexturePtr& texture = mSlot.Texture();
    const int width = texture->Width();
    const int height = texture->Height();
    // The pixels wholly inside the hole that a clip rectangle of the same
    // design units reaches: SDL cuts the clip's place and its size to whole
    // pixels apart, so at a scale that is not whole its far edge may fall a
    // pixel short of the hole's. Whatever lies between is copied.
    const auto inward = [](int edge, int size, float scale, int limit, int& from, int& to) {
        const double start = static_cast<double>(edge) * scale;
        const double clipEnd = std::trunc(start) + std::trunc(static_cast<double>(size) * scale);
        const double end = std::min(std::floor((static_cast<double>(edge) + size) * scale), clipEnd);
        from = std::clamp(static_cast<int>(std::ceil(start)), 0, limit);
        to = std::clamp(static_cast<int>(end), from, limit);
    };
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (hole.w > 0 && hole.h > 0) {
        inward(hole.x, hole.w, scaleX, width, x0, x1);
        inward(hole.y, hole.h, scaleY, height, y0, y1);
    }
    SDL_RenderSetScale(renderer, 1.0f, 1.0f);
    if (x0 >= x1 || y0 >= y1) {
        const SDL_Rect rect{0, 0, width, height};
        SDL_RenderCopy(renderer, texture->Handle(), &rect, &rect);
    } else {
        const SDL_Rect parts[4] = {
            {0, 0, width, y0},
            {0, y1, width, height - y1},
            {0, y0, x0, y1 - y0},
            {x1, y0, width - x1, y1 - y0},
        };
        for (const SDL_Rect& part : parts)
            if (part.w > 0 && part.h > 0)
                SDL_RenderCopy(renderer, texture->Handle(), &part, &part);
    }
    SDL_RenderSetScale(renderer, scaleX, scaleY);
}
