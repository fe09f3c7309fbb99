#pragma once
// A picture crafted against hash tables that place an integer by its own
// value: the paint colour of region i is (i + 1) x 42,043, and 42,043 is the
// number of buckets the standard library's table takes for 40,000 entries,
// so in such a table every colour lands in one chain. Each region is one
// pixel of the id image, in rows of 256 (its key colour opaque and unique);
// the rest of the last row is white background.
#include <cstdint>
#include <string>

constexpr uint32_t kCollidingStep = 42043;
constexpr int kCollidingRow = 256;

// Region i's paint colour and key colour, packed as the picture model packs
// them (R | G << 8 | B << 16 | A << 24).
inline uint32_t CollidingPaint(int i)
{
    return static_cast<uint32_t>(i + 1) * kCollidingStep;
}
inline uint32_t CollidingKey(int i)
{
    return 0xFF000000u | static_cast<uint32_t>(i + 1) * 97u;
}

// Writes <stem>.xml (stem relative to the working folder, e.g.
// "assets/pictures/colliding") with that many regions (at most 170,000),
// naming the id image <stem> and the outline <stem>_line, both written
// (clear outline) with their "prev" preview forms.
void WriteCollidingPicture(const std::string& stem, int regions);
