// Image files whose header claims a huge size are refused before anything is
// decoded, on every way the engine loads an image: a texture by name, a
// colour and mask pair, a system cursor. So are files that are no PNG or
// JPEG. An image at the bound still loads.
#include "support/PngBytes.h"
#include "support/RenderFixture.h"

#include "engine/Cursors.h"
#include "engine/ImageFile.h"
#include "engine/TextureCache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace {

// A good small PNG whose header, with a valid check value, declares w x h.
std::string PngClaiming(int w, int h)
{
    // The bytes come from a file written under assets/ and read back, so the image is well formed
    // apart from the fields patched below.
    RenderFixture::WritePng("source.png", 2, 2, [](int, int) { return Rgba{1, 2, 3, 255}; });
    std::string bytes = ReadTextFile("assets/source.png");
    // A PNG opens with 8 signature bytes, then the IHDR chunk: length at 8, type at 12, width at
    // 16, height at 20, both big-endian.
    PutBigEndian(bytes, 16, static_cast<uint32_t>(w), 4);
    PutBigEndian(bytes, 20, static_cast<uint32_t>(h), 4);
    // The check value at 29 covers the chunk's type and its 13 data bytes, 17 in all from offset
    // 12. It must be computed after both sides are written; a stale one could get the file turned
    // down as damaged instead of for its size.
    PutBigEndian(bytes, 29, PngChunkCrc(bytes, 12, 17), 4);
    return bytes;
}

// A good small JPEG whose frame header declares w x h.
std::string JpegClaiming(int w, int h)
{
    RenderFixture::WriteJpg("source.jpg", 2, 2, Rgba{9, 9, 9, 255});
    std::string bytes = ReadTextFile("assets/source.jpg");
    // Walks the segments from just past the two-byte start marker. The bound keeps the furthest
    // byte touched, at + 8, inside the string.
    for (size_t at = 2; at + 9 < bytes.size();) {
        const uint8_t marker = static_cast<uint8_t>(bytes[at + 1]);
        // Baseline (C0) or progressive (C2) frame header. After the marker come a two-byte length
        // and one byte of precision, then the height at 5 and the width at 7: height first, unlike
        // PNG, and 16 bits each, so no side can go past 65535.
        if (marker == 0xC0 || marker == 0xC2) {
            PutBigEndian(bytes, at + 5, static_cast<uint32_t>(h), 2);
            PutBigEndian(bytes, at + 7, static_cast<uint32_t>(w), 2);
            return bytes;
        }
        // A segment's length counts its own two bytes but not the marker's: one of length 16 at
        // offset 2 leads to 20.
        at += 2 + (static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]));
    }
    ADD_FAILURE() << "no frame header in the JPEG";
    return bytes;
}

struct ImageCase
{
    const char* name;
    // Called in the test body once its fixture stands, not when the cases are listed, because
    // making the bytes writes and reads files.
    std::function<std::string()> bytes;
    const char* logged; // what the log says about "assets/hostile.png"
};

class ImageBoundsTest : public ::testing::TestWithParam<ImageCase>
{
};

TEST_P(ImageBoundsTest, RefusedOnEveryLoadPathBeforeDecoding)
{
    RenderFixture fx(4, 4);
    // The name ends in .png even when the case holds a JPEG or a bitmap.
    ASSERT_TRUE(WriteTextFile("assets/hostile.png", GetParam().bytes()));
    // The good halves of the pairs, so that only hostile.png can make a pair fail.
    RenderFixture::WritePng("mask.png", 2, 2, [](int, int) { return Rgba{255, 255, 255, 255}; });
    RenderFixture::WritePng("colour.png", 2, 2, [](int, int) { return Rgba{255, 0, 0, 255}; });
    const std::string logPath = fx.Home().UserFolder() + "/log.txt";

    const std::string imageBound = std::to_string(kMaxImageSide) + "x" + std::to_string(kMaxImageSide);
    const std::string cursorBound = std::to_string(kMaxCursorSide) + "x" + std::to_string(kMaxCursorSide);
    const struct
    {
        const char* name;
        std::function<bool()> loads;
        // The bound a size is refused by on this path.
        const std::string& bound;
    } paths[] = {
        {"Surface", [] {
             SDL_Surface* s = LoadImageSurface("assets/hostile.png");
             SDL_FreeSurface(s);
             return s != nullptr;
         },
         imageBound},
        {"Texture", [] { return static_cast<bool>(LoadTextureCached("hostile.png")); }, imageBound},
        {"MaskOfAPair", [] { return static_cast<bool>(LoadMaskedTextureCached("colour.png", "hostile.png", true)); },
         imageBound},
        {"ColourOfAPair", [] { return static_cast<bool>(LoadMaskedTextureCached("hostile.png", "mask.png", true)); },
         imageBound},
        {"SystemCursor", [] {
             SDL_Cursor* c = CreateHardwareCursor("hostile.png", 0, 0);
             if (c)
                 SDL_FreeCursor(c);
             return c != nullptr;
         },
         cursorBound},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.name);
        // Emptied before each path, or a line logged by an earlier path would satisfy the search
        // below.
        WriteTextFile(logPath, "");
        EXPECT_FALSE(p.loads());
        const std::string log = ReadTextFile(logPath);
        // A size past every bound is told with the bound of the path.
        std::string logged = GetParam().logged;
        // The cases spell the bound as 8192x8192, which is found here only while kMaxImageSide is
        // 8192. Messages that name no bound stay as they are.
        const size_t bound = logged.find(imageBound);
        if (bound != std::string::npos)
            logged.replace(bound, imageBound.size(), p.bound);
        EXPECT_NE(log.find("image assets/hostile.png " + logged), std::string::npos) << log;
    }
}

// 8193 is one past the bound, and 2x65535 breaks it by height alone. CutHeader's 20 bytes stop
// between width and height, so no size can be read; DamagedData's 40 keep the whole header, which
// ends at 33, and fail only at decoding.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageBoundsTest,
    ::testing::Values(
        ImageCase{"PngHuge", [] { return PngClaiming(30000, 30000); }, "refused: 30000x30000 is larger than 8192x8192"},
        ImageCase{"PngTooWide", [] { return PngClaiming(8193, 8193); }, "refused: 8193x8193 is larger than 8192x8192"},
        ImageCase{"PngTooTall", [] { return PngClaiming(2, 65535); }, "refused: 2x65535 is larger than 8192x8192"},
        ImageCase{"JpegTooLarge", [] { return JpegClaiming(9000, 9000); },
                  "refused: 9000x9000 is larger than 8192x8192"},
        ImageCase{"Bitmap",
                  [] {
                      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_ARGB8888);
                      SDL_SaveBMP(s, "assets/source.bmp");
                      SDL_FreeSurface(s);
                      return ReadTextFile("assets/source.bmp");
                  },
                  "refused: not a PNG or JPEG image"},
        ImageCase{"CutHeader", [] { return PngClaiming(2, 2).substr(0, 20); }, "refused: not a PNG or JPEG image"},
        ImageCase{"DamagedData", [] { return PngClaiming(2, 2).substr(0, 40); }, "can't be decoded"}),
    [](const ::testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

TEST(ImageBounds, ImagesAtTheBoundLoad)
{
    RenderFixture fx(4, 4);
    // One side at the bound and the other tiny keeps the images cheap: width is tried with a PNG,
    // height with a JPEG.
    RenderFixture::WritePng("wide.png", kMaxImageSide, 1, [](int x, int) { return Rgba{uint8_t(x), 0, 0, 255}; });
    RenderFixture::WriteJpg("tall.jpg", 8, kMaxImageSide, Rgba{0, 0, 200, 255});
    TexturePtr wide = LoadTextureCached("wide.png");
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->Width(), kMaxImageSide);
    TexturePtr tall = LoadTextureCached("tall.jpg");
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->Height(), kMaxImageSide);
    int w = 0;
    int h = 0;
    // Unequal sides show that width and height are not swapped when read from a JPEG header.
    ASSERT_TRUE(ReadImageSize(ReadTextFile("assets/tall.jpg"), w, h));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, kMaxImageSide);
}

} // namespace
