/*
 * Checks the difficulty data without any window: the defaults of a new record, the ranges and
 * presets read from XML, the global ranges object and the binary form of a record. Ranges are
 * loaded either from a fixture file in a temporary data home or from an element built in memory,
 * then compared field by field. The global object outlives a single test, so the test that uses it
 * frees it before and after.
 */
#include "GameTestSupport.h"
#include "engine/files/BufferBin.h"
#include "engine/files/Xml.h"
#include "game/Difficulty.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

TEST(DifficultyTest, NewRecordValues)
{
    const TBaseVelmoraSettings record;
    EXPECT_EQ(record.mUseTimer, 0);
    EXPECT_EQ(record.mFillColorRecharge, 30);
    EXPECT_EQ(record.mMaxErrors, 0);
    EXPECT_FLOAT_EQ(record.mSecsPerOneCell, 2.0f);
}

TEST(DifficultyTest, RangesAndPresetsFromSettingsXml)
{
    TempDataHome home;
    ASSERT_TRUE(InstallFixture(home, "game/settings.xml", "settings.xml"));
    DifficultyRanges ranges;
    ranges.Load(LoadXmlFileShared("user:settings.xml"));
    // The document is released before the checks, so the ranges must have copied what they need
    // from it.
    FreeSharedXmlDocument();

    EXPECT_EQ(ranges.mFillColorRechargeMin, 20);
    EXPECT_EQ(ranges.mFillColorRechargeMax, 90);
    EXPECT_EQ(ranges.mErrorsMin, 2);
    EXPECT_EQ(ranges.mErrorsMax, 12);
    EXPECT_EQ(ranges.mSecsPerOneCellMin, 3);
    EXPECT_EQ(ranges.mSecsPerOneCellMax, 8);
    ASSERT_EQ(ranges.PresetCount(), 4);

    struct Case
    {
        int useTimer, recharge, errors;
        float secs;
    };
    // A preset overrides only what it names.
    // Casual, normal, expert, then where the custom difficulty starts.
    const Case cases[] = {{1, 30, 0, 2.0f}, {1, 60, 5, 3.5f}, {0, 120, 1, 1.25f}, {1, 30, 4, 2.0f}};
    // Presets are not held to the slider ranges: expert has a recharge of 120 where the range ends
    // at 90, and 1 error where it begins at 2.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TBaseVelmoraSettings* preset = ranges.GetPreset(i);
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(preset->mUseTimer, cases[i].useTimer);
        EXPECT_EQ(preset->mFillColorRecharge, cases[i].recharge);
        EXPECT_EQ(preset->mMaxErrors, cases[i].errors);
        EXPECT_FLOAT_EQ(preset->mSecsPerOneCell, cases[i].secs);
    }
}

TEST(DifficultyTest, DefaultsForAnEmptyRootAndPresetIndexesAreChecked)
{
    TiXmlElement root("settings");
    root.SetAttribute("secsperonecellmin", "2.7"); // integers only
    // One child element makes one preset, even though it names no values.
    root.InsertEndChild(TiXmlElement("settings"));
    DifficultyRanges ranges;
    ranges.Load(&root);
    EXPECT_EQ(ranges.mFillColorRechargeMin, 30);
    EXPECT_EQ(ranges.mFillColorRechargeMax, 120);
    EXPECT_EQ(ranges.mErrorsMin, 1);
    EXPECT_EQ(ranges.mErrorsMax, 15);
    EXPECT_EQ(ranges.mSecsPerOneCellMin, 2);
    EXPECT_EQ(ranges.mSecsPerOneCellMax, 10);

    // One preset only: normal, expert and custom have none, nor has
    // "not chosen" or anything outside the indexes.
    EXPECT_NE(ranges.GetPreset(kDifficultyCasual), nullptr);
    // Indexes below zero and past the loaded presets both give null, so a caller has to check
    // before using the result.
    for (int index : std::initializer_list<int>{-1, kDifficultyNormal, kDifficultyExpert, kDifficultyCustom, kDifficultyNotChosen, 255})
        EXPECT_EQ(ranges.GetPreset(index), nullptr) << index;

    EXPECT_FALSE(IsPlayableDifficulty(-1));
    EXPECT_TRUE(IsPlayableDifficulty(kDifficultyCasual));
    // Whether a difficulty can be played does not depend on the presets: custom is accepted here
    // although only one preset was loaded.
    EXPECT_TRUE(IsPlayableDifficulty(kDifficultyCustom));
    EXPECT_FALSE(IsPlayableDifficulty(kDifficultyNotChosen));
}

TEST(DifficultyTest, GlobalRangesStartEmpty)
{
    // Drops whatever an earlier test left, so the next call creates a new object.
    FreeDifficultyRanges();
    DifficultyRanges* ranges = GetDifficultyRanges();
    // Zero, not the 15 that loading an empty root gives: the defaults are filled in by Load, not
    // when the object is made.
    EXPECT_EQ(ranges->mErrorsMax, 0);
    EXPECT_EQ(ranges->PresetCount(), 0);
    EXPECT_EQ(GetDifficultyRanges(), ranges);
    FreeDifficultyRanges();
}

TEST(DifficultyTest, BinaryLayoutAndRoundTrip)
{
    struct Case
    {
        float secs;
        int32_t stored;
        float readBack;
    };
    // Seconds are stored as whole thousandths. The float 0.7 lies slightly below 0.7, so expecting
    // 700 catches a conversion that would cut it to 699.
    const Case cases[] = {{2.5f, 2500, 2.5f}, {2.0f, 2000, 2.0f}, {0.7f, 700, 0.7f}, {10.0f, 10000, 10.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secs);
        TBaseVelmoraSettings record;
        record.mUseTimer = 1;
        record.mFillColorRecharge = 45;
        record.mMaxErrors = 7;
        record.mSecsPerOneCell = c.secs;
        TBaseBuffer buffer;
        record.WriteBinary(buffer);
        std::vector<uint8_t> expected;
        PutInt(expected, 45); // recharge first, then the timer switch
        PutInt(expected, 1);
        PutInt(expected, 7);
        PutInt(expected, c.stored);
        // Compares the whole buffer, so an extra, absent or swapped field fails. The values 45, 1
        // and 7 differ so that a swap shows.
        EXPECT_EQ(buffer.Data(), expected);

        TBaseVelmoraSettings back;
        // Reads from the buffer just written, without rewinding it first.
        back.ReadBinary(buffer);
        EXPECT_EQ(back.mUseTimer, 1);
        EXPECT_EQ(back.mFillColorRecharge, 45);
        EXPECT_EQ(back.mMaxErrors, 7);
        EXPECT_FLOAT_EQ(back.mSecsPerOneCell, c.readBack);
    }
}

} // namespace
