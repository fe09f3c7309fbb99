/*
 * Converts colours between byte values, float components and packed 32-bit words.
 */
#include "engine/draw/Color.h"

// Nothing is clamped here: 255 gives 1.0 and 510 gives 2.0, which ToARGB later cuts.
void ColorRGBA::SetBytes(unsigned red, unsigned green, unsigned blue, unsigned alpha)
{
    r = static_cast<float>(red) / 255.0f;
    g = static_cast<float>(green) / 255.0f;
    b = static_cast<float>(blue) / 255.0f;
    a = static_cast<float>(alpha) / 255.0f;
}

bool ColorRGBA::Differs(const ColorRGBA& other) const
{
    return r != other.r || g != other.g || b != other.b || a != other.a;
}

namespace {
uint32_t ToByte(float component)
{
    // Components are expected in 0..1; anything outside is cut to 0..255 so
    // one channel can never spill into its neighbour.
    const float v = component * 255.0f;
    // The negated test also catches NaN, whose conversion to an integer would be undefined.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<uint32_t>(v);
}
} // namespace

uint32_t ColorRGBA::ToARGB() const
{
    return ToByte(a) << 24 | ToByte(r) << 16 | ToByte(g) << 8 | ToByte(b);
}

// Alpha needs no mask, since the shift drops its bits above the low eight.
uint32_t MakeARGB(int r, int g, int b, int a)
{
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r & 255) << 16 |
           static_cast<uint32_t>(g & 255) << 8 | static_cast<uint32_t>(b & 255);
}
