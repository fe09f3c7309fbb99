#pragma once
// Y'CbCr to 32-bit A R G B conversion of decoded video pictures, in 13-bit
// fixed point. Works on plain plane views so it does not depend on the codec.
#include <cstddef>
#include <cstdint>

struct YuvPlane
{
    const uint8_t* data = nullptr; // first byte of the top row
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0; // bytes from one row to the next (may be negative)
};

// A decoded frame: the luma plane, the two chroma planes and the picture
// rectangle inside the luma plane. Chroma planes are subsampled by
// 1 << xShift horizontally and 1 << yShift vertically (4:2:0 is 1, 1;
// 4:2:2 is 1, 0; 4:4:4 is 0, 0).
struct YuvFrame
{
    YuvPlane y;
    YuvPlane cb;
    YuvPlane cr;
    int picX = 0;
    int picY = 0;
    int picWidth = 0;
    int picHeight = 0;
    int xShift = 1;
    int yShift = 1;

    // True when the picture rectangle and its chroma lie inside the planes.
    bool IsValid() const;
};

// Studio-range BT.601 colour of one pixel, each component clamped to 0..255.
void YuvToRgb(int y, int cb, int cr, uint8_t& r, uint8_t& g, uint8_t& b);

// Writes row `row` of the picture (columns `firstColumn` .. `firstColumn` +
// `count` - 1) as opaque 0xAARRGGBB texels into out[0 .. count-1].
// The caller keeps the columns and the row inside the picture.
void ConvertYuvRow(const YuvFrame& frame, int row, int firstColumn, int count, uint32_t* out);

// Red channel of the pixels of one picture row, as an opacity matte: the
// grey level of the pixels (columns `firstColumn` .. + count - 1) into
// alpha[0 .. count-1].
void ConvertMatteRow(const YuvFrame& frame, int row, int firstColumn, int count, uint8_t* alpha);
