// Players whose settings file is lost or damaged: they are listed again from
// their own profile files, and no new player is ever given the profile file
// or the picture folder of another.
#include "GameTestSupport.h"
#include "engine/BufferBin.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/SaveWriter.h"
#include "game/Settings.h"
#include "game/UserInfo.h"
#include "sound/SoundManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class PlayerRecoveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FreeStages();
        GetUserInfo()->SetDefaults();
        TLog::Instance()->UserFolderReady();
    }
    void TearDown() override
    {
        FreeUserInfo();
        if (TSoundManager::HasInstance())
            TSoundManager::DestroyInstance();
    }

    std::string UserFile(const std::string& name) const { return home.UserFolder() + "/" + name; }
    bool IsFolder(const std::string& name) const
    {
        struct stat st{};
        return ::lstat(UserFile(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    void FlipByte(const std::string& name, size_t at)
    {
        DrainSaves();
        std::vector<uint8_t> bytes = ReadFileBytes(UserFile(name));
        ASSERT_GT(bytes.size(), at);
        bytes[at] ^= 0x10;
        ASSERT_TRUE(WriteFileBytes(UserFile(name), bytes));
    }
    // Each player's profile holds something of its own.
    void AddPlayers(TMySettings& settings, const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            settings.AddUser(name);
            GetUserInfo()->mCounter = settings.mLastUserId * 10;
            ASSERT_TRUE(settings.SaveUser());
        }
        DrainSaves();
    }
    std::string Log() const
    {
        return ReadTextFile(UserFile("log.txt"));
    }

    TempDataHome home;
};

TEST_F(PlayerRecoveryTest, ANewPlayerTakesNoIdWhoseProfileOrFolderIsThere)
{
    // Left from players the settings no longer list.
    ASSERT_TRUE(WriteTextFile(UserFile("user1"), "someone's profile"));
    ASSERT_TRUE(fs::create_directories(UserFile("3")));
    ASSERT_TRUE(WriteTextFile(UserFile("3/bunny.dat"), "someone's picture"));
    // Names that only look like ids take nothing.
    ASSERT_TRUE(WriteTextFile(UserFile("user2.damaged"), "x"));
    ASSERT_TRUE(WriteTextFile(UserFile("02"), "x"));

    TMySettings settings;
    settings.AddUser("Ann");
    settings.AddUser("Bob");
    DrainSaves();
    ASSERT_EQ(settings.GetUserCount(), 2);
    EXPECT_EQ(settings.mUsers[0].id, 2);
    EXPECT_EQ(settings.mUsers[1].id, 4);
    EXPECT_EQ(settings.mLastUserId, 4);
    EXPECT_EQ(ReadTextFile(UserFile("user1")), "someone's profile");
    EXPECT_EQ(ReadTextFile(UserFile("3/bunny.dat")), "someone's picture");
    EXPECT_FALSE(FileExists("user:user3"));

    // Past the last id the count starts again at 1, still skipping what is
    // taken.
    settings.mLastUserId = TMySettings::kMaxUserId;
    settings.AddUser("Cy");
    EXPECT_EQ(settings.mUsers.back().id, 5);
}

TEST_F(PlayerRecoveryTest, ADamagedSettingsFileGivesBackThePlayersWithTheirNamesAndKeepsTheRestAside)
{
    {
        TMySettings settings;
        AddPlayers(settings, {"Ann", "Bob", "Cy"});
        settings.SelectUser(0); // Ann is the current player
        ASSERT_TRUE(settings.SaveSettings());
    }
    DrainSaves();
    const std::vector<uint8_t> ann = ReadFileBytes(UserFile("user1"));
    const std::vector<uint8_t> cy = ReadFileBytes(UserFile("user3"));
    FlipByte("user2", 6);       // Bob's profile no longer reads
    FlipByte("settings.dat", 1); // the check value of the list
    ASSERT_TRUE(fs::create_directories(UserFile("7"))); // a folder of no one's
    ASSERT_TRUE(WriteTextFile(UserFile("7/owl.dat"), "pictures"));

    TMySettings settings;
    EXPECT_FALSE(settings.LoadSettings());
    ASSERT_EQ(settings.GetUserCount(), 2);
    EXPECT_EQ(settings.mUsers[0].id, 1);
    EXPECT_EQ(settings.GetUserName(0), "Ann");
    EXPECT_EQ(settings.mUsers[1].id, 3);
    EXPECT_EQ(settings.GetUserName(1), "Cy");
    EXPECT_EQ(settings.GetCurrentUserName(), "Ann");
    EXPECT_EQ(settings.mLastUserId, 7);
    ASSERT_TRUE(settings.LoadUser());
    EXPECT_EQ(GetUserInfo()->mCounter, 10);

    // Bob's unreadable profile is kept aside, his pictures where they were,
    // and so is the folder of no one's.
    EXPECT_FALSE(FileExists("user:user2"));
    EXPECT_TRUE(FileExists("user:user2.damaged"));
    EXPECT_TRUE(IsFolder("2"));
    EXPECT_EQ(ReadTextFile(UserFile("7/owl.dat")), "pictures");
    const std::string log = Log();
    EXPECT_NE(log.find("settings: player 1 \"Ann\" listed again from the profile file\n"), std::string::npos) << log;
    EXPECT_NE(log.find("settings: player 2 not listed again: the profile can't be read; folder 2 is kept as it is\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("settings: folder 7 has no player profile; it is kept as it is\n"), std::string::npos) << log;

    // The list found is written at once, with a good check value.
    DrainSaves();
    TMySettings reread;
    ASSERT_TRUE(reread.LoadSettings());
    EXPECT_EQ(reread.GetUserCount(), 2);
    EXPECT_EQ(reread.GetCurrentUserIndex(), 0);

    // A new player gets an id of its own; the others' profiles stay theirs.
    settings.AddUser("Dee");
    DrainSaves();
    EXPECT_EQ(settings.mUsers.back().id, 8);
    EXPECT_EQ(ReadFileBytes(UserFile("user1")), ann);
    EXPECT_EQ(ReadFileBytes(UserFile("user3")), cy);
    EXPECT_EQ(ReadTextFile(UserFile("7/owl.dat")), "pictures");
}

TEST_F(PlayerRecoveryTest, WithoutASettingsFilePlayersGetTheDefaultNameAndSixAtMostAreListed)
{
    {
        TMySettings settings;
        AddPlayers(settings, {"A", "B", "C", "D", "E", "F", "G", "H"});
    }
    DrainSaves();
    ASSERT_TRUE(fs::remove(UserFile("settings.dat")));

    TMySettings settings;
    EXPECT_FALSE(settings.LoadSettings());
    ASSERT_EQ(settings.GetUserCount(), TMySettings::kMaxPlayers);
    for (int i = 0; i < settings.GetUserCount(); ++i) {
        EXPECT_EQ(settings.mUsers[static_cast<size_t>(i)].id, i + 1);
        EXPECT_EQ(settings.GetUserName(i), "Player " + std::to_string(i + 1));
    }
    EXPECT_EQ(settings.GetCurrentUserIndex(), 0);
    EXPECT_EQ(settings.mLastUserId, 8);
    EXPECT_NE(Log().find("settings: player 7 not listed again: 6 players at most; the files are kept\n"),
              std::string::npos);
    EXPECT_TRUE(FileExists("user:user7"));
    EXPECT_TRUE(FileExists("user:user8"));
    settings.AddUser("New");
    EXPECT_EQ(settings.mUsers.back().id, 9);
}

TEST_F(PlayerRecoveryTest, WithNoPlayerFilesNothingIsListedOrWritten)
{
    TMySettings settings;
    EXPECT_FALSE(settings.LoadSettings());
    EXPECT_EQ(settings.GetUserCount(), 0);
    EXPECT_EQ(settings.GetCurrentUserIndex(), -1);
    DrainSaves();
    EXPECT_FALSE(FileExists("user:settings.dat"));
    settings.AddUser("First");
    EXPECT_EQ(settings.mUsers.back().id, 1);
}

} // namespace
