// Colours a picture file chooses to collide cost no more to look up than any
// others: the colour maps look at a few slots per colour for families of
// colours that crowd one place of a table placing integers by their own bits
// (multiples of one table size, equal low bits, one dense run), and a
// picture of 40,000 such paint colours loads for play and as a preview with
// a few slots looked at per region and pixel, its palette as before. The
// work is counted in slots looked at, never timed.
#include "CollidingPicture.h"
#include "PictureEnv.h"

#include "game/ColorByNumber.h"
#include "game/PackedColorMap.h"
#include "game/PictureColors.h"
#include "game/PicturePreview.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The buckets the standard library's table has once that many entries were
// added one by one: it places an integer by its value modulo this count.
uint32_t StandardTableSize(size_t entries)
{
    std::unordered_map<uint32_t, int> table;
    for (size_t i = 0; i < entries; ++i)
        table.emplace(static_cast<uint32_t>(i), 0);
    return static_cast<uint32_t>(table.bucket_count());
}

// count colours are added; colour(count) .. colour(2 count - 1) are looked
// up and never found.
struct ColourFamily
{
    const char* name;
    int count;
    std::function<uint32_t(int)> colour;
};

void PrintTo(const ColourFamily& family, std::ostream* os)
{
    *os << family.name;
}

uint32_t Times(int i, uint32_t step)
{
    return static_cast<uint32_t>(i) * step;
}

const ColourFamily kFamilies[] = {
    // The picture file's case: as many paint colours as a palette can have.
    {"MultiplesOfTheStandardTableSizeFor40000", 40000,
     [](int i) {
         static const uint32_t step = StandardTableSize(40000);
         return Times(i, step);
     }},
    // As many colours as an id map codes in two bytes.
    {"MultiplesOfTheStandardTableSizeFor65536", 65536,
     [](int i) {
         static const uint32_t step = StandardTableSize(65536);
         return Times(i, step);
     }},
    {"EqualLowSixteenBits", 32768, [](int i) { return static_cast<uint32_t>(i) << 16 | 0x1234u; }},
    {"EqualLowTwentyOneBits", 1024, [](int i) { return static_cast<uint32_t>(i) << 21 | 0xABCDEu; }},
    {"OneDenseRun", 65536, [](int i) { return 0xFF000000u + static_cast<uint32_t>(i); }},
};

// Slots looked at per look-up, on average: a table at most half full looks
// at about two; a table that let the colours crowd would look at thousands.
constexpr double kMostSlotsPerLookUp = 6.0;

class ColourMapTest : public ::testing::TestWithParam<ColourFamily>
{
};

TEST_P(ColourMapTest, LookUpsLookAtAFewSlotsWhateverTheColours)
{
    const ColourFamily& family = GetParam();
    const int added = family.count;
    const int n = 2 * added;
    PackedColorMap<int> map;
    const uint64_t before = PackedColorProbes();
    for (int i = 0; i < added; ++i)
        ASSERT_TRUE(map.Emplace(family.colour(i), i).second) << i;
    for (int i = 0; i < added; ++i) {
        const auto [value, addedAgain] = map.Emplace(family.colour(i), -1);
        ASSERT_FALSE(addedAgain) << i;
        ASSERT_EQ(*value, i);
    }
    for (int i = 0; i < n; ++i) {
        const int* found = map.Find(family.colour(i));
        if (i < added) {
            ASSERT_NE(found, nullptr) << i;
            ASSERT_EQ(*found, i);
        } else {
            ASSERT_EQ(found, nullptr) << i;
        }
    }
    const uint64_t slots = PackedColorProbes() - before;
    EXPECT_EQ(map.Size(), static_cast<size_t>(added));
    const double lookUps = 2.0 * added + n;
    EXPECT_LE(static_cast<double>(slots) / lookUps, kMostSlotsPerLookUp) << slots << " slots";

    // The palette's index: the first entry of each colour counts.
    PaletteIndex index;
    for (int i = 0; i < added; ++i)
        ASSERT_TRUE(index.Add(family.colour(i)));
    ASSERT_FALSE(index.Add(family.colour(0)));
    EXPECT_EQ(index.Find(family.colour(added - 1)), added - 1);
    EXPECT_EQ(index.Find(family.colour(n - 1)), PaletteIndex::kNotFound);
}

INSTANTIATE_TEST_SUITE_P(Families, ColourMapTest, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<ColourFamily>& info) { return info.param.name; });

class CollidingPictureTest : public ::testing::Test
{
protected:
    PictureEnv env;
};

// Every part of a load that looks colours up (palette, numbers, the id map's
// codes, the canvas's and the preview's owners by key colour) does it a few
// times per region and per pixel: 20 slots per region and pixel bound all of
// it, where a crowded table would look at about half the regions for each.
TEST_F(CollidingPictureTest, LoadsLookAtAFewSlotsPerRegionAndPixelAndKeepThePalette)
{
    constexpr double kMostSlotsPerItem = 20.0;
    for (const int regions : {10000, 40000}) {
        SCOPED_TRACE(regions);
        const std::string stem = "assets/test/colliding" + std::to_string(regions);
        WriteCollidingPicture(stem, regions);
        const std::string file = "test/colliding" + std::to_string(regions) + ".xml";
        const int rows = (regions + kCollidingRow - 1) / kCollidingRow;
        const double items = regions + static_cast<double>(rows) * kCollidingRow;

        TColorByNumber play;
        uint64_t before = PackedColorProbes();
        ASSERT_TRUE(play.LoadPicture(file, "1"));
        const uint64_t playSlots = PackedColorProbes() - before;
        EXPECT_LE(static_cast<double>(playSlots) / items, kMostSlotsPerItem) << playSlots << " slots for play";

        // The palette is the paint colours in order of first use, less those
        // too close to the unpainted white; each region is numbered by it.
        std::vector<uint32_t> expected;
        for (int i = 0; i < regions; ++i) {
            if (!IsBlankColor(CollidingPaint(i)))
                expected.push_back(CollidingPaint(i));
        }
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(play.Model().palette, expected);
        const std::vector<ColorRegion>& loaded = play.Model().regions;
        ASSERT_EQ(loaded.size(), static_cast<size_t>(regions));
        int entry = 0;
        for (int i = 0; i < regions; ++i) {
            if (IsBlankColor(CollidingPaint(i))) {
                EXPECT_EQ(loaded[static_cast<size_t>(i)].number, ColorRegion::kNoNumber) << i;
                continue;
            }
            ASSERT_EQ(loaded[static_cast<size_t>(i)].number, entry++) << i;
        }

        TColorByNumber loader;
        before = PackedColorProbes();
        const PicturePreview preview = MakePicturePreview(loader, file, "1", false, 176);
        const uint64_t previewSlots = PackedColorProbes() - before;
        ASSERT_TRUE(preview.image);
        EXPECT_LE(static_cast<double>(previewSlots) / items, kMostSlotsPerItem) << previewSlots << " slots for the preview";
    }
}

} // namespace
