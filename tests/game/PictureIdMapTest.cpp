// The id map keeps every pixel's colour in the narrowest code that holds the
// picture's colours, and gives each colour back as it was.
#include "game/PictureIdMap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The cases sit on both sides of each limit: one byte can tell 256 colours apart and two bytes
// 65,536, so one colour more must widen the code.
TEST(PictureIdMapTest, CodesNarrowToTheColoursThePictureHas)
{
    struct Case
    {
        const char* what;
        int colours;
        int codeBytes;
    } cases[] = {
        {"one colour", 1, 1},
        {"256 colours", 256, 1},
        {"257 colours", 257, 2},
        {"65,536 colours", 65536, 2},
        {"65,537 colours", 65537, 4},
    };
    for (const Case& c : cases) {
        // Colour i at pixel i, then the pattern again backwards, on rows of
        // 512 pixels.
        const int width = 512;
        const int count = 2 * c.colours;
        const int height = (count + width - 1) / width;
        std::vector<uint32_t> values(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (size_t i = 0; i < values.size(); ++i) {
            // With 257 colours, count is 514: n from 0 to 256 gives colours 0 to 256, n = 257
            // gives 256 again and n = 513 gives 0. The modulo repeats the pattern to fill the last
            // row, so no further colour slips in.
            const int n = static_cast<int>(i) % count;
            const int colour = n < c.colours ? n : count - 1 - n;
            // Multiplying by an odd number modulo 2^32 and then applying XOR are both one-to-one,
            // so different numbers give different colours and the map holds exactly c.colours of
            // them.
            values[i] = 0xFF000000u ^ static_cast<uint32_t>(colour) * 2654435761u;
        }
        const PictureIdMap map = PictureIdMap::FromValues(width, height, values);
        ASSERT_FALSE(map.Empty()) << c.what;
        EXPECT_EQ(map.CodeBytes(), c.codeBytes) << c.what;
        EXPECT_EQ(map.Width(), width);
        EXPECT_EQ(map.Height(), height);
        bool same = true;
        for (int y = 0; y < height && same; ++y) {
            // One flag gathers the result for all pixels, which avoids an assertion for each, and
            // the outer loop stops after the first row with a mismatch.
            map.ForEachInRow(y, 0, width, [&](int x, uint32_t colour, uint32_t code) {
                const uint32_t want = values[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
                same = same && colour == want && map.At(x, y) == want && map.CodeAt(x, y) == code;
            });
        }
        EXPECT_TRUE(same) << c.what << ": every colour comes back";
        // Narrow codes may add four bytes a colour for a table: 257 colours on 1,024 pixels allow
        // 2,048 + 1,028 = 3,076 bytes. Four-byte codes get no such allowance.
        EXPECT_LE(map.Bytes(), values.size() * static_cast<size_t>(c.codeBytes) +
                                   (c.codeBytes < 4 ? static_cast<size_t>(c.colours) * 4 : 0))
            << c.what;
    }
}

TEST(PictureIdMapTest, OutsideTheMapAndWrongInputGiveNothing)
{
    const PictureIdMap map = PictureIdMap::FromValues(2, 1, {0xFF000001u, 0x80000002u});
    EXPECT_EQ(map.At(1, 0), 0x80000002u);
    EXPECT_EQ(map.At(-1, 0), 0u);
    EXPECT_EQ(map.At(2, 0), 0u);
    EXPECT_EQ(map.At(0, 1), 0u);
    EXPECT_TRUE(PictureIdMap::FromValues(2, 2, {1u, 2u, 3u}).Empty()) << "too few values";
    EXPECT_TRUE(PictureIdMap::FromValues(0, 0, {}).Empty());
    EXPECT_TRUE(PictureIdMap::FromPackedSurface(nullptr).Empty());

    // An indexed image: its indexes are the codes; one past the palette
    // gives no map.
    SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 8, SDL_PIXELFORMAT_INDEX8);
    ASSERT_NE(indexed, nullptr);
    auto* pixels = static_cast<uint8_t*>(indexed->pixels);
    // The indexes are 0 1 0 above 1 0 1, so (1, 0) takes the second colour and (1, 1) the first.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            pixels[y * indexed->pitch + x] = static_cast<uint8_t>((x + y) % 2);
    const PictureIdMap fromIndexes = PictureIdMap::FromIndexes(indexed, {0xFF0000AAu, 0xFF0000BBu});
    EXPECT_EQ(fromIndexes.CodeBytes(), 1);
    EXPECT_EQ(fromIndexes.At(1, 0), 0xFF0000BBu);
    EXPECT_EQ(fromIndexes.At(1, 1), 0xFF0000AAu);
    // Two colours allow only indexes 0 and 1; a single 2 at pixel (2, 1) must refuse the whole
    // image.
    pixels[indexed->pitch + 2] = 2;
    EXPECT_TRUE(PictureIdMap::FromIndexes(indexed, {0xFF0000AAu, 0xFF0000BBu}).Empty());
    SDL_FreeSurface(indexed);
}

} // namespace
