#pragma once
// Packed colours of the picture model: R | G << 8 | B << 16 | A << 24 (the
// memory order R, G, B, A of an ABGR8888 surface), each component a float
// 0..1 times 255, truncated.
#include "engine/draw/Color.h"
#include "game/PackedColorMap.h"

#include <cstdint>
#include <vector>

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
// The colour of an unpainted region.
constexpr uint32_t kUnpaintedFill = 0xFFFFFFFFu;
// How an id-image pixel shows before it is painted: a plain pixel white,
// lines and background clear.
inline uint32_t WhitenedPixel(uint32_t id) { return IsPlainPicturePixel(id) ? kUnpaintedFill : 0u; }

// CIE76 distance in L*a*b* (D65) between the colours of two packed values
// (alpha aside).
double LabDistance(uint32_t a, uint32_t b);
// Two colours of a picture closer than this can't be told apart.
constexpr double kSmallestColorDistance = 12.0;
// A paint colour that can't be told from the unpainted fill: its regions
// look the same painted or not, so they start painted and the colour is not
// offered.
inline bool IsBlankColor(uint32_t packed) { return LabDistance(packed, kUnpaintedFill) < kSmallestColorDistance; }

// Where each colour of a palette stands in it, found in constant time
// whatever the colours are: a picture of many regions looks its colours up
// once per region.
class PaletteIndex
{
public:
    PaletteIndex() = default;
    // The first entry of each colour counts.
    explicit PaletteIndex(const std::vector<uint32_t>& palette);
    // Appends the colour unless it is in the palette already; true when it
    // was appended.
    bool Add(uint32_t packed);
    // The colour's entry, or kNotFound.
    int Find(uint32_t packed) const;
    static constexpr int kNotFound = -1;

private:
    PackedColorMap<int> mEntries;
};
