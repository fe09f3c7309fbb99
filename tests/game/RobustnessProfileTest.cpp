// A player profile that fails to load leaves the player with the defaults,
// never with a mix of the damaged file and what was there before.
#include "engine/files/BufferBin.h"
#include "engine/files/Platform.h"
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/UserInfo.h"
#include "sound/SoundManager.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <string>

namespace {

struct ProfileDamage
{
    const char* name;
    // Rewrites the saved profile "user:user1".
    std::function<void()> damage;
};

void PrintTo(const ProfileDamage& d, std::ostream* os)
{
    *os << d.name;
}

// Reads the profile's data (without its check value) into a buffer.
TBufferBin ProfileData()
{
    TBufferBin buffer;
    EXPECT_TRUE(buffer.Load("user:user1", true, kSaveCrcSeed));
    return buffer;
}

const ProfileDamage kDamages[] = {
    {"WrongCheckValue",
     [] {
         TBufferBin buffer = ProfileData();
         ASSERT_TRUE(buffer.Save("user:user1", true, kSaveCrcSeed ^ 1u));
     }},
    {"NoCheckValue",
     [] {
         TBufferBin buffer = ProfileData();
         ASSERT_TRUE(buffer.Save("user:user1", false, 0));
     }},
};

class ProfileFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TPlatform::Instance()->MakeUserFolders();
        FreeStages();
        GetUserInfo()->SetDefaults();
    }
    void TearDown() override
    {
        FreeSettings();
        FreeUserInfo();
        if (TSoundManager::HasInstance())
            TSoundManager::DestroyInstance();
    }

    // The player "ann" with some progress, saved.
    TSettings* SaveAnn()
    {
        TSettings* settings = CreateSettings("mysettings");
        settings->AddUser("ann");
        TUserInfo* info = GetUserInfo();
        info->mDifficulty = 2;
        info->mMode = 1;
        info->mBackBrightness = 0.25f;
        info->GetModeProgress().totalScore = 700;
        EXPECT_TRUE(settings->SaveUser());
        return settings;
    }

    TempDataHome home;
};

class RobustProfileTest : public ProfileFixture, public ::testing::WithParamInterface<ProfileDamage>
{
};

TEST_P(RobustProfileTest, FailedLoadGivesTheDefaults)
{
    TSettings* settings = SaveAnn();
    TUserInfo* info = GetUserInfo();
    GetParam().damage();
    const std::string damagedBytes = ReadTextFile(home.UserFolder() + "/user1");

    // What is in memory before the load must not survive it either.
    info->mDifficulty = 1;
    info->mBackBrightness = 0.75f;
    EXPECT_FALSE(settings->LoadUser());
    EXPECT_EQ(info->mDifficulty, kDifficultyNotChosen);
    EXPECT_EQ(info->mMode, 0);
    EXPECT_FLOAT_EQ(info->mBackBrightness, 0.5f);
    EXPECT_EQ(info->GetModeProgress().totalScore, 0);
    const std::string log = ReadTextFile(home.UserFolder() + "/log.txt");
    EXPECT_NE(log.find("profile user:user1 is damaged, using defaults"), std::string::npos) << log;
    // The unreadable file is kept aside, whole, before anything overwrites it.
    EXPECT_NE(log.find("user:user1 can't be read; it is kept as user:user1.damaged\n"), std::string::npos) << log;
    EXPECT_EQ(ReadTextFile(home.UserFolder() + "/user1.damaged"), damagedBytes);

    // The next save writes a good profile again.
    info->mDifficulty = 0;
    ASSERT_TRUE(settings->SaveUser());
    info->mDifficulty = 3;
    EXPECT_TRUE(settings->LoadUser());
    EXPECT_EQ(info->mDifficulty, 0);

    // Damaged again: the first damaged copy stays, the second gets a name
    // of its own.
    GetParam().damage();
    EXPECT_FALSE(settings->LoadUser());
    EXPECT_EQ(ReadTextFile(home.UserFolder() + "/user1.damaged"), damagedBytes);
    EXPECT_FALSE(ReadTextFile(home.UserFolder() + "/user1.damaged1").empty());
}

// A good check value over more data than this build reads (a profile from
// a newer build): the player's progress is read, not reset.
TEST_F(ProfileFixture, LeftoverBytesAreReadNotReset)
{
    TSettings* settings = SaveAnn();
    TUserInfo* info = GetUserInfo();
    TBufferBin buffer = ProfileData();
    for (int i = 0; i < 9; ++i)
        buffer.WriteByte(0x33);
    ASSERT_TRUE(buffer.Save("user:user1", true, kSaveCrcSeed));

    info->SetDefaults();
    EXPECT_TRUE(settings->LoadUser());
    EXPECT_EQ(info->mDifficulty, 2);
    EXPECT_EQ(info->mMode, 1);
    EXPECT_FLOAT_EQ(info->mBackBrightness, 0.25f);
    EXPECT_EQ(info->GetModeProgress().totalScore, 700);
    const std::string log = ReadTextFile(home.UserFolder() + "/log.txt");
    EXPECT_EQ(log.find("profile user:user1"), std::string::npos) << log;
    EXPECT_FALSE(std::ifstream(home.UserFolder() + "/user1.damaged").good());
}

INSTANTIATE_TEST_SUITE_P(Cases, RobustProfileTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<ProfileDamage>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
