#pragma once
// A texture of the renderer loaded by name, with optional per-texel alpha and
// colour maps kept in memory, and TexturePtr, the shared handle to it.
#include "engine/draw/DrawParams.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

class TTexture
{
public:
    TTexture() = default;
    virtual ~TTexture();
    TTexture(const TTexture&) = delete;
    TTexture& operator=(const TTexture&) = delete;

    // Draws with the given parameters: nothing without an SDL texture or
    // when params.alpha is not above 0.
    virtual void Draw(const DrawParams& params) const;

    // Locks the whole (streaming) texture for writing; the pitch is given in
    // 32-bit texels. False without texture or when SDL gives no pixels.
    virtual bool Lock(void** pixels, int* pitch);
    virtual void Unlock();
    virtual bool IsLocked() const { return mLockPixels != nullptr; }

    virtual int Width() const { return mWidth; }
    virtual int Height() const { return mHeight; }

    // Alpha-map byte of texel (x, y); 0 outside the texture or without map.
    virtual uint8_t AlphaAt(int x, int y) const;
    // Colour-map red, green, blue of texel (x, y); false outside or without map.
    virtual bool RGBAt(int x, int y, uint8_t rgb[3]) const;

    virtual const std::string& Name() const { return mName; }

    // Loads one image file by name (see the search order in Texture.cpp);
    // does nothing when the texture is already loaded. False when nothing
    // could be loaded.
    bool LoadFromFile(const std::string& name);
    // Loads a colour image and a grey mask that becomes the alpha; the alpha
    // map is always kept. Without requireColour a missing colour image is
    // white.
    bool LoadMasked(const std::string& colorName, const std::string& maskName, bool requireColour);
    // Takes ownership of an SDL texture (replacing any held one) and reads
    // its size. A texture nothing has drawn yet (just made) need not tell
    // the kept screen frame that its pixels changed.
    void Adopt(SDL_Texture* texture, bool noteChange = true);

    // The SDL texture; a one-colour texture gets one made here on first
    // asking.
    SDL_Texture* Handle() const;
    bool IsEmpty() const { return mTexture == nullptr && !mSolid; }
    // True when the loaded image was one opaque colour throughout: it is
    // kept as that colour alone and drawn as a filled rectangle.
    bool IsSolid() const { return mSolid; }
    const std::string& FilePath() const { return mFilePath; }
    const std::string& MaskPath() const { return mMaskPath; }
    // True when every texel is known to be opaque (an image without alpha,
    // a palette without a transparent entry, alpha 255 throughout, or one
    // opaque colour): an alpha-blended copy of it is a plain copy, and the
    // software renderer copies it as one.
    bool IsOpaque() const
    {
        return mSolid || (mAlphaKnown && mOpaqueTop == 0 && mOpaqueBottom == mHeight && mHeight > 0);
    }
    bool HasAlphaMap() const { return mSolid ? mSolidAlphaMap : !mAlphaMap.empty(); }
    bool HasColorMap() const { return mSolid ? mSolidColorMap : !mColorMap.empty(); }
    // Builds the alpha map and the colour map that the loader switches ask
    // for now and that this texture was loaded without (a texture shared
    // through the cache is loaded once, with the switches of its first
    // load), reading its image file again. False when a map that is asked
    // for can't be built.
    bool KeepRequestedMaps();

private:
    bool CreateFromSurface(SDL_Surface* surface);
    // With the software renderer, converts the surface straight into a
    // locked ARGB8888 texture and reads the maps asked for from it. False
    // (nothing kept) when the surface or the renderer needs the general way.
    bool CreateLockedARGB(SDL_Surface* surface, bool alpha, bool color);
    // Reads which texels can be skipped or copied without blending from the
    // texture's alpha bytes: texel (x, y) at alpha[y * pitch + x * step].
    void ScanAlpha(const uint8_t* alpha, int width, int height, size_t pitch, size_t step);
    // A plain alpha-blended (or added) copy at scale 1 and no turn, in the
    // software renderer, whose blend costs every texel it passes: only the
    // rows and columns that hold visible texels are copied, and rows opaque
    // from edge to edge are copied without blending when nothing tints the
    // texture. The pixels are those of the whole copy. False when the copy
    // is not of that kind. Only for the software renderer at render scale 1
    // (the caller checks): it places a copy at whole pixels (truncated) and stretches a
    // source that leaves the texture, so pieces are the same copy there, at
    // scale 1 and with a source inside the texture. Other renderers place
    // and filter at fractions of a pixel, and blend at no cost.
    bool DrawVisiblePart(SDL_Renderer* renderer, const SDL_Rect& src, float x, float y, int blend, bool tinted) const;
    // Keeps a width x height image of one opaque colour (0xRRGGBB) without
    // an SDL texture.
    void AdoptSolid(int width, int height, uint32_t rgb);
    friend void DropAllSdlTextures();
    friend struct TextureMemory MeasureLiveTextures();
    bool InRange(int x, int y) const { return x >= 0 && y >= 0 && x < mWidth && y < mHeight; }

    // Mutable: a one-colour texture makes its SDL texture only when asked.
    mutable SDL_Texture* mTexture = nullptr;
    // A copy too large to draw is logged once.
    mutable bool mOversizeLogged = false;
    bool mSolid = false;
    bool mSolidAlphaMap = false;
    bool mSolidColorMap = false;
    uint32_t mSolidRgb = 0;
    std::string mFilePath;
    std::string mMaskPath;
    std::string mName;
    void* mLockPixels = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint8_t> mAlphaMap; // one byte per texel, x + y * width
    std::vector<uint8_t> mColorMap; // three bytes per texel, same order
    // What ScanAlpha found: the box of texels whose alpha is above 0 and the
    // rows [top, bottom) that are opaque across the whole width. Unknown for
    // textures written by callers (Adopt, Lock).
    bool mAlphaKnown = false;
    int mVisible[4] = {0, 0, 0, 0}; // x, y, w, h
    int mOpaqueTop = 0;
    int mOpaqueBottom = 0;
};

// Shared handle to a texture: the texture is deleted with its last handle.
class TexturePtr
{
public:
    TexturePtr() = default;
    // Takes sole ownership of a raw texture (null allowed).
    explicit TexturePtr(TTexture* texture);
    explicit TexturePtr(std::shared_ptr<TTexture> texture) : mPtr(std::move(texture)) {}

    // A handle on a new texture without SDL texture.
    static TexturePtr CreateEmpty();

    // Drops this handle's use and empties it.
    void Release() { mPtr.reset(); }
    void Reset() { mPtr.reset(); }

    TTexture* Get() const { return mPtr.get(); }
    TTexture* operator->() const { return mPtr.get(); }
    TTexture& operator*() const { return *mPtr; }
    explicit operator bool() const { return mPtr != nullptr; }
    bool IsEmpty() const { return mPtr == nullptr; }
    long UseCount() const { return mPtr.use_count(); }
    std::weak_ptr<TTexture> Weak() const { return mPtr; }

    bool operator==(const TexturePtr& other) const { return mPtr == other.mPtr; }
    bool operator!=(const TexturePtr& other) const { return mPtr != other.mPtr; }

private:
    std::shared_ptr<TTexture> mPtr;
};

// Destroys the SDL texture of every live TTexture, leaving them empty. The
// renderer calls it before it goes, so a texture held past the renderer can
// never touch freed SDL state.
void DropAllSdlTextures();

// The bytes every live texture holds: four per texel, and its alpha and
// colour maps.
struct TextureMemory
{
    size_t textures = 0;
    size_t texelBytes = 0;
    size_t mapBytes = 0;
};
TextureMemory MeasureLiveTextures();

// Kinds of CreateTexture.
enum TextureKind : int
{
    kTextureStatic = 0,
    kTextureStreaming = 1,
    kTextureTarget = 2,
};

// The first image file a load of this name decodes (a regular file), or ""
// when there is none or the name is refused.
std::string FirstImageFileOf(const std::string& name);

// A blank RGB888 texture of the renderer (not cached); empty when SDL fails.
TexturePtr CreateTexture(int width, int height, int kind);

// Process-wide switches read by single-file loads: keep the alpha map and
// the colour map (both initially off). Loaders of images hit-tested by their
// alpha turn the alpha map on around the load, loaders of images whose
// colours are read the colour map; a texture shared through the cache gets
// the maps a later load asks for (see TextureCache.h).
bool KeepAlphaMap();
void SetKeepAlphaMap(bool on);
bool KeepColorMap();
void SetKeepColorMap(bool on);

// Sets both switches for a scope and puts the previous values back.
class ScopedTextureMaps
{
public:
    ScopedTextureMaps(bool keepAlpha, bool keepColor);
    ~ScopedTextureMaps();
    ScopedTextureMaps(const ScopedTextureMaps&) = delete;
    ScopedTextureMaps& operator=(const ScopedTextureMaps&) = delete;

private:
    bool mOldAlpha;
    bool mOldColor;
};
