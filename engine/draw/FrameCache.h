#pragma once
// A render-target texture that keeps a whole frame of the layout, in the
// output's own pixel layout and at its pixel size: drawing goes into it as it
// would go to the window (same scale, cleared with the same colour), and one
// unblended copy puts it back pixel for pixel.
#include "engine/images/Renderer.h"
#include "engine/images/Texture.h"

#include <cstdint>

struct SDL_Renderer;
struct SDL_Texture;

// The output's pixel layout with an alpha channel.
uint32_t TargetPixelFormat(SDL_Renderer* renderer);

// The renderer lost what its render-target textures held (SDL reports it):
// every slot below counts as made anew at its next Prepare.
void NoteRenderTargetsLost();

// One render-target texture in the output's pixel layout, kept for one
// renderer at one size and made again when either changes.
class TargetTextureSlot
{
public:
    // Blended: copied with alpha blending; otherwise copied as it is.
    explicit TargetTextureSlot(bool blended) : mBlended(blended) {}

    // Makes sure the texture exists for renderer at width x height. False
    // without a renderer, without render targets, at an empty size or when
    // the texture can't be made.
    bool Prepare(SDL_Renderer* renderer, int width, int height);
    // The texture was made anew by the last Prepare, or render targets were
    // lost since the one before: nothing in it is valid.
    bool IsFresh() const { return mFresh; }
    // The texture exists and has its SDL texture.
    bool IsReady() const { return mTexture && mTexture->Handle(); }
    // The texture exists for the current renderer and still holds what was
    // drawn into it (no render targets were lost since the last Prepare).
    bool HoldsDrawing() const;
    const TexturePtr& Texture() const { return mTexture; }
    // The renderer the texture was made for.
    SDL_Renderer* MadeFor() const { return mRenderer; }
    // Forgets the texture (it is made again by the next Prepare).
    void Reset();

private:
    TexturePtr mTexture;
    SDL_Renderer* mRenderer = nullptr;
    bool mBlended;
    bool mFresh = false;
    // The count of render-target losses the texture's pixels were drawn after.
    uint64_t mLossesSeen = 0;
};

class FrameCache
{
public:
    // Makes sure the texture exists for the current renderer and layout size.
    // False when there is no renderer or it has no render targets.
    bool Prepare();
    // The texture was made anew by the last Prepare: nothing in it is valid.
    bool IsFresh() const { return mSlot.IsFresh(); }
    // Sends drawing into the texture at the current render scale, cleared with
    // the renderer's draw colour as the window is at the start of a frame.
    bool Begin();
    // Sends drawing back where it went before Begin, at the same scale.
    void End();
    // Copies the kept frame to the window's layout, unblended.
    void Present();
    // The same, but for the pixels wholly inside hole (design units) that a
    // clip rectangle of the hole reaches, which are left as they are:
    // something is drawn over them all next, clipped to the hole.
    void PresentAround(const IntRect& hole);
    // The texture exists and its copy covers the renderer's whole output.
    bool CoversOutput() const;
    // The texture exists for the current renderer and still holds the frame
    // last drawn into it.
    bool HoldsFrame() const { return mSlot.HoldsDrawing(); }
    // Forgets the texture (it is made again by the next Prepare).
    void Reset() { mSlot.Reset(); }

private:
    TargetTextureSlot mSlot{false};
    bool mDrawing = false;
    SDL_Texture* mOldTarget = nullptr;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
};
