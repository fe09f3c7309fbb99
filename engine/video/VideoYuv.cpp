/*
 * Turns rows of decoded Y'CbCr samples into opaque 32-bit texels or into an 8-bit matte, using
 * integers scaled by 8192. IsValid is the one place where the picture rectangle is checked against
 * the planes; the row converters index without checks and rely on it. YuvToRgb repeats the
 * arithmetic of ChromaTerms for a single pixel, so a change to one belongs in the other.
 */
#include "engine/video/VideoYuv.h"

#include <algorithm>

namespace {

// 1.164, 1.596, 0.391, 0.813 and 2.018 scaled by 8192.
constexpr int kLuma = 9535;
constexpr int kCrToR = 13074;
constexpr int kCbToG = 3203;
constexpr int kCrToG = 6660;
constexpr int kCbToB = 16531;
// Luma 16 is black; half a unit is added so that the shift rounds.
constexpr int kLumaBias = kLuma * 16 - (1 << 12);

// Drops the 13 fraction bits. Sums below 0 or above 255 are normal for saturated colours and are
// cut off here.
inline int Clamp255(int v)
{
    return std::clamp(v >> 13, 0, 255);
}

// Luma 16 gives 4096, which shifts down to 0; luma 235 gives 2092261, which shifts down to 255.
inline int ScaledLuma(int y)
{
    return kLuma * y - kLumaBias;
}

inline const uint8_t* Row(const YuvPlane& plane, int row)
{
    return plane.data + static_cast<std::ptrdiff_t>(row) * plane.stride;
}

// The chroma part of the colour of the pixels sharing one chroma sample.
struct ChromaTerms
{
    int r;
    int g;
    int b;

    ChromaTerms(int cb, int cr)
    {
        const int u = cb - 128;
        const int v = cr - 128;
        r = kCrToR * v;
        g = -kCbToG * u - kCrToG * v;
        b = kCbToB * u;
    }

    uint32_t Pixel(int luma) const
    {
        const int y1 = ScaledLuma(luma);
        return 0xFF000000u | static_cast<uint32_t>(Clamp255(y1 + r)) << 16 |
               static_cast<uint32_t>(Clamp255(y1 + g)) << 8 | static_cast<uint32_t>(Clamp255(y1 + b));
    }
};

bool PlaneCovers(const YuvPlane& plane, int lastColumn, int lastRow)
{
    return plane.data != nullptr && lastColumn < plane.width && lastRow < plane.height;
}

} // namespace

bool YuvFrame::IsValid() const
{
    if (picWidth <= 0 || picHeight <= 0 || picX < 0 || picY < 0)
        return false;
    if (xShift < 0 || xShift > 1 || yShift < 0 || yShift > 1)
        return false;
    // Testing the last column and row is enough once negative origins are ruled out. With picX 8
    // and width 320 the last column is 327, so a halved chroma plane needs column 163.
    const int lastX = picX + picWidth - 1;
    const int lastY = picY + picHeight - 1;
    return PlaneCovers(y, lastX, lastY) && PlaneCovers(cb, lastX >> xShift, lastY >> yShift) &&
           PlaneCovers(cr, lastX >> xShift, lastY >> yShift);
}

void YuvToRgb(int y, int cb, int cr, uint8_t& r, uint8_t& g, uint8_t& b)
{
    const int y1 = ScaledLuma(y);
    const int u = cb - 128;
    const int v = cr - 128;
    r = static_cast<uint8_t>(Clamp255(y1 + kCrToR * v));
    g = static_cast<uint8_t>(Clamp255(y1 - kCbToG * u - kCrToG * v));
    b = static_cast<uint8_t>(Clamp255(y1 + kCbToB * u));
}

void ConvertYuvRow(const YuvFrame& frame, int row, int firstColumn, int count, uint32_t* out)
{
    const int lumaRow = frame.picY + row;
    // Derived from the row in the plane, not in the picture, so an odd picY still meets the right
    // chroma row.
    const int chromaRow = lumaRow >> frame.yShift;
    const uint8_t* yRow = Row(frame.y, lumaRow) + frame.picX + firstColumn;
    const uint8_t* cbRow = Row(frame.cb, chromaRow);
    const uint8_t* crRow = Row(frame.cr, chromaRow);
    const int start = frame.picX + firstColumn;
    const int shift = frame.xShift;
    int i = 0;
    if (shift == 1) {
        // Pixels in pairs that share one chroma sample.
        if ((start & 1) != 0 && count > 0) {
            // An odd start is the second half of a pair. Starting at column 3, this pixel uses
            // chroma 1 alone, and columns 4 and 5 then share chroma 2.
            const ChromaTerms c(cbRow[start >> 1], crRow[start >> 1]);
            out[0] = c.Pixel(yRow[0]);
            i = 1;
        }
        for (; i + 1 < count; i += 2) {
            const int cx = (start + i) >> 1;
            const ChromaTerms c(cbRow[cx], crRow[cx]);
            out[i] = c.Pixel(yRow[i]);
            out[i + 1] = c.Pixel(yRow[i + 1]);
        }
    }
    // Takes the pixel left over from the pairs, or the whole row when chroma is not halved
    // horizontally.
    for (; i < count; ++i) {
        const int cx = (start + i) >> shift;
        out[i] = ChromaTerms(cbRow[cx], crRow[cx]).Pixel(yRow[i]);
    }
}

void ConvertMatteRow(const YuvFrame& frame, int row, int firstColumn, int count, uint8_t* alpha)
{
    const int lumaRow = frame.picY + row;
    const uint8_t* yRow = Row(frame.y, lumaRow);
    const uint8_t* crRow = Row(frame.cr, lumaRow >> frame.yShift);
    const int start = frame.picX + firstColumn;
    for (int i = 0; i < count; ++i) {
        const int x = start + i;
        // For pure grey Cr is 128, so v is 0 and red equals the grey level; luma 126 gives 128. Cb
        // has no part in red and is not read.
        const int v = crRow[x >> frame.xShift] - 128;
        alpha[i] = static_cast<uint8_t>(Clamp255(ScaledLuma(yRow[x]) + kCrToR * v));
    }
}
