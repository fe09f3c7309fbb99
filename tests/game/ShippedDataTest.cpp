// The game's own data files read through the loaders: every level is a
// playable picture with star ids that exist, base names are unique, the
// difficulty presets, rewards and tilesets are complete.
#include "GameTestSupport.h"
#include "engine/Files.h"
#include "engine/Xml.h"
#include "game/Difficulty.h"
#include "game/Rewards.h"
#include "game/Stages.h"
#include "game/Stars.h"
#include "game/Tilesets.h"
#include "gui/fonts/FontTable.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

class ShippedDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOldCwd = fs::current_path();
        fs::current_path(RZ_SOURCE_DIR); // data files are "assets/..." from here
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

TEST_F(ShippedDataTest, StagesHoldPlayablePictures)
{
    std::set<std::string> baseNames;
    for (int mode : {kModeUsual, kModeMixed}) {
        SCOPED_TRACE(mode);
        const StageList& list = GetStageList(mode);
        EXPECT_GE(list.size(), 2u);
        for (const auto& stage : list) {
            EXPECT_GE(stage->LevelCount(), 8);
            for (const auto& level : stage->levels) {
                SCOPED_TRACE(level->fileName);
                EXPECT_TRUE(FileExists(level->fileName));
                EXPECT_FALSE(level->name.empty());
                // Progress files are named by the base name: one level each,
                // over both modes.
                EXPECT_TRUE(baseNames.insert(level->baseName).second) << level->baseName;
                ASSERT_GE(level->starGroups.size(), 4u);
                for (int difficulty = 0; difficulty < 4; ++difficulty) {
                    EXPECT_FALSE(level->StarGroup(difficulty).empty());
                    for (const std::string& id : level->StarGroup(difficulty))
                        EXPECT_NE(FindStar(id), nullptr) << id;
                }
            }
        }
    }
}

TEST_F(ShippedDataTest, DifficultyPresets)
{
    DifficultyRanges ranges;
    TiXmlElement* root = LoadXmlFileShared("settings.xml");
    ASSERT_NE(root, nullptr);
    ranges.Load(root);
    FreeSharedXmlDocument();
    EXPECT_LE(ranges.mFillColorRechargeMin, ranges.mFillColorRechargeMax);
    EXPECT_LE(ranges.mErrorsMin, ranges.mErrorsMax);
    EXPECT_LE(ranges.mSecsPerOneCellMin, ranges.mSecsPerOneCellMax);
    ASSERT_EQ(ranges.PresetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const TBaseVelmoraSettings* preset = ranges.GetPreset(i);
        EXPECT_GE(preset->mMaxErrors, ranges.mErrorsMin) << i;
        EXPECT_LE(preset->mMaxErrors, ranges.mErrorsMax) << i;
        EXPECT_GT(preset->mSecsPerOneCell, 0.0f) << i;
    }
}

TEST_F(ShippedDataTest, EveryRewardIsKnown)
{
    std::unique_ptr<TiXmlDocument> document;
    TiXmlElement* root = LoadXmlFile("rewards.xml", document);
    ASSERT_NE(root, nullptr);
    std::vector<TiXmlElement*> elements;
    XmlGetChildren(root, "reward", elements);
    LoadRewards("rewards.xml");
    EXPECT_FALSE(GetRewards().empty());
    EXPECT_EQ(GetRewards().size(), elements.size());
    EXPECT_GT(GetTotalLevels(GetStageList(kModeUsual)), 0);
    FreeRewards();
}

TEST_F(ShippedDataTest, TilesetsOfTheLevelsExist)
{
    std::unique_ptr<TiXmlDocument> fonts;
    TiXmlElement* fontsRoot = LoadXmlFile("fonts.xml", fonts);
    ASSERT_NE(fontsRoot, nullptr);
    GetFontTable()->Load(fontsRoot);
    LoadTilesets("tilesets/tilesets.xml");
    ASSERT_FALSE(GetTilesets().empty());
    for (const auto& tileset : GetTilesets()) {
        EXPECT_FALSE(tileset->name.empty());
        EXPECT_FALSE(tileset->tiles.empty()) << tileset->name;
        // The number fonts are the game's own.
        for (const TilesetNumberFont& entry : tileset->numberFonts) {
            EXPECT_NE(entry.font, nullptr) << entry.id;
            EXPECT_EQ(entry.font, GetFontTable()->Find(entry.id)) << entry.id;
        }
    }
    for (int mode : {kModeUsual, kModeMixed})
        for (const auto& stage : GetStageList(mode))
            for (const auto& level : stage->levels)
                if (!level->tileset.empty()) {
                    EXPECT_NE(FindTileset(level->tileset), nullptr) << level->tileset;
                }
    FreeTilesets();
    FontTable::Destroy();
}

} // namespace
