#pragma once
// The one SDL renderer bound to the main window, the render scale from the
// design size to the window, and solid rectangles.
#include "engine/draw/Color.h"

#include <cstdint>

struct SDL_Renderer;

struct IntRect
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

class Renderer
{
public:
    // Takes ownership of an SDL renderer (may be null).
    explicit Renderer(SDL_Renderer* renderer);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* Handle() const { return mRenderer; }

    // Fills a rectangle in design units. The renderer's draw colour is left as
    // it was. Components are expected in 0..1.
    void FillRect(const IntRect& rect, const ColorRGBA& color);
    // Fills the pixels FillRect(whole) fills except those wholly inside
    // hole (something opaque is drawn there next): up to four rectangles
    // of output pixels; all of whole when hole holds no whole pixel.
    void FillAround(const IntRect& whole, const IntRect& hole, const ColorRGBA& color);

    // True when SDL picked the "direct3d" driver.
    bool isDirect3D = false;
    // True for SDL's software renderer (asked once, when the renderer is
    // taken: drawing code asks this on every copy).
    bool IsSoftware() const { return mSoftware; }
    // A number no other renderer of this run has had, not even one made
    // later at the same address.
    uint64_t Serial() const { return mSerial; }

private:
    SDL_Renderer* mRenderer = nullptr;
    bool mSoftware = false;
    uint64_t mSerial = 0;
};

// Replaces the renderer of the main window (Globals().mWindow) with a new one
// (accelerated, vsync, render targets), logs "renderer driver %s" and stores
// it in the engine globals. Falls back to a software renderer when SDL
// refuses the accelerated one.
void CreateRenderer();
// Adopts an already created SDL renderer as the engine's renderer (used for
// off-screen drawing, e.g. a software renderer on a surface).
void InstallRenderer(SDL_Renderer* renderer);
// Destroys the renderer (shutdown: after every texture is gone).
void DestroyRenderer();
// The renderer wrapper, or null before CreateRenderer.
Renderer* GetRenderer();
// The SDL renderer, or null.
SDL_Renderer* GetSDLRenderer();

// The layout mapping on the renderer: the engine's scale factors, and on the
// window (not on a texture target) the viewport where the layout sits.
void ApplyRenderScale();

// A one-unit outline made of four filled rectangles.
void DrawRectFrame(int x, int y, int w, int h, const ColorRGBA& color);
void DrawRectFrame(int x, int y, int w, int h, float r, float g, float b, float a);

// Farthest from the origin (design units) an edge of a clip rectangle may
// lie: the renderer scales the rectangle to whole window pixels.
constexpr int kMaxClipCoordinate = 1 << 24;

// Whether every edge of the rectangle lies within kMaxClipCoordinate.
bool ClipRectInRange(const IntRect& rect);

// Sets the renderer's clip rectangle (design units) for a scope and puts
// back the clip that was set before, or none. A rectangle of width 0 or less
// changes nothing, nor does one with an edge beyond kMaxClipCoordinate; one
// with a width and a height of 0 or less lets nothing be drawn.
class ScopedClipRect
{
public:
    explicit ScopedClipRect(const IntRect& rect);
    ~ScopedClipRect();
    ScopedClipRect(const ScopedClipRect&) = delete;
    ScopedClipRect& operator=(const ScopedClipRect&) = delete;

    bool Active() const { return mActive; }

private:
    bool mActive = false;
    bool mHadClip = false;
    IntRect mPrevious;
};

