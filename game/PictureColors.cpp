#include "game/PictureColors.h"

uint8_t ComponentToByte(float component)
{
    const float v = component * 255.0f;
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
    int grey = static_cast<int>(r * 0.3f + g * 0.59f + b * 0.11f);
    if (grey > 255)
        grey = 255;
    const auto v = static_cast<uint32_t>(grey);
    return v | v << 8 | v << 16 | (p & kPackedAlphaMask);
}
