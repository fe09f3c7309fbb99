/*
 * Tests the player's profile: its defaults, score and stage progress, and the file it is saved to.
 * ExpectedProfile spells out the file's bytes by hand and FillProfile sets the matching values, so
 * the two must be changed together. ProfileBytes then alters single places in that layout and
 * saves it with a fresh check value, which lets the tests reach the code that mends bad values
 * instead of being turned away as damaged.
 */
#include "GameTestSupport.h"
#include "engine/files/BufferBin.h"
#include "game/Rewards.h"
#include "game/UserInfo.h"

#include <gtest/gtest.h>

namespace {

// The fixture's stages: 2 + 3 pictures in the usual list, 1 in the mixed one.
class UserInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InstallFixture(home, "game/stages.xml", "stages.xml"));
        // The stages must be loaded before SetDefaults, because the result lists are sized from
        // them: 2 + 3 pictures give 5 results in the usual mode and 1 in the mixed one.
        LoadStages("user:stages.xml");
        info.SetDefaults();
    }
    void TearDown() override { FreeStages(); }

    // The real path behind "user:" names, for reading and writing the bytes directly.
    std::string ProfileFile(const std::string& name) const { return home.UserFolder() + "/" + name; }

    TempDataHome home;
    TUserInfo info;
};

TEST_F(UserInfoTest, Defaults)
{
    EXPECT_EQ(info.mDifficulty, kDifficultyNotChosen);
    EXPECT_EQ(info.mMode, kModeUsual);
    EXPECT_FLOAT_EQ(info.mBackBrightness, 0.5f);
    EXPECT_EQ(info.mBackPickX, 1000);
    EXPECT_EQ(info.mColorPickY, 1000);
    for (int mode : {kModeUsual, kModeMixed}) {
        const ModeProgress& p = info.GetModeProgress(mode);
        EXPECT_EQ(p.stage, 0);
        // -1 stands for no picture; 0 would already be the first one.
        EXPECT_EQ(p.picture, -1);
        EXPECT_FALSE(p.flagA);
        EXPECT_TRUE(p.flagB);
        EXPECT_FALSE(p.flagC);
    }
    EXPECT_EQ(info.GetModeProgress(kModeUsual).results.size(), 5u);
    EXPECT_EQ(info.GetModeProgress(kModeMixed).results.size(), 1u);
}

TEST_F(UserInfoTest, ResetKeepsTheDifficultyRecord)
{
    info.mDifficultySettings.mUseTimer = 1;
    info.mDifficultySettings.mFillColorRecharge = 99;
    info.mDifficultySettings.mMaxErrors = 6;
    info.mDifficultySettings.mSecsPerOneCell = 4.5f;
    info.mDifficulty = kDifficultyCustom;
    info.GetModeProgress().totalScore = 700;
    // Reset clears the chosen difficulty and the progress, but the custom settings record survives
    // it.
    info.Reset();
    EXPECT_EQ(info.mDifficulty, kDifficultyNotChosen);
    EXPECT_EQ(info.GetModeProgress().totalScore, 0);
    EXPECT_EQ(info.mDifficultySettings.mUseTimer, 1);
    EXPECT_EQ(info.mDifficultySettings.mFillColorRecharge, 99);
    EXPECT_EQ(info.mDifficultySettings.mMaxErrors, 6);
    EXPECT_FLOAT_EQ(info.mDifficultySettings.mSecsPerOneCell, 4.5f);
}

TEST_F(UserInfoTest, ModeScoreNeverNegativeAndReachesTheRewardCounters)
{
    info.GetModeProgress().totalScore = 300;
    // 300 - 500 would be -200, and the total stops at 0. The next 250 is therefore added to 0, not
    // to the debt.
    info.AddModeScore(-500);
    EXPECT_EQ(info.GetModeProgress().totalScore, 0);
    info.AddModeScore(250);
    EXPECT_EQ(info.GetModeProgress().totalScore, 250);
    EXPECT_EQ(GetRewardConnector().modeTotal, 250);
    info.mMode = kModeMixed;
    // The score goes to the mode set in mMode, so the usual mode's 250 stays as it was.
    info.AddModeScore(40);
    EXPECT_EQ(info.GetModeProgress(kModeMixed).totalScore, 40);
    EXPECT_EQ(info.GetModeProgress(kModeUsual).totalScore, 250);
    // The connector is shared by the whole program; it is put back to its initial state so that
    // later tests do not see this total.
    GetRewardConnector() = TRewardConnector();
}

TEST_F(UserInfoTest, AdvanceToNextPicture)
{
    struct Case
    {
        int mode, stage, picture;
        // The result is 1 when the stage has more pictures, 0 on moving to the next stage and 2 on
        // wrapping to stage 0. Both moves leave the picture at -1.
        int result, stageAfter, pictureAfter;
    };
    const Case cases[] = {
        {kModeUsual, 0, 0, 1, 0, 0},   // more pictures in the stage: nothing moves
        {kModeUsual, 0, -1, 1, 0, -1},
        {kModeUsual, 0, 1, 0, 1, -1},  // last of stage 0: the next stage
        {kModeUsual, 1, 2, 2, 0, -1},  // last of the last stage: wrap
        {kModeMixed, 0, 0, 2, 0, -1},
        {kModeUsual, 5, 0, 2, 0, -1},  // a position outside the list wraps too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + ":" + std::to_string(c.stage) + "/" + std::to_string(c.picture));
        // The mode comes first, since GetModeProgress without an argument picks the progress of
        // the current mode.
        info.mMode = c.mode;
        info.GetModeProgress().stage = c.stage;
        info.GetModeProgress().picture = c.picture;
        EXPECT_EQ(info.AdvanceToNextPicture(), c.result);
        EXPECT_EQ(info.GetModeProgress().stage, c.stageAfter);
        EXPECT_EQ(info.GetModeProgress().picture, c.pictureAfter);
    }
}

TEST_F(UserInfoTest, FirstStageChecks)
{
    ModeProgress& p = info.GetModeProgress(kModeUsual);
    const StageList& list = GetStageList(kModeUsual);
    EXPECT_FALSE(p.IsFirstStageComplete(list));
    p.results[0].score = 100;
    EXPECT_FALSE(p.IsFirstStageComplete(list));
    // Completion needs a score other than 0 for both pictures of stage 0.
    p.results[1].score = -3; // not 0 counts as completed, but not as scored
    EXPECT_TRUE(p.IsFirstStageComplete(list));
    EXPECT_FALSE(p.HasFiveScoredInFirstStage(list));
    // A results list shorter than the stage is never read past its end.
    p.results.resize(1);
    EXPECT_FALSE(p.IsFirstStageComplete(list));
    EXPECT_EQ(p.GetResult(1), nullptr);
    EXPECT_EQ(p.GetResult(-1), nullptr);
    EXPECT_NE(p.GetResult(0), nullptr);
}

// The expected bytes of the profile file after its check value.
std::vector<uint8_t> ExpectedProfile()
{
    std::vector<uint8_t> b;
    PutInt(b, 1000);
    PutInt(b, 300); // music
    PutInt(b, 700); // voice
    PutInt(b, 600); // sound
    PutInt(b, 12);  // counter
    b.push_back(1); // flag
    b.push_back(1); // second flag
    // One pair follows, as a key and its value.
    Put16(b, 1);
    PutString(b, "IHelpShown");
    PutString(b, "TipMoveToPaint");
    // The game's block.
    b.push_back(2); // difficulty
    b.push_back(1); // mode
    PutInt(b, 77);  // reserved
    PutInt(b, 250); // brightness
    // Mode 0: stage, picture, level score, total, reserved; D E C A B; results.
    for (int v : {1, 2, 100, 900, 5})
        PutInt(b, v);
    for (uint8_t flag : {0, 1, 1, 1, 0})
        b.push_back(flag);
    PutInt(b, 5);
    // Each result takes 12 bytes; the second number is the score and the third the stars. Picture
    // 1 is written as 10, 100, 1.
    for (int i = 0; i < 5; ++i) {
        PutInt(b, i * 10);
        PutInt(b, i * 100);
        PutInt(b, i % 4);
    }
    // Mode 1.
    for (int v : {0, -1, 0, 0, 0})
        PutInt(b, v);
    for (uint8_t flag : {0, 0, 0, 0, 1})
        b.push_back(flag);
    PutInt(b, 1);
    for (int v : {0, 0, 0})
        PutInt(b, v);
    // The two picked positions, background first and then colour, each as x and y. The negative
    // one checks that the sign survives.
    for (int v : {11, 22, -33, 44})
        PutInt(b, v);
    // Difficulty record: recharge, timer, errors, seconds per region.
    for (int v : {60, 1, 5, 3500})
        PutInt(b, v);
    return b;
}

// Sets the values that ExpectedProfile lists. The mixed mode's progress is left at its defaults,
// and the usual mode needs five results, so the fixture's stages have to be loaded.
void FillProfile(TUserInfo& info)
{
    info.mMusicLevel = 0.3f;
    info.mVoiceLevel = 0.7f;
    info.mSoundLevel = 0.6f;
    info.mCounter = 12;
    info.mFlag = 1;
    info.mSecondFlag = true;
    info.AddPair("IHelpShown", "TipMoveToPaint");
    info.mDifficulty = kDifficultyExpert;
    info.mMode = kModeMixed;
    info.mReserved = 77;
    info.mBackBrightness = 0.25f;
    ModeProgress& p = info.GetModeProgress(kModeUsual);
    p.stage = 1;
    p.picture = 2;
    p.levelScore = 100;
    p.totalScore = 900;
    p.reserved = 5;
    p.flagE = true;
    p.flagC = true;
    p.flagA = true;
    p.flagB = false;
    for (int i = 0; i < 5; ++i)
        p.results[static_cast<size_t>(i)] = {i * 10, i * 100, i % 4};
    info.mBackPickX = 11;
    info.mBackPickY = 22;
    info.mColorPickX = -33;
    info.mColorPickY = 44;
    info.mDifficultySettings.mFillColorRecharge = 60;
    info.mDifficultySettings.mUseTimer = 1;
    info.mDifficultySettings.mMaxErrors = 5;
    info.mDifficultySettings.mSecsPerOneCell = 3.5f;
}

TEST_F(UserInfoTest, ProfileFileLayoutAndRoundTrip)
{
    FillProfile(info);
    ASSERT_TRUE(info.Save("user:user1"));
    const std::vector<uint8_t> file = ReadFileBytes(ProfileFile("user1"));
    ASSERT_GE(file.size(), 4u);
    // The first 4 bytes are the check value and are not part of the data it covers.
    const std::vector<uint8_t> data(file.begin() + 4, file.end());
    EXPECT_EQ(data, ExpectedProfile());
    const uint32_t crc = Crc32(data.data(), data.size(), kSaveCrcSeed);
    // The check value is stored lowest byte first. The top byte is widened to unsigned before the
    // shift, because shifting it as an int could run into the sign bit.
    EXPECT_EQ(file[0] | (file[1] << 8) | (file[2] << 16) | (static_cast<uint32_t>(file[3]) << 24), crc);

    TUserInfo back;
    ASSERT_TRUE(back.Load("user:user1"));
    TBufferBin again;
    // WriteBody and WriteOwn do not write the leading 1000, so the test puts it in front to
    // compare the whole layout.
    again.WriteInt(1000);
    back.WriteBody(again);
    back.WriteOwn(again);
    EXPECT_EQ(again.Data(), ExpectedProfile());
    EXPECT_EQ(back.GetModeProgress(kModeUsual).stage, 1);
    EXPECT_EQ(back.GetModeProgress(kModeUsual).picture, 2);
    EXPECT_FALSE(back.GetModeProgress(kModeUsual).flagB);
    EXPECT_EQ(back.mDifficultySettings, info.mDifficultySettings);
}

// Builds a profile file from the expected layout with changes.
class ProfileBytes
{
public:
    explicit ProfileBytes(std::vector<uint8_t> data) : mData(std::move(data)) {}
    // Offset of the game's block in ExpectedProfile.
    static constexpr size_t kOwn = 4 + 4 * 4 + 2 + 2 + 2 + 10 + 2 + 14;
    static constexpr size_t kMode0 = kOwn + 1 + 1 + 4 + 4;
    static constexpr size_t kMode0Count = kMode0 + 5 * 4 + 5;

    std::vector<uint8_t>& Data() { return mData; }
    void SetInt(size_t at, int32_t v)
    {
        // Lowest byte first, as in the file. Going through unsigned keeps negative values whole:
        // -2 becomes FE FF FF FF.
        for (int i = 0; i < 4; ++i)
            mData[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    }
    bool Write(const std::string& path) const
    {
        // Saving through TBufferBin computes the check value over the changed bytes. Without a
        // matching one Load would refuse the file.
        TBufferBin buffer;
        for (uint8_t byte : mData)
            buffer.WriteByte(byte);
        return buffer.Save(path, true, kSaveCrcSeed);
    }

private:
    std::vector<uint8_t> mData;
};

TEST_F(UserInfoTest, OutOfRangeValuesFromAProfileAreMended)
{
    struct Case
    {
        const char* name;
        size_t at;
        int value;
        bool isByte;
    };
    // The saved position is stage 1, picture 2, and the fixture has stages 0 and 1. Stage 7 is
    // therefore past the list, and picture 3 is one past the last of a stage of three.
    const Case cases[] = {
        {"difficulty 9", ProfileBytes::kOwn, 9, true},
        {"mode 3", ProfileBytes::kOwn + 1, 3, true},
        {"stage 7", ProfileBytes::kMode0, 7, false},
        {"stage -2", ProfileBytes::kMode0, -2, false},
        {"picture 3 of a stage of 3", ProfileBytes::kMode0 + 4, 3, false},
        {"picture -5", ProfileBytes::kMode0 + 4, -5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileBytes bytes(ExpectedProfile());
        if (c.isByte)
            bytes.Data()[c.at] = static_cast<uint8_t>(c.value);
        else
            bytes.SetInt(c.at, c.value);
        ASSERT_TRUE(bytes.Write("user:user2"));
        TUserInfo back;
        ASSERT_TRUE(back.Load("user:user2"));
        // Only the valid range is checked, not which value replaces a bad one.
        EXPECT_LE(back.mDifficulty, kDifficultyNotChosen);
        EXPECT_TRUE(back.mMode == kModeUsual || back.mMode == kModeMixed);
        const ModeProgress& p = back.GetModeProgress(kModeUsual);
        // Stops if the stage does not exist, since its level count is read below.
        ASSERT_NE(GetStage(p.stage, kModeUsual), nullptr);
        EXPECT_GE(p.picture, -1);
        EXPECT_LT(p.picture, GetStage(p.stage, kModeUsual)->LevelCount());
    }
}

TEST_F(UserInfoTest, ResultListsShorterThanTheLevelsAreExtended)
{
    // A profile saved when the game had 2 pictures in the usual list.
    std::vector<uint8_t> data = ExpectedProfile();
    ProfileBytes shortList(data);
    shortList.SetInt(ProfileBytes::kMode0Count, 2);
    std::vector<uint8_t>& d = shortList.Data();
    // Removes results 2 to 4 and keeps the first two: from 87 + 4 + 24 = 115 up to 87 + 4 + 60 =
    // 151, which is 36 bytes or three results. The count and the remaining entries then agree
    // again.
    d.erase(d.begin() + static_cast<std::ptrdiff_t>(ProfileBytes::kMode0Count + 4 + 2 * 12),
            d.begin() + static_cast<std::ptrdiff_t>(ProfileBytes::kMode0Count + 4 + 5 * 12));
    ASSERT_TRUE(shortList.Write("user:user3"));
    TUserInfo back;
    ASSERT_TRUE(back.Load("user:user3"));
    const ModeProgress& p = back.GetModeProgress(kModeUsual);
    ASSERT_EQ(p.results.size(), 5u);
    EXPECT_EQ(p.results[1].score, 100);
    EXPECT_EQ(p.results[2].score, 0);
    EXPECT_EQ(p.results[4].stars, 0);
    // These two are stored behind the result list, so they come out right only if exactly two
    // results were read.
    EXPECT_EQ(back.mColorPickY, 44);
    EXPECT_EQ(back.mDifficultySettings.mMaxErrors, 5);
}

TEST_F(UserInfoTest, LongerResultListsAreKept)
{
    FillProfile(info);
    // Three more results are added to the five, giving more than the loaded stages have. Load must
    // not cut them off, and the last one shows that its contents came through too.
    info.GetModeProgress(kModeUsual).results.resize(8, PictureResult{1, 2, 3});
    ASSERT_TRUE(info.Save("user:user4"));
    TUserInfo back;
    ASSERT_TRUE(back.Load("user:user4"));
    ASSERT_EQ(back.GetModeProgress(kModeUsual).results.size(), 8u);
    EXPECT_EQ(back.GetModeProgress(kModeUsual).results[7].stars, 3);
}

TEST_F(UserInfoTest, AHugeResultCountStopsAtTheEndOfTheFile)
{
    for (int count : {0x7FFFFFFF, -1, 0}) {
        SCOPED_TRACE(count);
        ProfileBytes bytes(ExpectedProfile());
        // Only the count changes, not the results behind it, so the fields that follow no longer
        // line up.
        bytes.SetInt(ProfileBytes::kMode0Count, count);
        ASSERT_TRUE(bytes.Write("user:user5"));
        TUserInfo back;
        // The return value is left open: the test asks only that the load ends and leaves a usable
        // list.
        back.Load("user:user5");
        // Whatever was read, every level has a result to look at.
        EXPECT_GE(back.GetModeProgress(kModeUsual).results.size(), 5u);
        // A list sized from the count alone would be far longer than this; the file holds only a
        // few results.
        EXPECT_LT(back.GetModeProgress(kModeUsual).results.size(), 1000u);
    }
}

TEST_F(UserInfoTest, DamagedAndTruncatedProfiles)
{
    FillProfile(info);
    ASSERT_TRUE(info.Save("user:user6"));
    std::vector<uint8_t> file = ReadFileBytes(ProfileFile("user6"));

    // A flipped byte: the check value fails and nothing changes.
    std::vector<uint8_t> damaged = file;
    // Byte 20 of the file is byte 16 after the check value, the lowest byte of the counter. The
    // flip turns 12 into 76.
    damaged[20] ^= 0x40;
    ASSERT_TRUE(WriteFileBytes(ProfileFile("user7"), damaged));
    TUserInfo back;
    // Differs from both 12 and 76, so a refused load that had already stored something would show.
    back.mCounter = 3;
    EXPECT_FALSE(back.Load("user:user7"));
    EXPECT_EQ(back.mCounter, 3);

    // Cut short: the check value no longer matches.
    std::vector<uint8_t> cut(file.begin(), file.begin() + 40);
    ASSERT_TRUE(WriteFileBytes(ProfileFile("user8"), cut));
    EXPECT_FALSE(back.Load("user:user8"));
    EXPECT_EQ(back.mCounter, 3);

    // This file was never written, and a missing profile is reported as a failed load.
    EXPECT_FALSE(back.Load("user:user404"));
}

} // namespace
