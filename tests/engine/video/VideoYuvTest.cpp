/*
 * Checks the conversion of planar YUV video to RGB pixels and to alpha mattes. Single colours are
 * compared with a floating-point reference; after that the converter's own per-pixel function
 * serves as the expected value, so the row tests look at which samples are read rather than at the
 * colour maths. PlaneSet holds the sample memory and hands out frames that point into it, and the
 * tests alter such a frame to get flipped, cropped or invalid layouts. Frames are checked for
 * validity before whole rows of colour are converted.
 */
#include "engine/video/VideoYuv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace {

// Reference studio-range BT.601 conversion in floating point.
void ReferenceRgb(int y, int cb, int cr, int rgb[3])
{
    // Stretches luma 16..235 to 0..255: 235 gives 219 * 1.164383 = 255, and 126 gives 128.
    const double l = 1.164383 * (y - 16);
    const double v[3] = {l + 1.596027 * (cr - 128), l - 0.391762 * (cb - 128) - 0.812968 * (cr - 128),
                         l + 2.017232 * (cb - 128)};
    // Rounds before clamping, so values outside the range end at 0 or 255: luma 0 with neutral
    // chroma gives about -18.6 and becomes 0.
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<int>(std::clamp(std::lround(v[i]), 0L, 255L));
}

// Planes of a frame owned by the test, filled by functions of the plane
// coordinates.
struct PlaneSet
{
    int width;
    int height;
    int xShift;
    int yShift;
    std::vector<uint8_t> y, cb, cr;

    PlaneSet(int w, int h, int xs, int ys) : width(w), height(h), xShift(xs), yShift(ys)
    {
        y.assign(static_cast<size_t>(w * h), 0);
        // The shifts round down, so an odd size would leave the last luma column or row without
        // chroma. 16 x 8 with both shifts 1 gives 8 x 4 samples.
        cb.assign(static_cast<size_t>((w >> xs) * (h >> ys)), 0);
        cr.assign(cb.size(), 0);
    }
    int ChromaWidth() const { return width >> xShift; }
    int ChromaHeight() const { return height >> yShift; }

    // The frame borrows the vectors' memory: this object must outlive it, and the vectors must not
    // be resized meanwhile.
    YuvFrame Frame(int picX, int picY, int picW, int picH) const
    {
        YuvFrame f;
        f.y = YuvPlane{y.data(), width, height, width};
        f.cb = YuvPlane{cb.data(), ChromaWidth(), ChromaHeight(), ChromaWidth()};
        f.cr = YuvPlane{cr.data(), ChromaWidth(), ChromaHeight(), ChromaWidth()};
        f.picX = picX;
        f.picY = picY;
        f.picWidth = picW;
        f.picHeight = picH;
        f.xShift = xShift;
        f.yShift = yShift;
        return f;
    }
};

TEST(VideoYuvTest, ColoursMatchTheReferenceConversion)
{
    // The last four samples lie outside the studio range and exercise the clamping.
    const int samples[][3] = {{16, 128, 128},  {235, 128, 128}, {126, 128, 128}, {81, 90, 240},  {145, 54, 34},
                              {41, 240, 110},  {210, 16, 146},  {170, 166, 16},  {106, 202, 222}, {0, 0, 0},
                              {255, 255, 255}, {255, 0, 255},   {20, 255, 0}};
    for (const auto& s : samples) {
        uint8_t r, g, b;
        YuvToRgb(s[0], s[1], s[2], r, g, b);
        int want[3];
        ReferenceRgb(s[0], s[1], s[2], want);
        // One level of difference is allowed for the converter's rounding.
        EXPECT_NEAR(r, want[0], 1) << s[0] << "," << s[1] << "," << s[2];
        EXPECT_NEAR(g, want[1], 1) << s[0] << "," << s[1] << "," << s[2];
        EXPECT_NEAR(b, want[2], 1) << s[0] << "," << s[1] << "," << s[2];
    }
    // Studio black and white reach the ends of the range exactly.
    uint8_t r, g, b;
    YuvToRgb(16, 128, 128, r, g, b);
    // The channels are unsigned, so a sum of 0 means that each one is 0; likewise 765 below needs
    // 255 in all three.
    EXPECT_EQ(0, r + g + b);
    YuvToRgb(235, 128, 128, r, g, b);
    EXPECT_EQ(255 * 3, r + g + b);
}

struct YuvLayoutCase
{
    const char* name;
    // Shifts from luma to chroma coordinates: 1 means two neighbours share a sample, 0 means each
    // has its own.
    int xShift;
    int yShift;
    int picX;
    int picY;
};

void PrintTo(const YuvLayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class VideoYuvLayoutTest : public ::testing::TestWithParam<YuvLayoutCase>
{
};

// Each chroma sample has its own colour, so a pixel that reads the chroma of
// a wrong block (or of the wrong layout) shows the wrong colour.
TEST_P(VideoYuvLayoutTest, EveryPixelUsesTheChromaOfItsBlock)
{
    const YuvLayoutCase c = GetParam();
    PlaneSet planes(16, 8, c.xShift, c.yShift);
    for (int y = 0; y < planes.height; ++y)
        for (int x = 0; x < planes.width; ++x)
            planes.y[static_cast<size_t>(y * planes.width + x)] = static_cast<uint8_t>(60 + x * 7 + y * 3);
    for (int y = 0; y < planes.ChromaHeight(); ++y)
        for (int x = 0; x < planes.ChromaWidth(); ++x) {
            // Cb tells the column and Cr the row. Even at full chroma size they reach only 205 and
            // 211, so no value wraps and repeats.
            planes.cb[static_cast<size_t>(y * planes.ChromaWidth() + x)] = static_cast<uint8_t>(40 + x * 11);
            planes.cr[static_cast<size_t>(y * planes.ChromaWidth() + x)] = static_cast<uint8_t>(50 + y * 23);
        }
    // One column short of the plane, so the picture ends at column 14, the left half of a chroma
    // pair when xShift is 1.
    const int w = planes.width - c.picX - 1;
    const int h = planes.height - c.picY;
    const YuvFrame frame = planes.Frame(c.picX, c.picY, w, h);
    ASSERT_TRUE(frame.IsValid());
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        ConvertYuvRow(frame, y, 0, w, row.data());
        for (int x = 0; x < w; ++x) {
            const int fx = x + c.picX;
            const int fy = y + c.picY;
            // The picture offset is added before the shift. With picX 3, pixels 0 and 1 are plane
            // columns 3 and 4 and use chroma columns 1 and 2; shifting x and picX separately would
            // give 1 for both.
            const size_t ci = static_cast<size_t>((fy >> c.yShift) * planes.ChromaWidth() + (fx >> c.xShift));
            uint8_t r, g, b;
            YuvToRgb(planes.y[static_cast<size_t>(fy * planes.width + fx)], planes.cb[ci], planes.cr[ci], r, g, b);
            const uint32_t want = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
            ASSERT_EQ(want, row[static_cast<size_t>(x)]) << c.name << " pixel " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, VideoYuvLayoutTest,
                         ::testing::Values(YuvLayoutCase{"420", 1, 1, 0, 0}, YuvLayoutCase{"420_odd_offset", 1, 1, 3, 1},
                                           YuvLayoutCase{"422", 1, 0, 0, 0}, YuvLayoutCase{"422_offset", 1, 0, 1, 3},
                                           YuvLayoutCase{"444", 0, 0, 0, 0}, YuvLayoutCase{"444_offset", 0, 0, 5, 2}),
                         [](const ::testing::TestParamInfo<YuvLayoutCase>& info) { return std::string(info.param.name); });

TEST(VideoYuvTest, NegativeStrideReadsRowsFromTheTop)
{
    PlaneSet planes(4, 4, 0, 0);
    std::fill(planes.cb.begin(), planes.cb.end(), 128);
    std::fill(planes.cr.begin(), planes.cr.end(), 128);
    // Stored bottom-up: memory row 0 is picture row 3.
    for (int y = 0; y < 4; ++y)
        std::fill_n(planes.y.begin() + (3 - y) * 4, 4, static_cast<uint8_t>(16 + 60 * y));
    YuvFrame frame = planes.Frame(0, 0, 4, 4);
    for (YuvPlane* p : {&frame.y, &frame.cb, &frame.cr}) {
        // Moves to the last row in memory while the stride is still positive; negating first would
        // point before the buffer.
        p->data += 3 * p->stride;
        p->stride = -p->stride;
    }
    ASSERT_TRUE(frame.IsValid());
    uint32_t row[4];
    for (int y = 0; y < 4; ++y) {
        ConvertYuvRow(frame, y, 0, 4, row);
        uint8_t r, g, b;
        YuvToRgb(16 + 60 * y, 128, 128, r, g, b);
        // The rows are greys of clearly different levels, about 0, 70, 140 and 210, so red alone
        // shows which row was read.
        EXPECT_EQ(r, (row[0] >> 16) & 0xFF) << "row " << y;
    }
}

TEST(VideoYuvTest, PictureOutsideThePlanesIsInvalid)
{
    PlaneSet planes(16, 16, 1, 1);
    EXPECT_TRUE(planes.Frame(0, 0, 16, 16).IsValid());
    EXPECT_FALSE(planes.Frame(1, 0, 16, 16).IsValid());
    EXPECT_FALSE(planes.Frame(0, 0, 16, 17).IsValid());
    EXPECT_FALSE(planes.Frame(0, 0, 0, 16).IsValid());
    EXPECT_FALSE(planes.Frame(-1, 0, 8, 8).IsValid());
    YuvFrame shortChroma = planes.Frame(0, 0, 16, 16);
    // 16 luma rows at yShift 1 need 8 chroma rows; 7 is one short.
    shortChroma.cr.height = 7;
    EXPECT_FALSE(shortChroma.IsValid());
    YuvFrame missing = planes.Frame(0, 0, 16, 16);
    missing.cb.data = nullptr;
    EXPECT_FALSE(missing.IsValid());
}

TEST(VideoYuvTest, MatteIsTheGreyLevelOfTheRightColumns)
{
    PlaneSet planes(8, 2, 1, 1);
    std::fill(planes.cb.begin(), planes.cb.end(), 128);
    std::fill(planes.cr.begin(), planes.cr.end(), 128);
    // The left half is white, so reading from column 0 instead of 4 would give 255 where the first
    // alpha must be 0.
    const uint8_t grey[8] = {235, 235, 235, 235, 16, 126, 235, 0};
    for (int y = 0; y < 2; ++y)
        std::copy(grey, grey + 8, planes.y.begin() + y * 8);
    const YuvFrame frame = planes.Frame(0, 0, 8, 2);
    uint8_t alpha[4];
    ConvertMatteRow(frame, 1, 4, 4, alpha);
    EXPECT_EQ(0, alpha[0]);     // studio black: fully transparent
    EXPECT_NEAR(128, alpha[1], 1);
    EXPECT_EQ(255, alpha[2]);
    EXPECT_EQ(0, alpha[3]);     // below black clamps
}

} // namespace
