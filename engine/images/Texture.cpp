#include "engine/images/Texture.h"

#include "engine/draw/Angles.h"
#include "engine/display/WindowLoss.h"
#include "engine/draw/DrawState.h"
#include "engine/files/Files.h"
#include "engine/images/ImageFile.h"
#include "engine/files/Log.h"
#include "engine/files/Platform.h"
#include "engine/images/Renderer.h"
#include "engine/text/StringUtils.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

namespace {

// Only loaders of images that are hit-tested by their alpha ask for the
// alpha map; everything drawn only keeps none.
bool gKeepAlphaMap = false;

// Every TTexture that holds an SDL texture.
std::unordered_set<TTexture*>& LiveTextures()
{
    static std::unordered_set<TTexture*> live;
    return live;
}
bool gKeepColorMap = false;

struct SurfaceDeleter
{
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

bool PlainFileExists(const std::string& path)
{
    struct stat info{};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A surface in ARGB8888, so every texel reads the same way. Colour keys and
// palettes are resolved by the conversion.
SurfacePtr ToARGB(SDL_Surface* surface)
{
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888)
        return SurfacePtr(SDL_DuplicateSurface(surface));
    return SurfacePtr(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0));
}

// Calls fn(index, argbWord) for every texel of an ARGB8888 surface.
template <class Fn>
void ForEachTexel(SDL_Surface* argb, Fn fn)
{
    if (SDL_MUSTLOCK(argb))
        SDL_LockSurface(argb);
    const auto* bytes = static_cast<const uint8_t*>(argb->pixels);
    size_t index = 0;
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(bytes + static_cast<size_t>(y) * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            fn(index++, row[x]);
    }
    if (SDL_MUSTLOCK(argb))
        SDL_UnlockSurface(argb);
}

// Reads the alpha bytes (one per texel) and the colour bytes (three per
// texel) of an ARGB8888 surface into the maps that are given.
void ReadMaps(SDL_Surface* argb, std::vector<uint8_t>* alphaMap, std::vector<uint8_t>* colorMap)
{
    const size_t count = static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h);
    if (alphaMap)
        alphaMap->assign(count, 0);
    if (colorMap)
        colorMap->assign(count * 3, 0);
    ForEachTexel(argb, [&](size_t i, uint32_t word) {
        if (alphaMap)
            (*alphaMap)[i] = static_cast<uint8_t>(word >> 24);
        if (colorMap) {
            (*colorMap)[i * 3] = static_cast<uint8_t>(word >> 16);
            (*colorMap)[i * 3 + 1] = static_cast<uint8_t>(word >> 8);
            (*colorMap)[i * 3 + 2] = static_cast<uint8_t>(word);
        }
    });
}

// Reads the alpha bytes and the colour bytes of ARGB8888 texels (pitch bytes
// a row) into the maps that are given.
void ReadWordMaps(const uint8_t* pixels, int width, int height, size_t pitch, std::vector<uint8_t>* alphaMap,
                  std::vector<uint8_t>* colorMap)
{
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (alphaMap)
        alphaMap->resize(count);
    if (colorMap)
        colorMap->resize(count * 3);
    uint8_t* alpha = alphaMap ? alphaMap->data() : nullptr;
    uint8_t* colour = colorMap ? colorMap->data() : nullptr;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * pitch);
        for (int x = 0; x < width; ++x) {
            const uint32_t word = row[x];
            if (alpha)
                *alpha++ = static_cast<uint8_t>(word >> 24);
            if (colour) {
                *colour++ = static_cast<uint8_t>(word >> 16);
                *colour++ = static_cast<uint8_t>(word >> 8);
                *colour++ = static_cast<uint8_t>(word);
            }
        }
    }
}

// Three colour bytes per texel from 0x00RRGGBB words.
std::vector<uint8_t> ColourBytes(const std::vector<uint32_t>& rgb)
{
    std::vector<uint8_t> bytes(rgb.size() * 3);
    for (size_t i = 0; i < rgb.size(); ++i) {
        bytes[i * 3] = static_cast<uint8_t>(rgb[i] >> 16);
        bytes[i * 3 + 1] = static_cast<uint8_t>(rgb[i] >> 8);
        bytes[i * 3 + 2] = static_cast<uint8_t>(rgb[i]);
    }
    return bytes;
}

// Whether the surface has texels that are not opaque (an alpha channel, a
// colour key or a palette, which may hold alpha).
// A surface whose texels are 32-bit words with alpha in the top byte, as
// decoded PNGs with alpha are: its alpha can be scanned where it is.
bool HasAlphaWords(const SDL_Surface* surface)
{
    const Uint32 format = surface->format->format;
    return (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888) &&
           !SDL_HasColorKey(const_cast<SDL_Surface*>(surface));
}

// True when no texel of the surface can be other than opaque, which its
// layout tells without looking at a texel: no alpha channel and no colour
// key, or a palette whose every entry is opaque and no colour key.
bool IsOpaqueByLayout(SDL_Surface* surface)
{
    if (SDL_HasColorKey(surface))
        return false;
    const SDL_PixelFormat* format = surface->format;
    if (!SDL_ISPIXELFORMAT_INDEXED(format->format))
        return format->Amask == 0;
    if (!format->palette)
        return false;
    for (int i = 0; i < format->palette->ncolors; ++i)
        if (format->palette->colors[i].a != SDL_ALPHA_OPAQUE)
            return false;
    return true;
}

// Images at least this large are checked for being one opaque colour: below
// it a texture costs less than the check.
constexpr long kSolidCheckMinTexels = 64L * 64L;

// True when every pixel of the surface is the same opaque colour, given as
// 0xRRGGBB. Pixels are compared by their raw bytes, so the first differing
// one ends the check; a surface with a colour key is never one colour.
bool IsOneOpaqueColour(SDL_Surface* surface, uint32_t& rgb)
{
    if (static_cast<long>(surface->w) * surface->h < kSolidCheckMinTexels || SDL_HasColorKey(surface))
        return false;
    const int bytesPerPixel = surface->format->BytesPerPixel;
    if (bytesPerPixel < 1 || bytesPerPixel > 4)
        return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return false;
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    bool same = pixels != nullptr;
    for (int y = 0; same && y < surface->h; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * surface->pitch;
        for (int x = 0; same && x < surface->w; ++x)
            same = std::memcmp(row + static_cast<size_t>(x) * bytesPerPixel, pixels, bytesPerPixel) == 0;
    }
    uint32_t first = 0;
    if (same)
        std::memcpy(&first, pixels, bytesPerPixel); // the pixel value in the machine's order
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (!same)
        return false;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRGBA(first, surface->format, &r, &g, &b, &a);
    rgb = static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
    return a == 255;
}

// v truncated toward zero and held to 0..255 (NaN gives 0).
int ClampByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<int>(v);
}

// A source coordinate in whole texels, truncated; one far outside any
// texture is held where it still is, and one that isn't a number is 0.
int WholeTexels(float v)
{
    constexpr float kFar = 1 << 24;
    return std::isfinite(v) ? static_cast<int>(std::clamp(v, -kFar, kFar)) : 0;
}

// A copy larger than this on a side, in output pixels, is not drawn. SDL's
// software renderer makes a scratch surface the size of a scaled copy that
// is flipped, rotated or crosses the edge of the output; copies larger than
// the output are cut to what shows first, so only a rotated copy or a
// single texel this large is left out, and no scene draws either.
constexpr float kMaxCopySide = 8192.0f;

// Cuts one axis of an unrotated copy (texels start .. start + count onto
// pos .. pos + length) down to the whole texels that land in 0 .. view,
// each texel staying where it was. A mirrored axis takes its texels from
// the other end. False when none of it shows.
bool CutCopyAxis(int& start, int& count, float& pos, float& length, float view, bool mirrored)
{
    const double k = static_cast<double>(length) / count;
    const double first = std::max(0.0, -static_cast<double>(pos) / k);
    const double last = std::min(static_cast<double>(count), (static_cast<double>(view) - pos) / k);
    if (!(first < last))
        return false;
    const int from = static_cast<int>(std::floor(first));
    const int to = std::min(count, static_cast<int>(std::ceil(last)));
    pos = static_cast<float>(pos + from * k);
    length = static_cast<float>((to - from) * k);
    start += mirrored ? count - to : from;
    count = to - from;
    return true;
}

// Names from data must stay inside the assets folder; a name that would
// leave it is logged.
bool IsSafeTextureName(const std::string& name)
{
    if (name.empty())
        return false;
    if (IsSafeRelativeName(name))
        return true;
    TLog::Instance()->Printf("refused image name %s", name.c_str());
    return false;
}

} // namespace

bool KeepAlphaMap() { return gKeepAlphaMap; }
void SetKeepAlphaMap(bool on) { gKeepAlphaMap = on; }
bool KeepColorMap() { return gKeepColorMap; }
void SetKeepColorMap(bool on) { gKeepColorMap = on; }

ScopedTextureMaps::ScopedTextureMaps(bool keepAlpha, bool keepColor)
    : mOldAlpha(gKeepAlphaMap), mOldColor(gKeepColorMap)
{
    gKeepAlphaMap = keepAlpha;
    gKeepColorMap = keepColor;
}

ScopedTextureMaps::~ScopedTextureMaps()
{
    gKeepAlphaMap = mOldAlpha;
    gKeepColorMap = mOldColor;
}

TTexture::~TTexture()
{
    Adopt(nullptr);
}

void TTexture::Adopt(SDL_Texture* texture, bool noteChange)
{
    // With the window system gone the renderer is left as it is: its
    // destruction of a texture first draws what it has batched.
    if (mTexture && mTexture != texture && !WindowSystemGone())
        SDL_DestroyTexture(mTexture);
    mTexture = texture;
    mSolid = false;
    mLockPixels = nullptr;
    mAlphaKnown = false;
    if (noteChange)
        NoteTextureContentChanged();
    mWidth = mHeight = 0;
    if (mTexture) {
        SDL_QueryTexture(mTexture, nullptr, nullptr, &mWidth, &mHeight);
        LiveTextures().insert(this);
    } else {
        LiveTextures().erase(this);
    }
}

void DropAllSdlTextures()
{
    std::unordered_set<TTexture*> live;
    live.swap(LiveTextures());
    for (TTexture* texture : live) {
        if (texture->mTexture && !WindowSystemGone())
            SDL_DestroyTexture(texture->mTexture);
        texture->mTexture = nullptr;
        texture->mSolid = false;
        texture->mLockPixels = nullptr;
        texture->mAlphaKnown = false;
        texture->mWidth = texture->mHeight = 0;
        texture->mAlphaMap.clear();
        texture->mColorMap.clear();
    }
}

void TTexture::AdoptSolid(int width, int height, uint32_t rgb)
{
    Adopt(nullptr);
    mSolid = true;
    mSolidRgb = rgb;
    mSolidAlphaMap = gKeepAlphaMap;
    mSolidColorMap = gKeepColorMap;
    mWidth = width;
    mHeight = height;
    LiveTextures().insert(this);
}

SDL_Texture* TTexture::Handle() const
{
    SDL_Renderer* renderer = GetSDLRenderer();
    if (mTexture || !mSolid || !renderer)
        return mTexture;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, mWidth, mHeight);
    if (!texture)
        return nullptr;
    const std::vector<uint32_t> row(static_cast<size_t>(mWidth), 0xFF000000u | mSolidRgb);
    for (int y = 0; y < mHeight; ++y) {
        const SDL_Rect line{0, y, mWidth, 1};
        SDL_UpdateTexture(texture, &line, row.data(), mWidth * 4);
    }
    mTexture = texture;
    return mTexture;
}

TextureMemory MeasureLiveTextures()
{
    TextureMemory memory;
    for (const TTexture* texture : LiveTextures()) {
        ++memory.textures;
        // A texture of one colour holds texels only once it is drawn.
        if (texture->mTexture)
            memory.texelBytes +=
                static_cast<size_t>(texture->mWidth) * static_cast<size_t>(texture->mHeight) * 4;
        memory.mapBytes += texture->mAlphaMap.size() + texture->mColorMap.size();
    }
    return memory;
}

void TTexture::Draw(const DrawParams& p) const
{
    const Renderer* engineRenderer = GetRenderer();
    SDL_Renderer* renderer = engineRenderer ? engineRenderer->Handle() : nullptr;
    if (IsEmpty() || !renderer || !(p.alpha > 0.0f))
        return;
    const auto& m = p.matrix.m;
    // Mirroring is done with the flip flags only: the scales are lengths.
    const float sx = std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[0][2] * m[0][2]);
    const float sy = std::sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1] + m[1][2] * m[1][2]);

    float srcW = static_cast<float>(mWidth);
    float srcH = static_cast<float>(mHeight);
    SDL_Rect src{0, 0, mWidth, mHeight};
    if (p.flags & kDrawUseSource) {
        src = SDL_Rect{WholeTexels(p.sourceX), WholeTexels(p.sourceY), WholeTexels(p.sourceW),
                       WholeTexels(p.sourceH)};
        srcW = p.sourceW;
        srcH = p.sourceH;
    }
    SDL_FRect dst{m[2][0], m[2][1], srcW * sx, srcH * sy};
    const bool sourceInside =
        src.x >= 0 && src.y >= 0 && src.w > 0 && src.h > 0 && src.x + src.w <= mWidth && src.y + src.h <= mHeight;

    // An unrotated copy larger than the output is cut to the texels that
    // show, so that SDL never stretches more than the output holds.
    SDL_Rect view{0, 0, 0, 0};
    SDL_RenderGetViewport(renderer, &view);
    if (p.angle == 0.0f && sourceInside && dst.w > 0.0f && dst.h > 0.0f &&
        (dst.w > static_cast<float>(view.w) || dst.h > static_cast<float>(view.h))) {
        // SDL truncates the view to whole logical pixels: one more keeps a
        // partly shown last pixel.
        if (!CutCopyAxis(src.x, src.w, dst.x, dst.w, static_cast<float>(view.w + 1), (p.flags & kDrawFlipX) != 0) ||
            !CutCopyAxis(src.y, src.h, dst.y, dst.h, static_cast<float>(view.h + 1), (p.flags & kDrawFlipY) != 0))
            return;
        srcW = static_cast<float>(src.w);
        srcH = static_cast<float>(src.h);
    }
    float outScaleX = 1.0f;
    float outScaleY = 1.0f;
    SDL_RenderGetScale(renderer, &outScaleX, &outScaleY);
    const float outW = std::fabs(dst.w * outScaleX);
    const float outH = std::fabs(dst.h * outScaleY);
    if (!(outW <= kMaxCopySide && outH <= kMaxCopySide && std::isfinite(dst.x) && std::isfinite(dst.y))) {
        if (!mOversizeLogged)
            TLog::Instance()->Printf("refused drawing %s at %.0fx%.0f pixels", mName.c_str(), outW, outH);
        mOversizeLogged = true;
        return;
    }

    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    switch (p.blendMode) {
    case kBlendAlpha: blend = SDL_BLENDMODE_BLEND; break;
    case kBlendAdd: blend = SDL_BLENDMODE_ADD; break;
    case kBlendModulate: blend = SDL_BLENDMODE_MOD; break;
    default: break;
    }
    const Uint8 modR = static_cast<Uint8>(ClampByte(p.color.r * 255.0f));
    const Uint8 modG = static_cast<Uint8>(ClampByte(p.color.g * 255.0f));
    const Uint8 modB = static_cast<Uint8>(ClampByte(p.color.b * 255.0f));
    const Uint8 modA = static_cast<Uint8>(ClampByte(p.alpha * 255.0f));

    // One colour unrotated: the rectangle the copy would cover, filled with
    // the colour modulated the way SDL modulates texels, gives the same
    // pixels (flips change nothing on one colour). A source rectangle that
    // SDL would clip takes the texture path.
    if (mSolid && p.angle == 0.0f && sourceInside) {
        Uint8 oldR = 0, oldG = 0, oldB = 0, oldA = 0;
        SDL_BlendMode oldBlend = SDL_BLENDMODE_NONE;
        SDL_GetRenderDrawColor(renderer, &oldR, &oldG, &oldB, &oldA);
        SDL_GetRenderDrawBlendMode(renderer, &oldBlend);
        SDL_SetRenderDrawBlendMode(renderer, blend);
        SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(((mSolidRgb >> 16) & 0xFF) * modR / 255),
                               static_cast<Uint8>(((mSolidRgb >> 8) & 0xFF) * modG / 255),
                               static_cast<Uint8>((mSolidRgb & 0xFF) * modB / 255), modA);
        SDL_RenderFillRectF(renderer, &dst);
        SDL_SetRenderDrawColor(renderer, oldR, oldG, oldB, oldA);
        SDL_SetRenderDrawBlendMode(renderer, oldBlend);
        return;
    }
    SDL_Texture* const texture = Handle();
    if (!texture)
        return;

    int flip = SDL_FLIP_NONE;
    if (p.flags & kDrawFlipX)
        flip |= SDL_FLIP_HORIZONTAL;
    if (p.flags & kDrawFlipY)
        flip |= SDL_FLIP_VERTICAL;

    SDL_FPoint centre{0.0f, 0.0f};
    if (p.flags & kDrawUseCentre)
        centre = SDL_FPoint{p.centreX * sx, p.centreY * sy};

    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetTextureColorMod(texture, modR, modG, modB);
    SDL_SetTextureAlphaMod(texture, modA);

    const bool tinted = (modR & modG & modB & modA) != 255;
    if (p.angle == 0.0f && flip == SDL_FLIP_NONE && sx == 1.0f && sy == 1.0f && srcW == static_cast<float>(src.w) &&
        srcH == static_cast<float>(src.h) && outScaleX == 1.0f && outScaleY == 1.0f && engineRenderer->IsSoftware() &&
        DrawVisiblePart(renderer, src, dst.x, dst.y, blend, tinted))
        return;
    const double degrees = static_cast<double>(p.angle * kRadToDeg);
    SDL_RenderCopyExF(renderer, texture, &src, &dst, degrees, &centre, static_cast<SDL_RendererFlip>(flip));
}

bool TTexture::DrawVisiblePart(SDL_Renderer* renderer, const SDL_Rect& src, float x, float y, int blend,
                               bool tinted) const
{
    if (!mAlphaKnown || (blend != SDL_BLENDMODE_BLEND && blend != SDL_BLENDMODE_ADD))
        return false;
    if (!(std::fabs(x) < 1e7f) || !(std::fabs(y) < 1e7f))
        return false;
    if (src.x < 0 || src.y < 0 || src.w > mWidth - src.x || src.h > mHeight - src.y)
        return false;
    const SDL_Rect visible{mVisible[0], mVisible[1], mVisible[2], mVisible[3]};
    SDL_Rect part;
    if (!SDL_IntersectRect(&src, &visible, &part))
        return true; // nothing visible
    const int originX = static_cast<int>(x) - src.x;
    const int originY = static_cast<int>(y) - src.y;
    auto copy = [&](int top, int bottom, SDL_BlendMode mode) {
        if (bottom <= top)
            return;
        const SDL_Rect from{part.x, top, part.w, bottom - top};
        const SDL_Rect to{originX + part.x, originY + top, part.w, bottom - top};
        SDL_SetTextureBlendMode(mTexture, mode);
        SDL_RenderCopy(renderer, mTexture, &from, &to);
    };
    const int top = part.y;
    const int bottom = part.y + part.h;
    if (tinted || blend != SDL_BLENDMODE_BLEND) {
        copy(top, bottom, static_cast<SDL_BlendMode>(blend));
        return true;
    }
    // Blending an opaque texel gives the texel itself.
    const int opaqueTop = std::clamp(mOpaqueTop, top, bottom);
    const int opaqueBottom = std::clamp(mOpaqueBottom, opaqueTop, bottom);
    copy(top, opaqueTop, SDL_BLENDMODE_BLEND);
    copy(opaqueTop, opaqueBottom, SDL_BLENDMODE_NONE);
    copy(opaqueBottom, bottom, SDL_BLENDMODE_BLEND);
    SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_BLEND);
    return true;
}

void TTexture::ScanAlpha(const uint8_t* alpha, int width, int height, size_t pitch, size_t step)
{
    int left = width, right = -1, top = height, bottom = -1;
    int runTop = 0, bestTop = 0, bestLength = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = alpha + static_cast<size_t>(y) * pitch;
        bool opaque = true;
        for (int x = 0; x < width; ++x) {
            const uint8_t a = row[static_cast<size_t>(x) * step];
            opaque = opaque && a == 255;
            if (a != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
        }
        if (!opaque) {
            runTop = y + 1;
        } else if (y + 1 - runTop > bestLength) {
            bestTop = runTop;
            bestLength = y + 1 - runTop;
        }
    }
    const bool any = right >= 0;
    mVisible[0] = any ? left : 0;
    mVisible[1] = any ? top : 0;
    mVisible[2] = any ? right - left + 1 : 0;
    mVisible[3] = any ? bottom - top + 1 : 0;
    mOpaqueTop = bestTop;
    mOpaqueBottom = bestTop + bestLength;
    mAlphaKnown = true;
}

bool TTexture::Lock(void** pixels, int* pitch)
{
    if (!mTexture)
        return false;
    mAlphaKnown = false; // the caller writes new texels
    void* p = nullptr;
    int bytes = 0;
    if (SDL_LockTexture(mTexture, nullptr, &p, &bytes) != 0 || !p)
        return false;
    mLockPixels = p;
    if (pixels)
        *pixels = p;
    if (pitch)
        *pitch = bytes / 4;
    return true;
}

void TTexture::Unlock()
{
    if (!mLockPixels)
        return;
    mLockPixels = nullptr;
    SDL_UnlockTexture(mTexture);
    NoteTextureContentChanged();
}

uint8_t TTexture::AlphaAt(int x, int y) const
{
    if (!InRange(x, y) || !HasAlphaMap())
        return 0;
    if (mSolid)
        return 255;
    return mAlphaMap[static_cast<size_t>(x) + static_cast<size_t>(y) * mWidth];
}

bool TTexture::RGBAt(int x, int y, uint8_t rgb[3]) const
{
    if (!InRange(x, y) || !HasColorMap())
        return false;
    if (mSolid) {
        rgb[0] = static_cast<uint8_t>(mSolidRgb >> 16);
        rgb[1] = static_cast<uint8_t>(mSolidRgb >> 8);
        rgb[2] = static_cast<uint8_t>(mSolidRgb);
        return true;
    }
    const size_t i = (static_cast<size_t>(x) + static_cast<size_t>(y) * mWidth) * 3;
    std::memcpy(rgb, &mColorMap[i], 3);
    return true;
}

bool TTexture::CreateFromSurface(SDL_Surface* surface)
{
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer)
        return false;
    uint32_t rgb = 0;
    if (IsOneOpaqueColour(surface, rgb)) {
        mAlphaMap.clear();
        mColorMap.clear();
        AdoptSolid(surface->w, surface->h, rgb);
        return true;
    }
    const bool alpha = gKeepAlphaMap;
    const bool color = gKeepColorMap;
    if ((alpha || color) && CreateLockedARGB(surface, alpha, color))
        return true;
    SDL_Texture* texture = nullptr;
    SurfacePtr scanned;
    if (alpha || color) {
        SurfacePtr argb = ToARGB(surface);
        if (!argb)
            return false;
        ReadMaps(argb.get(), alpha ? &mAlphaMap : nullptr, color ? &mColorMap : nullptr);
        texture = SDL_CreateTextureFromSurface(renderer, argb.get());
        scanned = std::move(argb);
    } else {
        texture = SDL_CreateTextureFromSurface(renderer, surface);
    }
    if (!texture) {
        mAlphaMap.clear();
        mColorMap.clear();
        return false;
    }
    Adopt(texture);
    // Converting a decoded image only to scan its alpha would cost more than
    // the decoding; images of other layouts are drawn whole.
    SDL_Surface* const words = scanned ? scanned.get() : (HasAlphaWords(surface) ? surface : nullptr);
    if (!words && IsOpaqueByLayout(surface)) {
        // Every row is opaque from edge to edge.
        mVisible[0] = mVisible[1] = 0;
        mVisible[2] = mWidth;
        mVisible[3] = mHeight;
        mOpaqueTop = 0;
        mOpaqueBottom = mHeight;
        mAlphaKnown = true;
    } else if (words) {
        if (SDL_MUSTLOCK(words))
            SDL_LockSurface(words);
        // The alpha byte of an ARGB8888 or ABGR8888 word in memory.
        const size_t alphaByte = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 3 : 0;
        ScanAlpha(static_cast<const uint8_t*>(words->pixels) + alphaByte, words->w, words->h,
                  static_cast<size_t>(words->pitch), 4);
        if (SDL_MUSTLOCK(words))
            SDL_UnlockSurface(words);
    }
    return true;
}

bool TTexture::CreateLockedARGB(SDL_Surface* surface, bool alpha, bool color)
{
    // The software renderer keeps a texture's texels in a surface of its own
    // and locking a streaming texture hands out those very texels, so the
    // image is converted straight into the texture: no converted copy is
    // made, filled and copied again. Other renderers keep a second copy of a
    // streaming texture; they, palettes and colour keys take the general
    // path.
    const Renderer* engineRenderer = GetRenderer();
    SDL_Renderer* renderer = engineRenderer ? engineRenderer->Handle() : nullptr;
    const Uint32 format = surface->format->format;
    if (!renderer || !engineRenderer->IsSoftware() || SDL_ISPIXELFORMAT_INDEXED(format) ||
        SDL_ISPIXELFORMAT_FOURCC(format) || SDL_HasColorKey(surface) || SDL_MUSTLOCK(surface) || !surface->pixels)
        return false;
    const int w = surface->w;
    const int h = surface->h;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture)
        return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0 || !pixels ||
        SDL_ConvertPixels(w, h, format, surface->pixels, surface->pitch, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) !=
            0) {
        SDL_DestroyTexture(texture);
        return false;
    }
    const auto* texels = static_cast<const uint8_t*>(pixels);
    ReadWordMaps(texels, w, h, static_cast<size_t>(pitch), alpha ? &mAlphaMap : nullptr,
                 color ? &mColorMap : nullptr);
    // The alpha byte of an ARGB8888 word in memory.
    const size_t alphaByte = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 3 : 0;
    ScanAlpha(texels + alphaByte, w, h, static_cast<size_t>(pitch), 4);
    SDL_UnlockTexture(texture);
    // As a texture made from a surface with an alpha channel.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    Adopt(texture);
    mAlphaKnown = true; // what ScanAlpha found holds: nothing wrote since
    return true;
}

namespace {

// The files a load by name tries, in order: the asset first, then a file of
// the same name in the user folder; without an extension ".png", then ".jpg".
std::vector<std::string> FileAttempts(const std::string& name)
{
    const std::string requested = "assets/" + name;
    const std::string userFolder = TPlatform::Instance()->GetUserFolder();
    std::vector<std::string> candidates = {requested};
    if (!userFolder.empty())
        candidates.push_back(userFolder + "/" + GetFileName(false, name));
    const bool hasDot = name.find('.') != std::string::npos;
    std::vector<std::string> paths;
    for (const std::string& candidate : candidates) {
        const char* const extensions[2] = {".png", ".jpg"};
        for (int attempt = 0; attempt < (hasDot ? 1 : 2); ++attempt) {
            const std::string ext = hasDot ? std::string() : extensions[attempt];
            const std::string s = candidate + ext;
            std::string path = PlainFileExists(s) ? s : requested + ext;
            // Without a file in the user folder the asset comes again: it
            // gave what it gives the first time.
            if (std::find(paths.begin(), paths.end(), path) == paths.end())
                paths.push_back(std::move(path));
        }
    }
    return paths;
}

} // namespace

std::string FirstImageFileOf(const std::string& name)
{
    if (name.empty() || !IsSafeRelativeName(name))
        return std::string();
    for (const std::string& path : FileAttempts(name))
        if (PlainFileExists(path))
            return path;
    return std::string();
}

bool TTexture::LoadFromFile(const std::string& name)
{
    if (!IsEmpty())
        return true;
    if (!IsSafeTextureName(name))
        return false;
    for (const std::string& path : FileAttempts(name)) {
        SurfacePtr surface(LoadImageSurface(path));
        if (!surface)
            continue;
        if (!CreateFromSurface(surface.get()))
            return false;
        mFilePath = path;
        mName = name;
        return true;
    }
    if (FirstImageFileOf(name).empty())
        LogMissingImage(name);
    return false;
}

bool TTexture::LoadMasked(const std::string& colorName, const std::string& maskName, bool requireColour)
{
    if (!IsEmpty())
        return true;
    if (!IsSafeTextureName(colorName) || !IsSafeTextureName(maskName))
        return false;
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer)
        return false;
    std::string colorPath = "assets/" + colorName;
    if (colorName.find('.') == std::string::npos)
        colorPath += ".jpg";
    std::string maskPath = "assets/" + maskName;
    if (maskName.find('.') == std::string::npos)
        maskPath += ".png";
    if (colorPath == maskPath)
        return false;

    const bool colorExists = PlainFileExists(colorPath);
    const bool maskExists = PlainFileExists(maskPath);
    SurfacePtr colorSurface;
    SurfacePtr maskSurface;
    if (colorExists && maskExists) {
        colorSurface.reset(LoadImageSurface(colorPath));
        maskSurface.reset(LoadImageSurface(maskPath));
    } else if (!requireColour && maskExists) {
        maskSurface.reset(LoadImageSurface(maskPath));
    } else {
        return false; // a missing file fails the load
    }
    if (!maskSurface || (requireColour && !colorSurface))
        return false;
    if (colorSurface && (colorSurface->w != maskSurface->w || colorSurface->h != maskSurface->h))
        return false;

    SurfacePtr maskARGB = ToARGB(maskSurface.get());
    SurfacePtr colorARGB = colorSurface ? ToARGB(colorSurface.get()) : nullptr;
    if (!maskARGB || (colorSurface && !colorARGB))
        return false;

    const int w = maskARGB->w;
    const int h = maskARGB->h;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture)
        return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0 || !pixels) {
        SDL_DestroyTexture(texture);
        return false;
    }
    // Grey level of the mask (its red) becomes the alpha.
    std::vector<uint8_t> alphaMap(static_cast<size_t>(w) * static_cast<size_t>(h));
    ForEachTexel(maskARGB.get(), [&](size_t i, uint32_t word) { alphaMap[i] = static_cast<uint8_t>(word >> 16); });
    std::vector<uint32_t> rgb(alphaMap.size(), 0x00FFFFFFu);
    if (colorARGB)
        ForEachTexel(colorARGB.get(), [&](size_t i, uint32_t word) { rgb[i] = word & 0x00FFFFFFu; });
    auto* out = static_cast<uint8_t*>(pixels);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * pitch);
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * w;
            row[x] = static_cast<uint32_t>(alphaMap[i]) << 24 | rgb[i];
        }
    }
    SDL_UnlockTexture(texture);

    Adopt(texture);
    ScanAlpha(alphaMap.data(), w, h, static_cast<size_t>(w), 1);
    mAlphaMap = std::move(alphaMap);
    mColorMap.clear();
    if (gKeepColorMap)
        mColorMap = ColourBytes(rgb);
    mFilePath = colorPath;
    mMaskPath = maskPath;
    mName = colorName;
    return true;
}

bool TTexture::KeepRequestedMaps()
{
    const bool alpha = gKeepAlphaMap && !HasAlphaMap();
    const bool color = gKeepColorMap && !HasColorMap();
    if (!alpha && !color)
        return true;
    if (mSolid) {
        mSolidAlphaMap = mSolidAlphaMap || alpha;
        mSolidColorMap = mSolidColorMap || color;
        return true;
    }
    if (mFilePath.empty() || IsEmpty())
        return false;
    if (!mMaskPath.empty()) {
        // A colour and mask pair always keeps its alpha map; its colour
        // file is missing when the pair was loaded white.
        SurfacePtr colour(PlainFileExists(mFilePath) ? LoadImageSurface(mFilePath) : nullptr);
        SurfacePtr argb = colour ? ToARGB(colour.get()) : nullptr;
        if (colour && (!argb || argb->w != mWidth || argb->h != mHeight))
            return false;
        std::vector<uint32_t> rgb(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight), 0x00FFFFFFu);
        if (argb)
            ForEachTexel(argb.get(), [&](size_t i, uint32_t word) { rgb[i] = word & 0x00FFFFFFu; });
        mColorMap = ColourBytes(rgb);
        return true;
    }
    SurfacePtr surface(LoadImageSurface(mFilePath));
    SurfacePtr argb = surface ? ToARGB(surface.get()) : nullptr;
    // The file may have changed since: only the same size is taken.
    if (!argb || argb->w != mWidth || argb->h != mHeight) {
        TLog::Instance()->Printf("image %s: its alpha or colour map can't be read again", mName.c_str());
        return false;
    }
    ReadMaps(argb.get(), alpha ? &mAlphaMap : nullptr, color ? &mColorMap : nullptr);
    return true;
}

TexturePtr::TexturePtr(TTexture* texture)
{
    if (texture)
        mPtr.reset(texture);
}

TexturePtr TexturePtr::CreateEmpty()
{
    return TexturePtr(std::make_shared<TTexture>());
}

TexturePtr CreateTexture(int width, int height, int kind)
{
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer || width <= 0 || height <= 0)
        return TexturePtr();
    int access = SDL_TEXTUREACCESS_STATIC;
    if (kind == kTextureStreaming)
        access = SDL_TEXTUREACCESS_STREAMING;
    else if (kind == kTextureTarget)
        access = SDL_TEXTUREACCESS_TARGET;
    SDL_Texture* sdl = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, access, width, height);
    if (!sdl)
        return TexturePtr();
    TexturePtr texture = TexturePtr::CreateEmpty();
    texture->Adopt(sdl);
    return texture;
}
