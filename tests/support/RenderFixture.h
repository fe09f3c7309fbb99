#pragma once
// Headless drawing for the tests that look at pixels: a software renderer on
// a surface, a temporary user folder, and a temporary working folder with an
// "assets/" folder that tests fill with images they make.
#include "support/TestEnv.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct Rgba
{
    uint8_t r, g, b, a;
};

class RenderFixture
{
public:
    // Draws into a width x height surface with the software renderer.
    RenderFixture(int width, int height);
    ~RenderFixture();
    RenderFixture(const RenderFixture&) = delete;
    RenderFixture& operator=(const RenderFixture&) = delete;

    // Clears the target to a colour (alpha 255).
    void Clear(uint8_t r, uint8_t g, uint8_t b);
    // Reads the whole target back; pixels as 0xAARRGGBB.
    void ReadBack();
    uint32_t Pixel(int x, int y) const;
    // Red, green, blue of a pixel of the last read-back.
    Rgba At(int x, int y) const;
    // Bounding box {x, y, w, h} of the pixels differing from the colour.
    SDL_Rect Bounds(uint32_t background) const;
    // Saves the last read-back as a PNG.
    bool SavePng(const std::string& path) const;

    // Writes assets/<name> as PNG from a texel function.
    static void WritePng(const std::string& name, int w, int h, const std::function<Rgba(int, int)>& texel);
    // The same at a path relative to the working folder.
    static void WritePngFile(const std::string& path, int w, int h, const std::function<Rgba(int, int)>& texel);
    // Writes assets/<name> as PNG without alpha channel (alpha ignored).
    static void WriteRgbPng(const std::string& name, int w, int h, const std::function<Rgba(int, int)>& texel);
    // Writes assets/<name> as JPEG of one colour.
    static void WriteJpg(const std::string& name, int w, int h, Rgba color);
    // Writes assets/<name> as an 8-bit paletted grey PNG.
    static void WriteGreyPalettedPng(const std::string& name, int w, int h, const std::function<uint8_t(int, int)>& grey);

    const TempDataHome& Home() const { return *mHome; }
    const std::string& WorkFolder() const { return mWork; }
    // The folder the test program started in (the build's test folder).
    const std::string& StartFolder() const { return mOldCwd; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

private:
    std::unique_ptr<TempDataHome> mHome;
    std::string mOldCwd;
    std::string mWork;
    SDL_Surface* mSurface = nullptr;
    int mWidth;
    int mHeight;
    std::vector<uint32_t> mPixels;
};

// The surface's pixels as 32-bit RGBA words, row by row; empty when it
// can't be converted.
std::vector<uint32_t> RgbaPixelsOf(SDL_Surface* s);

// Colour of a 0xAARRGGBB word.
inline Rgba Unpack(uint32_t word)
{
    return Rgba{uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word), uint8_t(word >> 24)};
}

const Rgba kPureRed{255, 0, 0, 255};
const Rgba kPureGreen{0, 255, 0, 255};
const Rgba kPureBlue{0, 0, 255, 255};

// Whether the frame's pixel has this colour, alpha aside.
inline bool IsColour(const RenderFixture& fx, int x, int y, Rgba c)
{
    const Rgba p = fx.At(x, y);
    return p.r == c.r && p.g == c.g && p.b == c.b;
}
