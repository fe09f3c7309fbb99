/*
 * Gives a test an offscreen surface to draw on and ways to inspect the result. The constructor
 * builds window, renderer and target, then installs the first two in the engine; the destructor
 * takes them out again. Pixels are copied on the first At after a Clear, and Lit and SavePng use
 * that same copy. Anything drawn after a read therefore stays unseen until Clear drops the copy
 * and the scene is drawn again.
 */
#pragma once
// A hidden window with a software renderer drawing into a target texture
// whose pixels the tests read back. The renderer is the engine's while the
// canvas lives; textures drawn on it must be released before it goes.
#include "engine/app/EngineGlobals.h"
#include "engine/images/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <string>
#include <vector>

class HeadlessCanvas
{
public:
    HeadlessCanvas(int w, int h) : mW(w), mH(h)
    {
        SDL_Init(SDL_INIT_VIDEO);
        mWindow = SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_HIDDEN);
        mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        mTarget = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        SDL_SetRenderTarget(mRenderer, mTarget);
        // Kept so that the destructor can put back the engine's previous window.
        mOldWindow = Globals().mWindow;
        Globals().mWindow = mWindow;
        InstallRenderer(mRenderer);
        Clear();
    }
    ~HeadlessCanvas()
    {
        Globals().mWindow = mOldWindow;
        // SDL frees a renderer's textures along with it, so the target must go first, while its
        // handle is still valid.
        SDL_DestroyTexture(mTarget);
        DestroyRenderer();
        SDL_DestroyWindow(mWindow);
    }
    HeadlessCanvas(const HeadlessCanvas&) = delete;
    HeadlessCanvas& operator=(const HeadlessCanvas&) = delete;

    // One check covers the whole chain, since SDL makes no texture without a renderer and no
    // renderer without a window.
    bool Ok() const { return mTarget != nullptr; }
    void Clear(uint8_t r = 0, uint8_t g = 0, uint8_t b = 0)
    {
        SDL_SetRenderDrawColor(mRenderer, r, g, b, 255);
        SDL_RenderClear(mRenderer);
        mPixels.clear();
    }
    // ARGB of the pixel; the canvas is read once after drawing.
    uint32_t At(int x, int y)
    {
        if (mPixels.empty()) {
            mPixels.resize(static_cast<size_t>(mW) * mH);
            SDL_RenderReadPixels(mRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, mPixels.data(), mW * 4);
        }
        if (x < 0 || y < 0 || x >= mW || y >= mH)
            return 0;
        // Rows follow one another without padding: on a canvas 100 wide, 5,2 is element 205.
        return mPixels[static_cast<size_t>(y) * mW + x];
    }
    static int Red(uint32_t p) { return (p >> 16) & 0xFF; }
    static int Green(uint32_t p) { return (p >> 8) & 0xFF; }
    static int Blue(uint32_t p) { return p & 0xFF; }
    bool Lit(int x, int y) { return (At(x, y) & 0xFFFFFF) != 0; }

    bool SavePng(const std::string& path)
    {
        // Called only to fill mPixels. The surface borrows that memory instead of copying it, so
        // the vector must not change until the surface is freed.
        At(0, 0);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(mPixels.data(), mW, mH, 32, mW * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        const bool ok = s && IMG_SavePNG(s, path.c_str()) == 0;
        SDL_FreeSurface(s);
        return ok;
    }
    int Width() const { return mW; }
    int Height() const { return mH; }
    SDL_Renderer* Renderer() const { return mRenderer; }

private:
    int mW, mH;
    SDL_Window* mWindow = nullptr;
    SDL_Window* mOldWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTarget = nullptr;
    std::vector<uint32_t> mPixels;
};
