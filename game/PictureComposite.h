#pragma once
// A render-target texture the size of the renderer's output, in the output's
// own pixel layout, that keeps the picture's composed layers (net, picture,
// numbers, outline) between frames, so a frame with nothing new copies it
// once instead of drawing every layer again.
#include "engine/draw/FrameCache.h"
#include "game/ColorRegion.h"

struct SDL_Renderer;

class PictureComposite
{
public:
    // Makes sure the texture exists for the current renderer and the
    // layout's size at the render scale. False when there is no renderer or
    // it has no render targets.
    bool Prepare();
    // The texture was made anew by the last Prepare: nothing in it is valid.
    bool IsFresh() const { return mSlot.IsFresh(); }

    // Sends drawing into the texture, clipped to area (design units) and with
    // the area cleared; the render scale stays as it was.
    void Begin(const PictureRect& area);
    // Sends drawing back where it went before Begin.
    void End();
    // Copies the area (design units) of the texture to the current target,
    // pixel for pixel at the same place. Opaque: the caller knows every
    // texel of the area is opaque, so at the render scale 1 it is copied
    // without blending (the same pixels, at a fraction of the cost).
    void Present(const PictureRect& area, bool opaque = false);
    // Copies the area (design units) of the texture, composed for a picture
    // whose top-left corner lay at (fromX, fromY), to where that picture now
    // lies, at (toX, toY) and scaled by scale, drawing only inside clip
    // (design units). Opaque as for Present; a scaled copy is always blended
    // (SDL filters plain and blended stretches differently).
    void PresentMoved(const PictureRect& area, float fromX, float fromY, float toX, float toY, float scale,
                      const PictureRect& clip, bool opaque = false);
    // Forgets the texture (it is made again by the next Prepare).
    void Reset() { mSlot.Reset(); }

private:
    TargetTextureSlot mSlot{true};
    // State kept across Begin and End.
    struct SavedState
    {
        void* target = nullptr;
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        bool clipEnabled = false;
        int clip[4] = {0, 0, 0, 0};
        unsigned char color[4] = {0, 0, 0, 0};
        int blend = 0;
    } mSaved;
    bool mDrawing = false;
};
