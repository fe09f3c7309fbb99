/*
 * Folds strings, draw objects, images and tweens into one running hash; every value ends up in
 * AddBytes, so the order of the calls counts as much as the values. Beside it, an atomic counter
 * notes changes of texture pixels, which the hash can't see: it takes in a texture's address and
 * handle, not its contents.
 */
#include "engine/DrawState.h"

#include "engine/StaticImage.h"
#include "engine/Tween.h"

#include <atomic>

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
    // The length goes in first to keep neighbouring strings apart: "ab" then "c" would otherwise
    // feed the same bytes as "a" then "bc".
    Add(value.size());
    AddBytes(value.data(), value.size());
}

void DrawState::Add(const std::u16string& value)
{
    Add(value.size());
    AddBytes(value.data(), value.size() * sizeof(char16_t));
}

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
    // The handle is added as well as the address, so a texture object that gets a new handle
    // changes the state.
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
    // Relaxed order keeps the count exact but orders no other memory: seeing a new number doesn't
    // prove to another thread that the pixel writes are visible.
    gTextureGeneration.fetch_add(1, std::memory_order_relaxed);
}
