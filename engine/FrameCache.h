#pragma once
// A render-target texture that keeps a whole frame of the layout, in the
// output's own pixel layout and at its pixel size: drawing goes into it as it
// would go to the window (same scale, cleared with the same colour), and one
// unblended copy puts it back pixel for pixel.
#include "engine/Texture.h"

#include <cstdint>

struct SDL_Renderer;
struct SDL_Texture;

// The output's pixel layout with an alpha channel.
uint32_t TargetPixelFormat(SDL_Renderer* renderer);
// A render-target texture of that size in the output's pixel layout,
// blended when drawn or copied as it is; empty when it can't be made.
TexturePtr MakeTargetTexture(SDL_Renderer* renderer, int width, int height, bool blended);
// The texture was made for the renderer at that size and still exists.
bool TargetTextureFits(const TexturePtr& texture, SDL_Renderer* madeFor, SDL_Renderer* renderer, int width,
                       int height);

class FrameCache
{
public:
    // Makes sure the texture exists for the current renderer and layout size.
    // False when there is no renderer or it has no render targets.
    bool Prepare();
    // The texture was made anew by the last Prepare: nothing in it is valid.
    bool IsFresh() const { return mFresh; }
    // Sends drawing into the texture at the current render scale, cleared with
    // the renderer's draw colour as the window is at the start of a frame.
    bool Begin();
    // Sends drawing back where it went before Begin, at the same scale.
    void End();
    // Copies the kept frame to the window's layout, unblended.
    void Present();
    // The texture exists and its copy covers the renderer's whole output.
    bool CoversOutput() const;
    // Forgets the texture (it is made again by the next Prepare).
    void Reset();

private:
    TexturePtr mTexture;
    SDL_Renderer* mRenderer = nullptr;
    bool mFresh = false;
    bool mDrawing = false;
    SDL_Texture* mOldTarget = nullptr;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
};
