/*
 * Folds the values that decide a picture into one 64-bit hash, in the order they are added, and
 * keeps one rectangle around the live areas. Textures enter the hash by pointer, not by pixels, so
 * a separate global counter records changes to their content.
 */
#include "engine/draw/DrawState.h"

#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace {
std::atomic<uint64_t> gTextureGeneration{0};
}

void DrawState::AddBytes(const void* data, size_t size)
{
    // FNV-1a, 64 bits.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        mValue ^= bytes[i];
        mValue *= 1099511628211ull;
    }
}

void DrawState::Add(const std::string& value)
{
    // The length goes first so that "ab" then "c" does not feed the same bytes as "a" then "bc".
    Add(value.size());
    AddBytes(value.data(), value.size());
}

void DrawState::Add(const std::u16string& value)
{
    Add(value.size());
    AddBytes(value.data(), value.size() * sizeof(char16_t));
}

void DrawState::AddLiveArea(int x, int y, int w, int h, bool covered)
{
    // An empty area neither enters the hash nor stretches the rectangle.
    if (w <= 0 || h <= 0)
        return;
    for (int v : {x, y, w, h})
        Add(v);
    Add(covered);
    if (!mLive) {
        mLive = true;
        mLiveCovered = covered;
        mLiveArea[0] = x;
        mLiveArea[1] = y;
        mLiveArea[2] = w;
        mLiveArea[3] = h;
        return;
    }
    // The rectangle around two areas holds parts neither covers.
    mLiveCovered = false;
    // In 64 bits: the edges of two rectangles far apart may not fit an int.
    const int64_t left = std::min<int64_t>(mLiveArea[0], x);
    const int64_t top = std::min<int64_t>(mLiveArea[1], y);
    const int64_t right = std::max<int64_t>(int64_t{mLiveArea[0]} + mLiveArea[2], int64_t{x} + w);
    const int64_t bottom = std::max<int64_t>(int64_t{mLiveArea[1]} + mLiveArea[3], int64_t{y} + h);
    const auto fit = [](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    // Areas (0, 0, 10, 10) and (20, 0, 10, 10) join into (0, 0, 30, 10). A width too large for an
    // int is held at the largest int.
    mLiveArea[0] = fit(left);
    mLiveArea[1] = fit(top);
    mLiveArea[2] = fit(right - left);
    mLiveArea[3] = fit(bottom - top);
}

// Leaves out name, number, tag and layer, so changing those does not alter the hash.
void AddObjectState(DrawState& state, const DrawObject& object)
{
    for (float v : {object.x, object.y, object.width, object.height, object.baseX, object.baseY, object.offsetX,
                    object.offsetY, object.alpha, object.scaleX, object.scaleY, object.angle})
        state.Add(v);
    state.Add(object.visible);
    state.Add(object.finished);
    state.Add(object.textureCentreX);
    state.Add(object.textureCentreY);
}

void AddImageState(DrawState& state, const StaticImage& image)
{
    AddObjectState(state, image);
    const TTexture* texture = image.texture.Get();
    state.Add(texture);
    // The handle is added beside the object's pointer, so a new handle inside the same texture
    // object changes the hash.
    state.Add(texture ? static_cast<const void*>(texture->Handle()) : nullptr);
    state.Add(image.imageName);
    state.Add(image.posIsCenter);
    state.Add(image.customCentre);
    const DrawParams& p = image.params;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            state.Add(p.matrix.m[r][c]);
    for (float v : {p.centreX, p.centreY, p.color.r, p.color.g, p.color.b, p.color.a, p.alpha, p.sourceX, p.sourceY,
                    p.sourceW, p.sourceH, p.angle})
        state.Add(v);
    state.Add(p.flags);
    state.Add(p.blendMode);
}

// True means the tween is at rest, done or paused; false means its value may still move.
bool AddTweenState(DrawState& state, const Tween& tween)
{
    state.Add(tween.current);
    state.Add(tween.done);
    state.Add(tween.paused);
    return tween.done || tween.paused;
}

uint64_t TextureContentGeneration()
{
    return gTextureGeneration.load(std::memory_order_relaxed);
}

void NoteTextureContentChanged()
{
    // The atomic add loses no count when threads call at once. Relaxed order covers the counter
    // alone and publishes no other data to readers.
    gTextureGeneration.fetch_add(1, std::memory_order_relaxed);
}
