#include "engine/images/Renderer.h"

#include "engine/app/EngineGlobals.h"
#include "engine/files/Log.h"
#include "engine/images/Texture.h"
#include "engine/work/ThreadRoom.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr Uint32 kRendererFlags =
    SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE;

Uint8 ColorByte(float component)
{
    // x 255, truncated, low 8 bits. Callers pass 0..1; a value too large for
    // an int (or NaN) gives 0 rather than an undefined conversion.
    const float v = component * 255.0f;
    if (!(v > -2.0e9f && v < 2.0e9f))
        return 0;
    return static_cast<Uint8>(static_cast<int>(v) & 255);
}

// Mesa's GL drivers keep compiled shaders in a disk cache, written by a
// thread of the lowest priority (nice 19). A quit must wait for it: the
// renderer's end waits for its queued writes, and the process cannot end
// before the thread has run once more to die. On a core busy with other
// work that thread gets almost no time, and a quit took many seconds. The
// renderer's few shaders compile in a moment: the cache is left off, unless
// the player's environment says otherwise.
void KeepShaderCacheOff()
{
    if (!std::getenv("MESA_SHADER_CACHE_DISABLE") && !std::getenv("MESA_GLSL_CACHE_DISABLE"))
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
}

// The GL driver (Mesa's "*_dri.so") is unloaded as the display is closed
// at the shutdown: blocks it still holds then are held from nowhere, and
// the sanitized build's leak check reported them at every exit under X
// (blocks of 56 and 128 bytes, their frames in no module, the driver being
// gone by then), with either renderer (SDL loads the driver for its
// software renderer too). The driver is kept loaded to the end of the
// process, its blocks held as they were.
int KeepDriverLoaded(dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name;
    if (!name || !*name)
        return 0;
    const size_t length = std::strlen(name);
    constexpr char kDriverEnd[] = "_dri.so";
    constexpr size_t kEndLength = sizeof(kDriverEnd) - 1;
    if (length >= kEndLength && std::strcmp(name + length - kEndLength, kDriverEnd) == 0) {
        // Already loaded: only marked never to be unloaded (the handle is
        // one more hold, never given back).
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}

// Mesa's software GL driver (llvmpipe) draws with a thread of its own per
// core, and where the system refuses it some it waits for them forever,
// inside the first frame it shows. Where a limit on the process's threads
// (the user's process limit, the cgroup's pids.max, for root too) leaves
// fewer than it and the game would ask for, it draws on the thread that
// asks, unless the player's environment says otherwise. A refusal no limit
// foretells is met by the first frame's watch (engine/display/DriverWatch.h).
void KeepDriverThreadsWithinTheLimit()
{
    constexpr long kGameThreads = 32;
    if (std::getenv("LP_NUM_THREADS"))
        return;
    const ThreadRoom room = ThreadRoomNow();
    const long driverThreads = static_cast<long>(std::thread::hardware_concurrency());
    if (room.left < 0 || room.left >= driverThreads + kGameThreads)
        return;
    ::setenv("LP_NUM_THREADS", "0", 0);
    TLog::Instance()->Printf("Only %ld threads left to start (%s): the GL driver draws without threads of its own",
                             room.left, room.limit.c_str());
}

} // namespace

Renderer::Renderer(SDL_Renderer* renderer) : mRenderer(renderer)
{
    static std::atomic<uint64_t> made{0};
    mSerial = ++made;
    if (!mRenderer)
        return;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(mRenderer, &info) == 0 && info.name) {
        isDirect3D = std::strcmp(info.name, "direct3d") == 0;
        mSoftware = std::strcmp(info.name, "software") == 0;
    }
}

Renderer::~Renderer()
{
    if (mRenderer)
        SDL_DestroyRenderer(mRenderer);
}

void Renderer::FillRect(const IntRect& rect, const ColorRGBA& color)
{
    if (!mRenderer)
        return;
    Uint8 r, g, b, a;
    SDL_GetRenderDrawColor(mRenderer, &r, &g, &b, &a);
    SDL_SetRenderDrawColor(mRenderer, ColorByte(color.r), ColorByte(color.g), ColorByte(color.b),
                           ColorByte(color.a));
    const SDL_Rect sdlRect{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderFillRect(mRenderer, &sdlRect);
    SDL_SetRenderDrawColor(mRenderer, r, g, b, a);
}

void Renderer::FillAround(const IntRect& whole, const IntRect& hole, const ColorRGBA& color)
{
    if (!mRenderer)
        return;
    if (hole.w <= 0 || hole.h <= 0) {
        FillRect(whole, color);
        return;
    }
    // The parts are filled in output pixels: SDL turns each rectangle's
    // place and size into whole pixels apart, so parts in design units
    // would leave pixels out between them at a scale that is not whole.
    // The whole rectangle takes the pixels SDL gives it; the hole only the
    // pixels wholly inside it.
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_RenderGetScale(mRenderer, &scaleX, &scaleY);
    const auto span = [](int at, int size, int holeAt, int holeSize, float scale, int64_t* edges) {
        edges[0] = static_cast<int64_t>(static_cast<double>(at) * scale);
        edges[3] = edges[0] + std::max<int64_t>(static_cast<int64_t>(static_cast<double>(size) * scale), 1);
        edges[1] = std::clamp(static_cast<int64_t>(std::ceil(static_cast<double>(holeAt) * scale)), edges[0], edges[3]);
        edges[2] = std::clamp(
            static_cast<int64_t>(std::floor((static_cast<double>(holeAt) + holeSize) * scale)), edges[1], edges[3]);
    };
    int64_t xs[4], ys[4];
    span(whole.x, whole.w, hole.x, hole.w, scaleX, xs);
    span(whole.y, whole.h, hole.y, hole.h, scaleY, ys);
    if (xs[1] >= xs[2] || ys[1] >= ys[2] || whole.w <= 0 || whole.h <= 0) {
        FillRect(whole, color);
        return;
    }
    const auto i = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const IntRect parts[4] = {
        {i(xs[0]), i(ys[0]), i(xs[3] - xs[0]), i(ys[1] - ys[0])},
        {i(xs[0]), i(ys[2]), i(xs[3] - xs[0]), i(ys[3] - ys[2])},
        {i(xs[0]), i(ys[1]), i(xs[1] - xs[0]), i(ys[2] - ys[1])},
        {i(xs[2]), i(ys[1]), i(xs[3] - xs[2]), i(ys[2] - ys[1])},
    };
    SDL_RenderSetScale(mRenderer, 1.0f, 1.0f);
    for (const IntRect& part : parts)
        if (part.w > 0 && part.h > 0)
            FillRect(part, color);
    SDL_RenderSetScale(mRenderer, scaleX, scaleY);
}

void CreateRenderer()
{
    DestroyRenderer();
    SDL_Window* window = Globals().mWindow;
    // Before the GL driver is loaded.
    KeepShaderCacheOff();
    KeepDriverThreadsWithinTheLimit();
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, kRendererFlags) : nullptr;
    if (!sdl && window) {
        TLog::Instance()->Printf("renderer error %s", SDL_GetError());
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        if (!sdl)
            sdl = SDL_CreateRenderer(window, -1, 0);
    }
    SDL_RendererInfo info;
    std::memset(&info, 0, sizeof info);
    if (sdl)
        SDL_GetRendererInfo(sdl, &info);
    TLog::Instance()->Printf("renderer driver %s", info.name ? info.name : "");
    if (sdl)
        dl_iterate_phdr(KeepDriverLoaded, nullptr);
    Globals().mRenderer = new Renderer(sdl);
}

void InstallRenderer(SDL_Renderer* renderer)
{
    DestroyRenderer();
    Globals().mRenderer = new Renderer(renderer);
}

void DestroyRenderer()
{
    if (Globals().mRenderer)
        DropAllSdlTextures();
    delete Globals().mRenderer;
    Globals().mRenderer = nullptr;
}

Renderer* GetRenderer()
{
    return Globals().mRenderer;
}

SDL_Renderer* GetSDLRenderer()
{
    Renderer* renderer = Globals().mRenderer;
    return renderer ? renderer->Handle() : nullptr;
}

void ApplyRenderScale()
{
    SDL_Renderer* sdl = GetSDLRenderer();
    if (!sdl)
        return;
    const EngineGlobals& g = Globals();
    if (!SDL_GetRenderTarget(sdl)) {
        // The viewport is given in pixels (at scale 1): the layout's place in
        // the window, so the bars around it stay clear.
        SDL_RenderSetScale(sdl, 1.0f, 1.0f);
        SDL_Rect view{g.mLayoutX, g.mLayoutY,
                      static_cast<int>(std::lround(static_cast<float>(g.mDesignWidth) * g.mScaleX)),
                      static_cast<int>(std::lround(static_cast<float>(g.mDesignHeight) * g.mScaleY))};
        int outputW = 0;
        int outputH = 0;
        if (SDL_GetRendererOutputSize(sdl, &outputW, &outputH) == 0) {
            view.w = std::max(0, std::min(view.w, outputW - view.x));
            view.h = std::max(0, std::min(view.h, outputH - view.y));
        }
        SDL_RenderSetViewport(sdl, &view);
    }
    SDL_RenderSetScale(sdl, g.mScaleX, g.mScaleY);
}

void DrawRectFrame(int x, int y, int w, int h, const ColorRGBA& color)
{
    Renderer* renderer = GetRenderer();
    if (!renderer)
        return;
    renderer->FillRect({x, y, w, 1}, color);
    renderer->FillRect({x, y + h - 1, w, 1}, color);
    renderer->FillRect({x, y, 1, h}, color);
    renderer->FillRect({x + w - 1, y, 1, h}, color);
}

void DrawRectFrame(int x, int y, int w, int h, float r, float g, float b, float a)
{
    DrawRectFrame(x, y, w, h, ColorRGBA(r, g, b, a));
}

bool ClipRectInRange(const IntRect& rect)
{
    const auto within = [](int64_t edge) { return edge >= -kMaxClipCoordinate && edge <= kMaxClipCoordinate; };
    return within(rect.x) && within(rect.y) && within(int64_t{rect.x} + rect.w) && within(int64_t{rect.y} + rect.h);
}

ScopedClipRect::ScopedClipRect(const IntRect& rect)
{
    SDL_Renderer* sdl = GetSDLRenderer();
    // The edges are checked as the rectangle will be set (below).
    if (!sdl || rect.w <= 0 || !ClipRectInRange(IntRect{rect.x, rect.y, rect.w, std::max(rect.h, 0)}))
        return;
    mHadClip = SDL_RenderIsClipEnabled(sdl) == SDL_TRUE;
    if (mHadClip) {
        SDL_Rect old;
        SDL_RenderGetClipRect(sdl, &old);
        mPrevious = IntRect{old.x, old.y, old.w, old.h};
    }
    // A rectangle without height clips everything away.
    const SDL_Rect clip{rect.x, rect.y, rect.w, rect.h > 0 ? rect.h : 0};
    SDL_RenderSetClipRect(sdl, &clip);
    mActive = true;
}

ScopedClipRect::~ScopedClipRect()
{
    SDL_Renderer* sdl = GetSDLRenderer();
    if (!mActive || !sdl)
        return;
    if (mHadClip) {
        const SDL_Rect old{mPrevious.x, mPrevious.y, mPrevious.w, mPrevious.h};
        SDL_RenderSetClipRect(sdl, &old);
    } else {
        SDL_RenderSetClipRect(sdl, nullptr);
    }
}

