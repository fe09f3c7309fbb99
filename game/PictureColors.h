#pragma once
// Packed colours of the picture model: R | G << 8 | B << 16 | A << 24 (the
// memory order R, G, B, A of an ABGR8888 surface), each component a float
// 0..1 times 255, truncated.
#include "engine/Color.h"

#include <cstdint>

// Component of 0..1 as a byte: times 255, truncated, held to 0..255.
uint8_t ComponentToByte(float component);
uint32_t PackColor(const ColorRGBA& color);
// The four bytes divided by 255.
ColorRGBA UnpackColor(uint32_t packed);
// Grey of a packed colour: g = int(R x 0.3 + G x 0.59 + B x 0.11), kept alpha.
uint32_t GreyOf(uint32_t packed);

constexpr uint32_t kPackedAlphaMask = 0xFF000000u;
inline uint32_t PackedAlpha(uint32_t packed) { return packed >> 24; }
// An id-map value belongs to a region when it is the region's key colour,
// whatever its alpha.
inline bool IdMatchesKey(uint32_t id, uint32_t key) { return (id | kPackedAlphaMask) == key; }
// An id-image pixel that shows as an empty region: opaque and neither black
// nor white (those are lines and background).
inline bool IsPlainPicturePixel(uint32_t id)
{
    const uint32_t rgb = id & 0x00FFFFFFu;
    return PackedAlpha(id) == 255 && rgb != 0 && rgb != 0x00FFFFFFu;
}
// How an id-image pixel shows before it is painted: a plain pixel white,
// lines and background clear.
inline uint32_t WhitenedPixel(uint32_t id) { return IsPlainPicturePixel(id) ? 0xFFFFFFFFu : 0u; }
