/*
 * Converts picture colours between floats and packed 32-bit values, greys them, measures how
 * different two look and numbers a palette's colours. Packing sends each component through one
 * clamping byte conversion, while the distance first takes both values to L*a*b*. Only the palette
 * index keeps state, and its numbering follows the order of insertion.
 */
#include "game/PictureColors.h"

#include <array>
#include <cmath>

uint8_t ComponentToByte(float component)
{
    const float v = component * 255.0f;
    // Negated so that NaN also ends here as 0, since converting NaN to an integer is undefined.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<uint8_t>(v);
}

uint32_t PackColor(const ColorRGBA& c)
{
    return static_cast<uint32_t>(ComponentToByte(c.r)) | static_cast<uint32_t>(ComponentToByte(c.g)) << 8 |
           static_cast<uint32_t>(ComponentToByte(c.b)) << 16 | static_cast<uint32_t>(ComponentToByte(c.a)) << 24;
}

ColorRGBA UnpackColor(uint32_t p)
{
    return ColorRGBA(static_cast<float>(p & 255u) / 255.0f, static_cast<float>((p >> 8) & 255u) / 255.0f,
                     static_cast<float>((p >> 16) & 255u) / 255.0f, static_cast<float>(p >> 24) / 255.0f);
}

uint32_t GreyOf(uint32_t p)
{
    const float r = static_cast<float>(p & 255u);
    const float g = static_cast<float>((p >> 8) & 255u);
    const float b = static_cast<float>((p >> 16) & 255u);
    // The weights add up to 1; pure red gives 76.5, cut to 76.
    int grey = static_cast<int>(r * 0.3f + g * 0.59f + b * 0.11f);
    if (grey > 255)
        grey = 255;
    const auto v = static_cast<uint32_t>(grey);
    return v | v << 8 | v << 16 | (p & kPackedAlphaMask);
}

namespace {

std::array<double, 3> Lab(uint32_t p)
{
    double c[3];
    for (int i = 0; i < 3; ++i) {
        const double v = static_cast<double>((p >> (8 * i)) & 255u) / 255.0;
        // Undoes the sRGB curve, as the matrix below needs linear light.
        c[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    // Dividing X and Z by the white point brings white to about 1 on each axis, so its a* and b*
    // come out near 0.
    const double xyz[3] = {(0.4124564 * c[0] + 0.3575761 * c[1] + 0.1804375 * c[2]) / 0.95047,
                           0.2126729 * c[0] + 0.7151522 * c[1] + 0.0721750 * c[2],
                           (0.0193339 * c[0] + 0.1191920 * c[1] + 0.9503041 * c[2]) / 1.08883};
    constexpr double kEdge = 6.0 / 29.0;
    double f[3];
    for (int i = 0; i < 3; ++i)
        f[i] = xyz[i] > kEdge * kEdge * kEdge ? std::cbrt(xyz[i]) : xyz[i] / (3.0 * kEdge * kEdge) + 4.0 / 29.0;
    return {116.0 * f[1] - 16.0, 500.0 * (f[0] - f[1]), 200.0 * (f[1] - f[2])};
}

} // namespace

double LabDistance(uint32_t a, uint32_t b)
{
    const std::array<double, 3> p = Lab(a);
    const std::array<double, 3> q = Lab(b);
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

PaletteIndex::PaletteIndex(const std::vector<uint32_t>& palette)
{
    mEntries.Reserve(palette.size());
    for (uint32_t packed : palette)
        Add(packed);
}

bool PaletteIndex::Add(uint32_t packed)
{
    // The size before insertion is the new entry's number, so a repeat uses none up: A, A, B gives
    // B entry 1.
    return mEntries.Emplace(packed, static_cast<int>(mEntries.Size())).second;
}

int PaletteIndex::Find(uint32_t packed) const
{
    const int* entry = mEntries.Find(packed);
    return entry ? *entry : kNotFound;
}
