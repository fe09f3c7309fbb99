#pragma once
// Encodes small Ogg Theora clips for the video tests with libtheora's encoder.
#include <theora/codec.h>

#include <cstdint>
#include <functional>
#include <string>

struct YuvPixel
{
    uint8_t y = 16;
    uint8_t cb = 128;
    uint8_t cr = 128;
};

struct TheoraClipSettings
{
    int width = 32; // picture size
    int height = 32;
    int picX = 0; // picture offset inside the coded frame
    int picY = 0;
    int fpsNumerator = 10;
    int fpsDenominator = 1;
    int frames = 5;
    th_pixel_fmt format = TH_PF_420;
    int quality = 63;
    // Leading stream that is not Theora (its pages come first).
    bool foreignStreamFirst = false;
    // Colour of picture pixel (x, y) in frame n. Chroma planes take the
    // colour of the top-left pixel of each chroma block.
    std::function<YuvPixel(int frame, int x, int y)> pixel;
};

// The whole Ogg file; empty when the encoder refuses the settings.
std::string EncodeTheoraClip(const TheoraClipSettings& clip);

// Studio-range BT.601 colour of an RGB value.
YuvPixel RgbToYuv(int r, int g, int b);
