// The shipped stages make a progression: every mode has at least four full
// stages, its first stage holds gentle pictures, the stages grow, the last
// holds rich pictures with many colours, and the main menu's demo pictures
// stay small.
#include "GameTestSupport.h"
#include "game/PictureColors.h"
#include "game/PictureFile.h"
#include "game/Stages.h"
#include "game/Stars.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Pictures on one page of the map.
constexpr size_t kStagePictures = 8;
constexpr size_t kMinStages = 4;
constexpr size_t kMinPictures = 64;
// Regions of a picture of the first stage.
constexpr size_t kGentleMin = 15, kGentleMax = 40;
// The last stage: its typical picture has at least kRichMedian regions, none
// fewer than kRichMin nor more than kRichMax, each at least kRichColors colours.
constexpr size_t kRichMedian = 100, kRichMin = 75, kRichMax = 400, kRichColors = 12;
constexpr size_t kMinColors = 6, kMaxColors = 24;
constexpr size_t kMedianRegions = 60;
constexpr size_t kDemoMaxRegions = 40;

size_t Median(std::vector<size_t> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Counts
{
    size_t regions = 0;
    size_t colors = 0;
};

Counts CountPicture(const std::string& file)
{
    PictureDescription description;
    EXPECT_TRUE(ReadPictureDescription(file, false, description)) << file;
    return {description.regions.size(), BuildPaletteFrom(description.regions).size()};
}

class PictureProgressionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOldCwd = fs::current_path();
        fs::current_path(RZ_SOURCE_DIR);
        RegisterStars();
        LoadStages();
    }
    void TearDown() override
    {
        FreeStages();
        FreeStars();
        fs::current_path(mOldCwd);
    }

    TempDataHome home;
    fs::path mOldCwd;
};


TEST_F(PictureProgressionTest, EveryModeGrowsFromGentleToRichPictures)
{
    std::vector<size_t> regionCounts;
    for (int mode : {kModeUsual, kModeMixed}) {
        SCOPED_TRACE(mode);
        const StageList& list = GetStageList(mode);
        EXPECT_GE(list.size(), kMinStages);
        size_t previousMedian = 0;
        for (size_t s = 0; s < list.size(); ++s) {
            SCOPED_TRACE("stage " + std::to_string(s));
            EXPECT_EQ(list[s]->levels.size(), kStagePictures) << "a stage fills one page of the map";
            std::vector<size_t> stageCounts;
            for (const auto& level : list[s]->levels) {
                SCOPED_TRACE(level->fileName);
                const Counts c = CountPicture(level->fileName);
                stageCounts.push_back(c.regions);
                EXPECT_GE(c.colors, kMinColors);
                EXPECT_LE(c.colors, kMaxColors);
                if (s == 0) {
                    EXPECT_GE(c.regions, kGentleMin);
                    EXPECT_LE(c.regions, kGentleMax);
                }
                if (s + 1 == list.size()) {
                    EXPECT_GE(c.regions, kRichMin);
                    EXPECT_LE(c.regions, kRichMax);
                    EXPECT_GE(c.colors, kRichColors);
                }
            }
            const size_t median = Median(stageCounts);
            EXPECT_GE(median, previousMedian) << "a stage is no richer than the one before";
            if (s + 1 == list.size()) {
                EXPECT_GE(median, kRichMedian) << "the last stage holds rich pictures";
            }
            previousMedian = median;
            regionCounts.insert(regionCounts.end(), stageCounts.begin(), stageCounts.end());
        }
    }
    EXPECT_GE(regionCounts.size(), kMinPictures);
    EXPECT_GE(Median(regionCounts), kMedianRegions);
}

TEST_F(PictureProgressionTest, TheMainMenuDemosStaySmall)
{
    for (const char* demo : {"assets/mainleft.xml", "assets/mainright.xml"}) {
        SCOPED_TRACE(demo);
        TiXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile(demo) && doc.RootElement());
        const char* name = doc.RootElement()->Attribute("name");
        ASSERT_NE(name, nullptr);
        const Counts c = CountPicture(name);
        EXPECT_GT(c.regions, 0u);
        EXPECT_LE(c.regions, kDemoMaxRegions);
    }
}

} // namespace
