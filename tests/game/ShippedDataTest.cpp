// The game's own data files read through the loaders: every level is a
// playable picture with star ids that exist, base names are unique, the
// difficulty presets, rewards and tilesets are complete.
#include "GameTestSupport.h"
#include "engine/files/Files.h"
#include "engine/text/Utf.h"
#include "engine/text/Terms.h"
#include "engine/files/Xml.h"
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
    // The working directory belongs to the whole process, so it is remembered before the change
    // and put back in TearDown. GoogleTest runs TearDown even after a failed ASSERT in the test
    // body, so later tests don't inherit it.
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
    // Declared outside the loop over the modes so that a base name used in both is caught too. The
    // insert reports false for a name already in the set.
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
                // An ASSERT, because the loop below indexes four groups and must not run on a
                // level that has fewer.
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

TEST_F(ShippedDataTest, StarsAreReachableAndTheirTextsNameTheirLimits)
{
    // No level counts on a star that play can never earn: the game has no
    // time limit, so no time star.
    for (int mode : {kModeUsual, kModeMixed})
        for (const auto& stage : GetStageList(mode))
            for (const auto& level : stage->levels)
                for (int difficulty = 0; difficulty < 4; ++difficulty)
                    for (const std::string& id : level->StarGroup(difficulty))
                        EXPECT_EQ(id.find("time"), std::string::npos) << level->fileName << " " << id;

    // Each text says the most hints or mistakes its condition allows.
    ASSERT_TRUE(TTerms::Instance()->Load("termins.xml"));
    const struct
    {
        const char* id;
        bool hints;
        // The highest count at which the star is still earned, which is not always the number in
        // the id: "3hint" allows 2, "6hint" allows 5 and "5error" allows 4.
        int limit;
    } stars[] = {{"0hint", true, 0},  {"1hint", true, 1},   {"2hint", true, 2},   {"3hint", true, 2},
                 {"4hint", true, 3},  {"5hint", true, 4},   {"6hint", true, 5},   {"0error", false, 0},
                 {"1error", false, 1}, {"2error", false, 2}, {"3error", false, 3}, {"4error", false, 4},
                 {"5error", false, 4}};
    for (const auto& star : stars) {
        SCOPED_TRACE(star.id);
        const TMosaicStar* condition = FindStar(star.id);
        ASSERT_NE(condition, nullptr);
        StarStats within, beyond;
        (star.hints ? within.hints : within.errors) = star.limit;
        (star.hints ? beyond.hints : beyond.errors) = star.limit + 1;
        EXPECT_TRUE(condition->Condition(within));
        EXPECT_FALSE(condition->Condition(beyond));
        const std::string text = Utf16ToUtf8(condition->Text(within));
        // Gathers the digits of the whole text in one string, so a second number would show as
        // well: a text with 3 and 5 in it gives "35" and fails for the limit 3. A limit of 0 has
        // to be said in words, without a digit.
        std::string digits;
        for (char c : text)
            if (c >= '0' && c <= '9')
                digits += c;
        EXPECT_EQ(digits, star.limit == 0 ? std::string() : std::to_string(star.limit)) << text;
        if (star.limit == 0) {
            EXPECT_NE(text.find("no"), std::string::npos) << text;
        }
    }
}

// Every row of the text table as key and text.
void CollectTerms(const TiXmlElement* element, std::vector<std::pair<std::string, std::string>>& out)
{
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (std::string(child->Value()) != "Row") {
            CollectTerms(child, out);
            continue;
        }
        std::vector<std::string> cells;
        for (const TiXmlElement* cell = child->FirstChildElement("Cell"); cell; cell = cell->NextSiblingElement("Cell")) {
            const TiXmlElement* data = cell->FirstChildElement("Data");
            // GetText returns null for an element without text, and a std::string can't be made
            // from that. An empty string is added instead, so that the cells after it keep their
            // places.
            cells.push_back(data && data->GetText() ? data->GetText() : "");
        }
        if (cells.size() >= 2)
            out.emplace_back(cells[0], cells[1]);
    }
}

TEST_F(ShippedDataTest, TextsPromiseNothingTheGameDoesNotDo)
{
    std::unique_ptr<TiXmlDocument> document;
    TiXmlElement* root = LoadXmlFile("termins.xml", document);
    ASSERT_NE(root, nullptr);
    std::vector<std::pair<std::string, std::string>> terms;
    CollectTerms(root, terms);
    // With few or no rows the loop below would pass without having checked anything.
    ASSERT_GT(terms.size(), 50u);
    // Play has no clock and nothing lights up; the descriptions of the
    // difficulties, the help pages and the tips say what the game does.
    for (const auto& [key, text] : terms) {
        // rfind with position 0 can match only at the start, so this tests for a prefix without
        // searching the rest of the key.
        const bool described = key.rfind("help_", 0) == 0 || key.rfind("tip_", 0) == 0 ||
                               key.rfind("dif_", 0) == 0;
        if (!described)
            continue;
        SCOPED_TRACE(key);
        // The search minds case, so "timer" is listed in both spellings.
        for (const char* promise : {"timer", "Timer", "light up", "lights up", "time limit"})
            EXPECT_EQ(text.find(promise), std::string::npos) << text;
    }
}

TEST_F(ShippedDataTest, DifficultyPresets)
{
    DifficultyRanges ranges;
    TiXmlElement* root = LoadXmlFileShared("settings.xml");
    ASSERT_NE(root, nullptr);
    ranges.Load(root);
    // The shared document is released once the ranges are loaded; the checks that follow use only
    // the ranges object.
    FreeSharedXmlDocument();
    EXPECT_LE(ranges.mFillColorRechargeMin, ranges.mFillColorRechargeMax);
    EXPECT_LE(ranges.mErrorsMin, ranges.mErrorsMax);
    EXPECT_LE(ranges.mSecsPerOneCellMin, ranges.mSecsPerOneCellMax);
    ASSERT_EQ(ranges.PresetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const TBaseVelmoraSettings* preset = ranges.GetPreset(i);
        // A preset outside the range could not be expressed by the limits given in the same file.
        // The presets are numbered 0 to 3, like the difficulties that index a level's star groups.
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
    // Compares the loaded rewards with the elements in the file, so a reward the loader leaves out
    // shows as a difference: nine loaded out of ten would fail here.
    EXPECT_EQ(GetRewards().size(), elements.size());
    EXPECT_GT(GetTotalLevels(GetStageList(kModeUsual)), 0);
    FreeRewards();
}

TEST_F(ShippedDataTest, TilesetsOfTheLevelsExist)
{
    std::unique_ptr<TiXmlDocument> fonts;
    TiXmlElement* fontsRoot = LoadXmlFile("fonts.xml", fonts);
    ASSERT_NE(fontsRoot, nullptr);
    // The font table is filled before the tilesets are loaded, because their number fonts are
    // compared with its entries below.
    GetFontTable()->Load(fontsRoot);
    LoadTilesets("tilesets/tilesets.xml");
    ASSERT_FALSE(GetTilesets().empty());
    for (const auto& tileset : GetTilesets()) {
        EXPECT_FALSE(tileset->name.empty());
        EXPECT_FALSE(tileset->tiles.empty()) << tileset->name;
        // The number fonts are the game's own.
        for (const TilesetNumberFont& entry : tileset->numberFonts) {
            EXPECT_NE(entry.font, nullptr) << entry.id;
            // Comparing pointers shows that the tileset uses the very font in the table and not a
            // second one under the same id.
            EXPECT_EQ(entry.font, GetFontTable()->Find(entry.id)) << entry.id;
        }
    }
    for (int mode : {kModeUsual, kModeMixed})
        for (const auto& stage : GetStageList(mode))
            for (const auto& level : stage->levels)
                if (!level->tileset.empty()) {
                    EXPECT_NE(FindTileset(level->tileset), nullptr) << level->tileset;
                }
    // The tilesets hold pointers to fonts of the table, so they are released before it.
    FreeTilesets();
    FontTable::Destroy();
}

} // namespace
