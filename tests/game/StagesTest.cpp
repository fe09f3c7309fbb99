/*
 * Checks how a stage list is loaded from XML and how its stages, levels, star groups and frames
 * are looked up afterwards. LoadStages fills one registry that the whole process shares, and the
 * tests read it directly or through GetStage, GetLevel and GetLevelIndex. StagesTest loads a
 * common fixture before a test and frees it afterwards, while the StagesLoadTest cases load for
 * themselves because the file or the load order is what they vary. Reading a stage also touches
 * the sound manager, a second shared object with its own lifetime that FreeStages is not relied on
 * to remove.
 */
#include "GameTestSupport.h"
#include "game/Stages.h"
#include "sound/SoundManager.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

namespace {

using Groups = std::vector<std::vector<std::string>>;

class StagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here leaves SetUp before LoadStages, and gtest then skips the test
        // body but still runs TearDown, so FreeStages can be called with nothing loaded.
        ASSERT_TRUE(InstallFixture(home, "game/stages.xml", "stages.xml"));
        LoadStages("user:stages.xml");
    }
    void TearDown() override { FreeStages(); }

    // As a member it is built before SetUp and destroyed after TearDown, so the data folder
    // outlives the stages loaded from it.
    TempDataHome home;
};

TEST_F(StagesTest, StagesAndLevelsOfBothLists)
{
    const StageRegistry& registry = GetStageRegistry();
    ASSERT_EQ(registry.stages.size(), 2u);
    // The name misleads: kModeMixed reads stagesUsual, and kModeUsual reads stages. The totals in
    // LevelIndexesAndRanges show it: 2 + 3 = 5 levels for the usual mode, 1 for the mixed one.
    ASSERT_EQ(registry.stagesUsual.size(), 1u);

    const StageRecord& first = *registry.stages[0];
    EXPECT_EQ(first.mapImage, "map/stage1");
    EXPECT_EQ(first.slideShow, "slides1");
    EXPECT_EQ(first.templeInfo, "t1");
    EXPECT_EQ(first.soundList, "");
    EXPECT_EQ(first.frame, "f1");
    // "xo" and the unknown type are left out: every level is a picture.
    ASSERT_EQ(first.LevelCount(), 2);
    EXPECT_EQ(registry.stages[1]->LevelCount(), 3);
    EXPECT_EQ(GetStage(0, kModeMixed)->mapImage, "map/mixed1");

    struct Case
    {
        int stage, picture, mode;
        const char* file;
        const char* base;
    };
    // baseName is fileName without its folders and without the last extension only:
    // "pictures/sub/boat.xml" gives "boat", but "pictures/tree.png.xml" keeps "tree.png".
    const Case cases[] = {
        {0, 0, kModeUsual, "pictures/flower.xml", "flower"}, // leading blanks gone, folder in front
        {0, 1, kModeUsual, "pictures/sub/boat.xml", "boat"},
        {1, 0, kModeUsual, "pictures/house.xml", "house"},
        {1, 1, kModeUsual, "pictures/tree.png.xml", "tree.png"},
        {1, 2, kModeUsual, "pictures/cat.xml", "cat"},
        {0, 0, kModeMixed, "mixed/flower_m.xml", "flower_m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const TLevelInfoMosaic* level = GetLevel(c.stage, c.picture, c.mode);
        // Fatal on purpose, as the next lines dereference the level; the trace above names the
        // case that stopped the loop.
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->kind, kLevelPicture);
        EXPECT_EQ(level->fileName, c.file);
        EXPECT_EQ(level->baseName, c.base);
    }
}

TEST_F(StagesTest, LevelAttributesAndDefaults)
{
    const TLevelInfoMosaic* full = GetLevel(0, 0, kModeUsual);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->name, "Flower");
    EXPECT_EQ(full->gameType, 1);
    EXPECT_FLOAT_EQ(full->timeLimit, 45.5f);
    EXPECT_EQ(full->tileset, "classic");
    EXPECT_EQ(full->maxErrors, 3);
    EXPECT_EQ(full->sound, "win1");
    EXPECT_EQ(full->frame, "fr");
    EXPECT_EQ(full->startX, 7);
    EXPECT_EQ(full->startY, 8);
    EXPECT_EQ(full->previewType, 2);
    EXPECT_EQ(full->hiddenCells, 0);
    EXPECT_EQ(full->backIndex, 4);
    EXPECT_EQ(full->info, "inf");
    EXPECT_EQ(full->secretIndex, 1);
    // The secret record 1 replaces the level's own secret fields.
    EXPECT_EQ(full->secretTilesets, (std::vector<std::string>{"st1a", "st1b"}));
    EXPECT_EQ(full->secrets, (std::vector<std::string>{"z"}));
    EXPECT_TRUE(full->secretPoints.empty());
    EXPECT_EQ(full->framePocket, "fp1");
    EXPECT_EQ(full->infoList, (std::vector<std::string>{"info1"}));

    // Every field compared on both levels has another value here than on the full level (time
    // limit 20 against 45.5, hidden cells 1 against 0), so a default can't pass for a value that
    // was read. Note that several defaults are not zero.
    const TLevelInfoMosaic* plain = GetLevel(1, 2, kModeUsual);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->name, "");
    EXPECT_EQ(plain->gameType, 0);
    EXPECT_FLOAT_EQ(plain->timeLimit, 20.0f);
    EXPECT_EQ(plain->maxErrors, 0);
    EXPECT_EQ(plain->previewType, 1);
    EXPECT_EQ(plain->hiddenCells, 1);
    EXPECT_EQ(plain->backIndex, -1);
    EXPECT_EQ(plain->secretIndex, -1);
    EXPECT_TRUE(plain->infoList.empty());
    // Four empty groups, not an empty list: the same answer ParseStarGroups gives for an empty
    // text.
    EXPECT_EQ(plain->starGroups, Groups(4));

    // A secret index beyond the records changes nothing.
    EXPECT_TRUE(GetLevel(1, 0, kModeUsual)->secrets.empty());
    // Index 0 applies, points included.
    const TLevelInfoMosaic* tree = GetLevel(1, 1, kModeUsual);
    EXPECT_EQ(tree->secrets, (std::vector<std::string>{"x", "y"}));
    ASSERT_EQ(tree->secretPoints.size(), 1u);
    EXPECT_EQ(tree->secretPoints[0].x, 9);
    EXPECT_EQ(tree->framePocket, "fp0");
    // The mixed list keeps its own secret fields.
    const TLevelInfoMosaic* mixed = GetLevel(0, 0, kModeMixed);
    EXPECT_EQ(mixed->secrets, (std::vector<std::string>{"own"}));
    EXPECT_TRUE(mixed->infoList.empty());
}

TEST_F(StagesTest, StarGroupsPerDifficulty)
{
    const Groups first = GetLevel(0, 0, kModeUsual)->starGroups;
    // Two groups are written out in the result and the rest, up to four, repeat the first one, not
    // the last.
    EXPECT_EQ(first, (Groups{{"complete", "0hint"}, {"0error"}, {"complete", "0hint"}, {"complete", "0hint"}}));
    // More than four groups all stay.
    const TLevelInfoMosaic* boat = GetLevel(0, 1, kModeUsual);
    EXPECT_EQ(boat->starGroups, (Groups{{"complete"}, {"1hint", "1error"}, {"2hint"}, {"3hint"}, {"4hint"}}));
    // Difficulty indexes outside the groups give no stars to judge.
    EXPECT_EQ(boat->StarGroup(1), (std::vector<std::string>{"1hint", "1error"}));
    EXPECT_TRUE(boat->StarGroup(-1).empty());
    // The boat level has five groups, indexes 0 to 4, so 5 is the first one outside; on a level
    // with four groups it is already 4.
    EXPECT_TRUE(boat->StarGroup(5).empty());
    EXPECT_TRUE(GetLevel(1, 0, kModeUsual)->StarGroup(4).empty());
    // An item of only "," and blanks is an empty first group here.
    EXPECT_EQ(GetLevel(0, 0, kModeMixed)->starGroups, (Groups{{}, {"0hint"}, {}, {}}));
}

TEST(StarGroupsTest, Parsing)
{
    struct Case
    {
        const char* text;
        Groups groups;
    };
    // Items are split at ";" and their ids at ",", with blanks trimmed and empty ids dropped. An
    // item left without ids takes the first group, and so does each place missing up to four. "a;
    // , ;b" has three items: the middle one becomes {"a"}, "b" stays third, and the fourth place
    // is filled with {"a"}.
    const Case cases[] = {
        {"", Groups(4)},
        {"complete", {{"complete"}, {"complete"}, {"complete"}, {"complete"}}},
        {"a;  , ;b", {{"a"}, {"a"}, {"b"}, {"a"}}},
        {"a,b;c;d;e;f", {{"a", "b"}, {"c"}, {"d"}, {"e"}, {"f"}}},
        {" a , b ;; ;c", {{"a", "b"}, {"c"}, {"a", "b"}, {"a", "b"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseStarGroups(c.text), c.groups) << c.text;
}

TEST_F(StagesTest, FramesAndTilesetRules)
{
    const StageRegistry& registry = GetStageRegistry();
    ASSERT_EQ(registry.frames.size(), 2u);
    EXPECT_EQ(registry.frames[0].x, 10);
    EXPECT_EQ(registry.frames[0].y, 20);
    EXPECT_EQ(registry.frames[0].frameName, "map/frame1");
    EXPECT_EQ(registry.frames[0].id, "f1");
    EXPECT_EQ(registry.frames[0].backX, 5);
    EXPECT_EQ(registry.frames[0].backY, 6);
    EXPECT_EQ(registry.frames[0].backName, "map/back1");
    EXPECT_EQ(registry.frames[0].frameImage.imageName, "map/frame1");
    // The second frame checks what absent values read as: 0 for a position and an empty name.
    EXPECT_EQ(registry.frames[1].x, 0);
    EXPECT_EQ(registry.frames[1].backName, "");

    ASSERT_EQ(registry.tilesetRules.size(), 3u);
    const TilesetRule* zero = FindTilesetRule(0);
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(zero->canChange);
    EXPECT_TRUE(zero->needReshuffle);
    EXPECT_EQ(zero->tilesets, (std::vector<std::string>{"classic", "bright"}));
    const TilesetRule* two = FindTilesetRule(2);
    ASSERT_NE(two, nullptr);
    EXPECT_FALSE(two->canChange);
    // An unknown index answers null, so callers have to test the pointer before using a rule.
    EXPECT_EQ(FindTilesetRule(7), nullptr);
    ASSERT_EQ(registry.secretRecords.size(), 2u);
}

TEST_F(StagesTest, LevelIndexesAndRanges)
{
    EXPECT_EQ(GetTotalLevels(GetStageList(kModeUsual)), 5);
    EXPECT_EQ(GetTotalLevels(GetStageList(kModeMixed)), 1);
    struct Case
    {
        int stage, picture, mode, index;
    };
    // The index is the number of levels in the earlier stages plus the picture: stage 1, picture 2
    // gives 2 + 2 = 4. A stage past the end gives the total and ignores the picture, so {9, 3} is
    // 5, one more than the last valid index.
    const Case cases[] = {
        {0, 0, kModeUsual, 0}, {0, 1, kModeUsual, 1}, {1, 0, kModeUsual, 2}, {1, 2, kModeUsual, 4},
        {2, 0, kModeUsual, 5}, {9, 3, kModeUsual, 5}, {0, 0, kModeMixed, 0}, {1, 0, kModeMixed, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLevelIndex(c.stage, c.picture, c.mode), c.index) << c.stage << "/" << c.picture;

    // Unlike GetLevelIndex, which still answers a number for a stage past the end, these lookups
    // answer null.
    EXPECT_EQ(GetStage(-1, kModeUsual), nullptr);
    EXPECT_EQ(GetStage(2, kModeUsual), nullptr);
    EXPECT_EQ(GetStage(1, kModeMixed), nullptr);
    EXPECT_EQ(GetLevel(0, 2, kModeUsual), nullptr);
    EXPECT_EQ(GetLevel(0, -1, kModeUsual), nullptr);
    // Any mode but the mixed one reads the usual list.
    EXPECT_EQ(&GetStageList(7), &GetStageList(kModeUsual));
}

TEST(StagesLoadTest, MissingFileLeavesEverythingEmpty)
{
    TempDataHome home;
    // The load reports nothing to its caller here; a missing file shows only as empty lists, on
    // which the lookups below still work.
    LoadStages("user:nothing.xml");
    const StageRegistry& registry = GetStageRegistry();
    EXPECT_TRUE(registry.stages.empty());
    EXPECT_TRUE(registry.stagesUsual.empty());
    EXPECT_TRUE(registry.frames.empty());
    EXPECT_TRUE(registry.tilesetRules.empty());
    EXPECT_EQ(GetTotalLevels(GetStageList(kModeUsual)), 0);
    EXPECT_EQ(GetLevelIndex(0, 0, kModeUsual), 0);
    FreeStages();
}

TEST(StagesLoadTest, ReloadReplacesTheContent)
{
    TempDataHome home;
    ASSERT_TRUE(InstallFixture(home, "game/stages.xml", "stages.xml"));
    LoadStages("user:stages.xml");
    // Loaded again with no FreeStages in between: if the second load appended, there would be four
    // stages and four frames.
    LoadStages("user:stages.xml");
    EXPECT_EQ(GetStageRegistry().stages.size(), 2u);
    EXPECT_EQ(GetStageRegistry().frames.size(), 2u);
    FreeStages();
    EXPECT_TRUE(GetStageRegistry().stages.empty());
}

TEST(StagesLoadTest, ReadingAStageMakesTheSoundManagerEvenWithoutAList)
{
    TempDataHome home;
    ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/s.xml",
                              "<r><stages><stage><level filename=\"a.xml\"/></stage></stages></r>"));
    // StagesTest frees only the stages, so a manager from an earlier test may still exist in this
    // process, and the check after loading would then prove nothing.
    if (TSoundManager::HasInstance())
        TSoundManager::DestroyInstance();
    LoadStages("user:s.xml");
    EXPECT_TRUE(TSoundManager::HasInstance());
    EXPECT_FALSE(static_cast<bool>(TSoundManager::Instance()->FindSoundList("")));
    FreeStages();
    TSoundManager::DestroyInstance();
}

TEST(StagesLoadTest, StageSoundListGoesToTheSoundManager)
{
    TempDataHome home;
    ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/s.xml",
                              "<r><stages><stage soundlist=\"stage1sounds\"><level filename=\"a.xml\"/></stage>"
                              "</stages></r>"));
    LoadStages("user:s.xml");
    ASSERT_TRUE(TSoundManager::HasInstance());
    // The value of the soundlist attribute is itself the key under which the list is found.
    EXPECT_TRUE(static_cast<bool>(TSoundManager::Instance()->FindSoundList("stage1sounds")));
    FreeStages();
    TSoundManager::DestroyInstance();
}

// A crafted list of thousands of stages and levels, each level naming
// thousands of secrets and star ids, loads at once: what a map could never
// show is left out, and the log says so.
TEST(StagesLoadTest, CraftedCountsAreReadUpToTheirBounds)
{
    TempDataHome home;
    std::string ids;
    for (int i = 0; i < 3000; ++i)
        ids += (i ? "," : "") + std::string("complete");
    std::string stage = "<stage>";
    // Only level 0 carries the long lists, 3000 secrets and two star groups of 3000 ids; the other
    // levels stay short so that the level bound is tested apart from the entry bound.
    for (int l = 0; l < 300; ++l)
        stage += "<level filename=\"a" + std::to_string(l) + ".xml\" secrets=\"" + (l == 0 ? ids : "x") +
                 "\" stars=\"" + (l == 0 ? ids + ";" + ids : "complete") + "\"/>";
    stage += "</stage>";
    std::string text = "<r><stages>";
    for (int s = 0; s < 70; ++s)
        text += stage;
    text += "</stages></r>";
    ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/s.xml", text));
    // Has to exist before LoadStages, since the messages counted below are written during the
    // load.
    LogLines log;
    LoadStages("user:s.xml");
    const StageRegistry& registry = GetStageRegistry();
    ASSERT_EQ(registry.stages.size(), 64u);
    EXPECT_EQ(registry.stages[0]->LevelCount(), 256);
    const TLevelInfoMosaic* first = registry.stages[0]->GetLevel(0);
    ASSERT_NE(first, nullptr);
    // All 3000 ids are the same word, so 256 entries also show that duplicates are kept and
    // counted.
    EXPECT_EQ(first->secrets.size(), 256u);
    EXPECT_EQ(first->StarGroup(1).size(), 256u);
    EXPECT_EQ(log.Count("stages: a list of more than 64 stages"), 1);
    // 64 and not 70: the six stages beyond the stage bound add no messages about their own levels.
    EXPECT_EQ(log.Count("stages: a stage of more than 256 levels"), 64);
    // The long level of a kept stage has three lists over the bound, yet one message per stage is
    // expected, which keeps the log from growing with the number of such lists.
    EXPECT_EQ(log.Count("lists more than 256 entries"), 64);
    FreeStages();
    TSoundManager::DestroyInstance();
}

} // namespace
