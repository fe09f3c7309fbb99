#pragma once
// Float colours and packed 32-bit colour words.
#include <cstdint>

struct ColorRGBA
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    ColorRGBA() = default;
    ColorRGBA(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    // Components from 0..255 bytes.
    void SetBytes(unsigned red, unsigned green, unsigned blue, unsigned alpha);
    // True when any component is unequal (exact comparison).
    bool Differs(const ColorRGBA& other) const;
    // alpha << 24 | red << 16 | green << 8 | blue, each component x 255 truncated.
    uint32_t ToARGB() const;
};

// alpha << 24 | (r & 255) << 16 | (g & 255) << 8 | (b & 255).
uint32_t MakeARGB(int r, int g, int b, int a);
