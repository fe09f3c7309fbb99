/*
 * Exercises TMySettings against a temporary user folder, checking the object's fields as well as
 * the bytes and files it leaves there. The fixture supplies a new folder and settings object,
 * while the profile, the stages and the sound manager are globals reset around a test. The first
 * tests add, select, rename and delete players; the next pin down the binary layout of
 * settings.dat and feed it back damaged. PlayerRecoveryTest extends the fixture with the log, to
 * follow how a lost or damaged list is rebuilt from profile files. A second settings object
 * loading the same folder commonly proves what was really saved.
 */
#include "GameTestSupport.h"
#include "engine/files/BufferBin.h"
#include "engine/app/EngineGlobals.h"
#include "engine/files/Files.h"
#include "engine/files/SaveWriter.h"
#include "engine/files/Log.h"
#include "engine/files/Platform.h"
#include "engine/text/Utf.h"
#include "game/Settings.h"
#include "game/UserInfo.h"
#include "sound/SoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// GoogleTest constructs a new fixture object for each TEST_F, so players and files made in one
// test are not seen by the next. Only the globals have to be cleared by hand.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The stage list and the profile outlive the fixture object, so leftovers of an earlier
        // test are cleared here. Without stages a saved profile has empty result lists.
        FreeStages();
        GetUserInfo()->SetDefaults();
    }
    void TearDown() override
    {
        FreeUserInfo();
        // A test that never touched the sound manager has none to destroy, hence the question
        // first.
        if (TSoundManager::HasInstance())
            TSoundManager::DestroyInstance();
    }

    // Gives the path on disk of what the engine names with the "user:" prefix, so a test can read
    // or damage a file without going through the engine's own names.
    std::string UserFile(const std::string& name) const { return home.UserFolder() + "/" + name; }
    bool IsFolder(const std::string& name) const
    {
        // stat fails for a missing name, so a missing entry and a plain file both give false.
        struct stat st{};
        return ::stat(UserFile(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    // Members are constructed in this order and destroyed in reverse, so the folder is there
    // before settings exists and outlasts it.
    TempDataHome home;
    TMySettings settings;
};

TEST_F(SettingsTest, StartingValues)
{
    EXPECT_TRUE(settings.IsFullscreen());
    EXPECT_FALSE(settings.IsWidescreen());
    EXPECT_TRUE(settings.IsCustomCursor());
    EXPECT_EQ(settings.GetUserCount(), 0);
    EXPECT_EQ(settings.GetCurrentUserIndex(), -1);
    EXPECT_EQ(settings.GetCurrentUserFolder(), "");
    EXPECT_EQ(settings.GetCurrentUserName(), "");
    // With no current player there is no profile to load or save, and both calls report that as
    // failure.
    EXPECT_FALSE(settings.LoadUser());
    EXPECT_FALSE(settings.SaveUser());
    // Without a file nothing changes.
    EXPECT_FALSE(settings.LoadSettings());
    EXPECT_EQ(settings.GetCurrentUserIndex(), -1);
}

TEST_F(SettingsTest, AddingPlayersHandsOutIdsAndWritesTheirFiles)
{
    settings.AddUser("Anna");
    EXPECT_EQ(settings.GetUserCount(), 1);
    EXPECT_EQ(settings.GetCurrentUserIndex(), 0);
    // The id is not the index: the first player is at index 0 with id 1. The id names the profile
    // file (user1) and the picture folder (1), so it has to stay the same when the list shifts.
    EXPECT_EQ(settings.mUsers[0].id, 1);
    EXPECT_EQ(settings.GetCurrentUserFolder(), "1");
    EXPECT_TRUE(FileExists("user:user1"));
    EXPECT_TRUE(FileExists("user:settings.dat"));
    EXPECT_TRUE(IsFolder("1"));
    EXPECT_EQ(settings.mValue, 3);

    // Deleting the only player and adding another gives id 2.
    settings.DeleteUser(0);
    EXPECT_EQ(settings.GetCurrentUserIndex(), -1);
    EXPECT_FALSE(FileExists("user:user1"));
    EXPECT_FALSE(IsFolder("1")); // the progress folder goes with the player
    settings.AddUser("Ben");
    // Ben is at index 0 again, but his id continues from the last one handed out and not from the
    // size of the list, so he can't inherit anything named after id 1.
    EXPECT_EQ(settings.mUsers[0].id, 2);
    EXPECT_TRUE(FileExists("user:user2"));
}

TEST_F(SettingsTest, SelectingLoadsThatPlayersProfile)
{
    settings.AddUser("Anna");
    GetUserInfo()->mMusicLevel = 0.1f;
    GetUserInfo()->mDifficulty = kDifficultyExpert;
    // The changes to Anna's profile are only in the shared profile object so far. Adding Ben makes
    // him current and puts defaults into that same object, so without this save the later
    // SelectUser(0) would have nothing of hers to bring back.
    ASSERT_TRUE(settings.SaveUser());
    settings.AddUser("Ben");
    EXPECT_EQ(GetUserInfo()->mDifficulty, kDifficultyNotChosen);
    EXPECT_FLOAT_EQ(GetUserInfo()->mMusicLevel, 0.4f);

    settings.SelectUser(0);
    EXPECT_EQ(settings.GetCurrentUserName(), "Anna");
    EXPECT_EQ(GetUserInfo()->mDifficulty, kDifficultyExpert);
    EXPECT_FLOAT_EQ(GetUserInfo()->mMusicLevel, 0.1f);
    // Selecting a player must also hand the profile's music level to the sound manager, otherwise
    // Ben's 0.4 would go on playing for Anna.
    EXPECT_FLOAT_EQ(TSoundManager::Instance()->MusicVolume(), 0.1f);

    // Out of range: nothing happens.
    settings.SelectUser(2);
    settings.SelectUser(-1);
    EXPECT_EQ(settings.GetCurrentUserIndex(), 0);

    // The selection is in the settings file.
    TMySettings reread;
    // Reading into a second object shows that SelectUser itself wrote the file, as the test never
    // calls SaveSettings.
    ASSERT_TRUE(reread.LoadSettings());
    EXPECT_EQ(reread.GetCurrentUserIndex(), 0);
    EXPECT_EQ(reread.mLastUserId, 2);
}

TEST_F(SettingsTest, DeletingMovesTheCurrentIndex)
{
    // The players get ids 1, 2 and 3, and the one added last is current, so the current index ends
    // at 2.
    for (const char* name : {"A", "B", "C"})
        settings.AddUser(name);
    ASSERT_EQ(settings.GetCurrentUserIndex(), 2);
    // Two more files that begin with the name of player 1's profile. Deleting the player has to
    // take them along with user1.
    WriteTextFile(UserFile("user1_main"), "x");
    WriteTextFile(UserFile("user1_bonus"), "x");

    // The entries above a deleted one move down by one, so the current index goes from 2 to 1 to
    // stay on C. Left at 2 it would point past the end of the two players that remain.
    settings.DeleteUser(0); // below the current one
    EXPECT_EQ(settings.GetCurrentUserIndex(), 1);
    EXPECT_EQ(settings.GetCurrentUserName(), "C");
    EXPECT_FALSE(FileExists("user:user1"));
    EXPECT_FALSE(FileExists("user:user1_main"));
    EXPECT_FALSE(FileExists("user:user1_bonus"));
    EXPECT_TRUE(FileExists("user:user2"));

    settings.DeleteUser(5);
    settings.DeleteUser(-1);
    EXPECT_EQ(settings.GetUserCount(), 2);

    // Deleting the current player selects nobody instead of a neighbour. B is left alone at index
    // 0 with id 2, and the index -1 is saved as well, as the reread below shows.
    settings.DeleteUser(1); // the current one
    EXPECT_EQ(settings.GetCurrentUserIndex(), -1);
    EXPECT_EQ(settings.GetUserName(0), "B");
    EXPECT_EQ(settings.GetUserName(1), "");
    EXPECT_EQ(settings.GetUserName(-1), "");

    TMySettings reread;
    ASSERT_TRUE(reread.LoadSettings());
    ASSERT_EQ(reread.GetUserCount(), 1);
    EXPECT_EQ(reread.mUsers[0].id, 2);
    EXPECT_EQ(reread.GetCurrentUserIndex(), -1);
}

TEST_F(SettingsTest, NamesHoldAnyLettersAndCompareWithoutCase)
{
    const std::string names[] = {"Zoë", "Ивана", "Ελένη", "美咲", "Ångström"};
    for (const std::string& name : names)
        settings.AddUser(name);
    // The player added last is current, so this replaces "Ångström" at index 4. That is why the
    // loop below compares only the first four names.
    settings.RenameCurrentUser("Łukasz ✓");

    TMySettings reread;
    ASSERT_TRUE(reread.LoadSettings());
    ASSERT_EQ(reread.GetUserCount(), 5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(reread.GetUserName(i), names[i]);
        EXPECT_FALSE(Utf8ToUtf16(reread.GetUserName(i)).empty());
    }
    EXPECT_EQ(reread.GetCurrentUserName(), "Łukasz ✓");
    EXPECT_EQ(Utf8ToUtf16(reread.GetCurrentUserName()), u"Łukasz ✓");

    struct Case
    {
        const char* name;
        bool exists;
    };
    // Only case is ignored, in Latin, Cyrillic and Greek alike. "zoË" finds "Zoë", but "Zoe"
    // without the diaeresis is another name, and Latin "ivana" does not match the Cyrillic one.
    // "美咲" has no case and simply matches itself.
    const Case cases[] = {
        {"zoË", true},   {"иВАНА", true}, {"ΕΛΈΝΗ", true},
        {"ελένη", true}, {"美咲", true},   {"łUKASZ ✓", true},
        {"Zoe", false},  {"", false},     {"ivana", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reread.UserNameExists(c.name), c.exists) << c.name;
}

TEST_F(SettingsTest, RenameNeedsACurrentPlayer)
{
    // With an empty list the call must do nothing; it may not add a player under the new name.
    settings.RenameCurrentUser("nobody");
    EXPECT_EQ(settings.GetUserCount(), 0);
    settings.AddUser("Anna");
    settings.RenameCurrentUser("Annie");
    EXPECT_EQ(settings.GetUserName(0), "Annie");
    EXPECT_TRUE(settings.UserNameExists("ANNIE"));
}

// The data part of settings.dat as FillSettings describes it, written by hand so that a change of
// the format shows up as a difference in bytes. It is 48 bytes long: 24 up to and including
// "userslist", 6 for the three list values, 8 for Anna and 10 for "Юля", whose three letters take
// six bytes. A string is preceded by its length in two bytes.
std::vector<uint8_t> ExpectedSettings()
{
    std::vector<uint8_t> b;
    PutInt(b, 1000);
    b.push_back(1); // flag 1
    b.push_back(0); // flag 2
    PutInt(b, 3);
    b.push_back(0); // fullscreen
    b.push_back(1); // widescreen
    b.push_back(0); // custom cursor
    PutString(b, "userslist");
    Put16(b, 1);  // current
    Put16(b, 7);  // last id
    Put16(b, 2);  // count
    Put16(b, 4);
    PutString(b, "Anna");
    Put16(b, 7);
    PutString(b, "Юля");
    return b;
}

// The values must agree with ExpectedSettings. Most differ from the starting values, so a field
// that is not read back shows. mFlag2 and mValue are left alone and appear in the file as 0 and 3.
void FillSettings(TMySettings& s)
{
    s.mFlag1 = 1;
    s.mFullscreen = false;
    s.mWidescreen = true;
    s.mCustomCursor = false;
    s.mUsers = {{4, "Anna"}, {7, "Юля"}};
    s.mCurrentUser = 1;
    s.mLastUserId = 7;
}

TEST_F(SettingsTest, SettingsFileLayoutAndRoundTrip)
{
    FillSettings(settings);
    ASSERT_TRUE(settings.SaveSettings());
    const std::vector<uint8_t> file = ReadFileBytes(UserFile("settings.dat"));
    ASSERT_GE(file.size(), 4u);
    // The first four bytes are the check value and the rest is the data it covers, so the two
    // parts are compared separately. The size is asserted first because begin() + 4 is invalid on
    // a shorter file.
    const std::vector<uint8_t> data(file.begin() + 4, file.end());
    EXPECT_EQ(data, ExpectedSettings());
    // The check value is stored with the lowest byte first. The cast on the top byte keeps the
    // shift by 24 out of the sign bit of int and makes the comparison unsigned.
    EXPECT_EQ(file[0] | (file[1] << 8) | (file[2] << 16) | (static_cast<uint32_t>(file[3]) << 24),
              Crc32(data.data(), data.size(), kSaveCrcSeed));

    TMySettings back;
    ASSERT_TRUE(back.LoadSettings());
    EXPECT_EQ(back.mFlag1, 1);
    EXPECT_EQ(back.mFlag2, 0);
    EXPECT_EQ(back.mValue, 3);
    EXPECT_FALSE(back.IsFullscreen());
    EXPECT_TRUE(back.IsWidescreen());
    EXPECT_FALSE(back.IsCustomCursor());
    EXPECT_EQ(back.GetCurrentUserIndex(), 1);
    EXPECT_EQ(back.mLastUserId, 7);
    EXPECT_EQ(back.GetCurrentUserFolder(), "7");
    TBufferBin again;
    // WriteTo produces the data without the check value, so writing what was loaded has to give
    // the expected bytes again.
    back.WriteTo(again);
    EXPECT_EQ(again.Data(), ExpectedSettings());
}

// A settings file made of these bytes with a valid check value.
void WriteSettingsData(const std::vector<uint8_t>& data)
{
    // Save puts the check value in front, so a test can pass data that is odd in content but
    // intact by its checksum. A failed ASSERT here leaves only this helper; the calling test runs
    // on.
    TBufferBin buffer;
    for (uint8_t byte : data)
        buffer.WriteByte(byte);
    ASSERT_TRUE(buffer.Save("user:settings.dat", true, kSaveCrcSeed));
}

TEST_F(SettingsTest, DamagedTruncatedAndOddFilesChangeNothing)
{
    FillSettings(settings);
    ASSERT_TRUE(settings.SaveSettings());
    const std::vector<uint8_t> good = ReadFileBytes(UserFile("settings.dat"));

    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
    };
    std::vector<uint8_t> flipped = good;
    // Byte 10 of the file is byte 6 of the data, the lowest byte of mValue, so 3 becomes 2. The
    // data still parses, and only the check value can tell that it is wrong.
    flipped[10] ^= 1;
    const Case cases[] = {
        {"flipped byte", flipped},
        {"cut in the list", std::vector<uint8_t>(good.begin(), good.end() - 3)},
        {"check value only", std::vector<uint8_t>(good.begin(), good.begin() + 4)},
        {"empty", {}},
    };
    int kept = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(UserFile("settings.dat"), c.file));
        TMySettings back;
        // The object starts with a player of its own and with fullscreen on, while the file holds
        // other players and fullscreen off. Any part taken over from a rejected file would
        // therefore show.
        back.mUsers = {{9, "keep"}};
        back.mCurrentUser = 0;
        EXPECT_FALSE(back.LoadSettings());
        ASSERT_EQ(back.GetUserCount(), 1);
        EXPECT_EQ(back.GetUserName(0), "keep");
        EXPECT_TRUE(back.IsFullscreen());
        // The damaged file is kept aside under a name of its own, so the
        // next save can't overwrite it.
        // (An empty file holds nothing to keep.)
        const std::string keptName = "settings.dat.damaged" + (kept == 0 ? std::string() : std::to_string(kept));
        if (!c.file.empty()) {
            EXPECT_EQ(ReadFileBytes(UserFile(keptName)), c.file);
            EXPECT_FALSE(FileExists("user:settings.dat"));
            ++kept;
        }
    }

    // A valid check value over data that ends inside the user list.
    std::vector<uint8_t> shortData = ExpectedSettings();
    // Cutting 4 of the 48 bytes leaves two of the six bytes of the last name. The checksum is made
    // for the shortened data, so the failure has to come from the reading itself, and Anna, who
    // reads completely, is not kept either.
    shortData.resize(shortData.size() - 4);
    WriteSettingsData(shortData);
    TMySettings back;
    EXPECT_FALSE(back.LoadSettings());
    EXPECT_EQ(back.GetUserCount(), 0);
}

TEST_F(SettingsTest, SixteenBitValuesReadSignExtended)
{
    std::vector<uint8_t> data = ExpectedSettings();
    // Offset of the current index in the data: 4 for the first number, 1 + 1 for the flags, 4 for
    // mValue, 3 for the display switches, then 2 bytes of length and the 9 letters of "userslist",
    // 24 in all. The last id follows at 26 and the count at 28.
    const size_t listHead = 4 + 1 + 1 + 4 + 3 + 2 + 9;
    // Current index 0xFFFF is none; a count of -1 reads no players.
    data[listHead] = 0xFF;
    data[listHead + 1] = 0xFF;
    data[listHead + 4] = 0xFF;
    data[listHead + 5] = 0xFF;
    WriteSettingsData(data);
    TMySettings back;
    ASSERT_TRUE(back.LoadSettings());
    EXPECT_EQ(back.GetCurrentUserIndex(), -1);
    EXPECT_EQ(back.GetUserCount(), 0);

    // A current index beyond the list selects nobody.
    data = ExpectedSettings();
    // The low byte comes first, so this alone makes the index 5 in a list of two. The file still
    // loads; only the selection is dropped, so that nothing indexes past the list.
    data[listHead] = 5;
    WriteSettingsData(data);
    ASSERT_TRUE(back.LoadSettings());
    EXPECT_EQ(back.GetCurrentUserIndex(), -1);
    EXPECT_EQ(back.GetCurrentUserFolder(), "");
    EXPECT_FALSE(back.LoadUser());
}

TEST_F(SettingsTest, ResettingTheCurrentPlayerSavesDefaults)
{
    settings.AddUser("Anna");
    GetUserInfo()->mDifficulty = kDifficultyCasual;
    GetUserInfo()->mCounter = 9;
    settings.SaveUser();
    // Reset has to bring this back to 3 too, although it belongs to the settings and not to the
    // profile.
    settings.mValue = 0;
    settings.ResetCurrentUser();
    EXPECT_EQ(settings.mValue, 3);
    EXPECT_EQ(GetUserInfo()->mCounter, 0);
    // Changes only the profile in memory. LoadUser then has to return 0, which proves that the
    // reset was written to the file and not just applied to the object.
    GetUserInfo()->mCounter = 4;
    ASSERT_TRUE(settings.LoadUser());
    EXPECT_EQ(GetUserInfo()->mCounter, 0);
    EXPECT_EQ(GetUserInfo()->mDifficulty, kDifficultyNotChosen);
}

// CreateSettings both returns the object and installs it as the global one, and FreeSettings
// clears that pointer again. The first check depends on earlier tests leaving no global settings
// behind.
TEST(SettingsGlobalTest, CreateAndFree)
{
    EXPECT_EQ(GetSettings(), nullptr);
    TSettings* made = CreateSettings("mysettings");
    EXPECT_NE(dynamic_cast<TMySettings*>(made), nullptr);
    EXPECT_EQ(GetSettings(), made);
    FreeSettings();
    EXPECT_EQ(GetSettings(), nullptr);
}

TEST(DisplayResolutionTest, RealResolutionFromTheDesktop)
{
    struct Case
    {
        int w, h;
        bool portrait, fullscreen;
        int realW, realH;
    };
    // A 1280x720 desktop gives 1024x600 in a window but is used whole in full screen, and
    // 1920x1080 is kept even in a window. In portrait 900x1600 keeps its width and gets the height
    // 1366, while 768x1024 becomes 600x800 in a window and 768x1366 in full screen.
    const Case cases[] = {
        {1280, 720, false, false, 1024, 600},  {1920, 1080, false, false, 1920, 1080},
        {1024, 900, false, false, 1024, 600},  {1280, 800, false, false, 1024, 600},
        {1280, 720, false, true, 1280, 720},   {768, 1024, true, false, 600, 800},
        {900, 1600, true, false, 900, 1366},   {768, 1024, true, true, 768, 1366},
    };
    for (const Case& c : cases) {
        const Resolution r = ComputeRealResolution(c.w, c.h, c.portrait, c.fullscreen);
        EXPECT_EQ(r.width, c.realW) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.realH) << c.w << "x" << c.h;
    }
}

} // namespace

namespace {

TEST_F(SettingsTest, OverlongNamesAreCutBetweenCharactersSoSavesKeepWorking)
{
    std::string longName;
    while (longName.size() < 70000)
        longName += "Ж"; // two bytes each
    longName = "a" + longName; // the cut would otherwise fall inside a letter
    // Saves store the length of a name in 16 bits, so at most 65535 bytes fit. The 70001 bytes
    // given here have to be shortened when the player is added, or the file could not be read
    // back.
    settings.AddUser(longName);
    const std::string kept = settings.GetCurrentUserName();
    EXPECT_LE(kept.size(), 65535u);
    // One byte for "a" plus whole two-byte letters is an odd number, so an even size would mean
    // that a letter was split.
    EXPECT_EQ(kept.size() % 2, 1u);
    EXPECT_EQ(longName.compare(0, kept.size(), kept), 0);
    EXPECT_EQ(Utf8ToUtf16(kept).find(u'\uFFFD'), std::u16string::npos);

    settings.AddUser("second");
    TMySettings reread;
    // A second player after the long name shows that the stored length matches the bytes written;
    // if it didn't, the reading would lose its place before reaching "second".
    ASSERT_TRUE(reread.LoadSettings());
    ASSERT_EQ(reread.GetUserCount(), 2);
    EXPECT_EQ(reread.GetUserName(0), kept);
    EXPECT_EQ(FitUserName("short"), "short");
}

TEST_F(SettingsTest, LoadingAProfileGivesEveryPictureAResult)
{
    ASSERT_TRUE(InstallFixture(home, "game/stages.xml", "stages.xml"));
    settings.AddUser("Anna");
    ASSERT_TRUE(settings.SaveUser()); // no stages yet: empty result lists
    LoadStages("user:stages.xml");
    // Drops the profile made before the stages were loaded, so LoadUser builds a new one and has
    // to fill in results for pictures that the saved file knows nothing about.
    FreeUserInfo();
    EXPECT_TRUE(settings.LoadUser());
    EXPECT_EQ(GetUserInfo()->GetModeProgress(kModeUsual).results.size(), 5u);
    EXPECT_EQ(GetUserInfo()->GetModeProgress(kModeMixed).results.size(), 1u);
    FreeStages();
}

TEST_F(SettingsTest, DisplayModeWithoutAWindow)
{
    EngineGlobals& g = Globals();
    // The globals are shared by the whole program, so they are copied here and put back at the
    // end. The checks between are EXPECTs, which do not leave the test, so the restore is reached
    // even when one fails.
    const EngineGlobals saved = g;
    g.mWidthBeforeStart = 1280;
    g.mHeightBeforeStart = 720;
    settings.SetDisplayMode(false, true);
    EXPECT_EQ(g.mRealResolutionWidth, 1024);
    EXPECT_EQ(g.mRealResolutionHeight, 600);
    EXPECT_EQ(g.offsetx, 0);
    // One scale on both axes: the layout keeps its aspect in the window.
    EXPECT_FLOAT_EQ(g.mScaleX, std::min(static_cast<float>(g.mWindowedResolutionWidth) / 1366.0f,
                                        static_cast<float>(g.mWindowedResolutionHeight) / 768.0f));
    EXPECT_FLOAT_EQ(g.mScaleY, g.mScaleX);
    EXPECT_FALSE(settings.IsFullscreen()); // there is no window to be full screen

    g.mWidthBeforeStart = 1920;
    g.mHeightBeforeStart = 1080;
    settings.SetDisplayMode(true, false);
    EXPECT_EQ(g.mRealResolutionWidth, 1920);
    EXPECT_EQ(g.mRealResolutionHeight, 1080);
    g = saved;
}

// Players whose settings file is lost or damaged: they are listed again from
// their own profile files, and no new player is ever given the profile file
// or the picture folder of another.
class PlayerRecoveryTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // The base set-up comes first; after it the log can write to this test's user folder,
        // where Log() reads it back.
        TLog::Instance()->UserFolderReady();
    }
    void FlipByte(const std::string& name, size_t at)
    {
        // Pending saves are finished first, so that the byte is changed in the newest file and a
        // late save doesn't undo the damage.
        DrainSaves();
        std::vector<uint8_t> bytes = ReadFileBytes(UserFile(name));
        ASSERT_GT(bytes.size(), at);
        bytes[at] ^= 0x10;
        ASSERT_TRUE(WriteFileBytes(UserFile(name), bytes));
    }
    // Each player's profile holds something of its own.
    void AddPlayers(TMySettings& players, const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            players.AddUser(name);
            // AddUser has just made this player current and mLastUserId is the id it handed out,
            // so player 1 gets the counter 10, player 2 gets 20 and so on. A profile that ends up
            // with the wrong player is recognised by it.
            GetUserInfo()->mCounter = players.mLastUserId * 10;
            ASSERT_TRUE(players.SaveUser());
        }
        DrainSaves();
    }
    std::string Log() const { return ReadTextFile(UserFile("log.txt")); }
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

    settings.AddUser("Ann");
    settings.AddUser("Bob");
    DrainSaves();
    ASSERT_EQ(settings.GetUserCount(), 2);
    // Id 1 is taken by the file user1, so Ann gets 2. For Bob 3 is taken by the folder 3, so he
    // gets 4. Neither "user2.damaged" nor "02" is the exact name of an id, so they don't hold back
    // 2.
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
    // Counting from 1 again, 1 is a stray profile, 2 is Ann, 3 is the stray folder and 4 is Bob,
    // which leaves 5.
    EXPECT_EQ(settings.mUsers.back().id, 5);
}

TEST_F(PlayerRecoveryTest, ADamagedSettingsFileGivesBackThePlayersWithTheirNamesAndKeepsTheRestAside)
{
    AddPlayers(settings, {"Ann", "Bob", "Cy"});
    settings.SelectUser(0); // Ann is the current player
    ASSERT_TRUE(settings.SaveSettings());
    DrainSaves();
    const std::vector<uint8_t> ann = ReadFileBytes(UserFile("user1"));
    const std::vector<uint8_t> cy = ReadFileBytes(UserFile("user3"));
    FlipByte("user2", 6);       // Bob's profile no longer reads
    // Byte 1 lies in the check value, so the list itself is undamaged. The names can still be
    // taken from it, although the file as a whole is rejected.
    FlipByte("settings.dat", 1); // the check value of the list
    ASSERT_TRUE(fs::create_directories(UserFile("7"))); // a folder of no one's
    ASSERT_TRUE(WriteTextFile(UserFile("7/owl.dat"), "pictures"));

    TMySettings found;
    // The result tells whether the settings file could be read, not whether players were found, so
    // it is false even though two of them come back.
    EXPECT_FALSE(found.LoadSettings());
    ASSERT_EQ(found.GetUserCount(), 2);
    EXPECT_EQ(found.mUsers[0].id, 1);
    EXPECT_EQ(found.GetUserName(0), "Ann");
    EXPECT_EQ(found.mUsers[1].id, 3);
    EXPECT_EQ(found.GetUserName(1), "Cy");
    EXPECT_EQ(found.GetCurrentUserName(), "Ann");
    // The highest id in use counts folders too. Folder 7 belongs to nobody, but the next player
    // must get 8, or the pictures in it would become theirs.
    EXPECT_EQ(found.mLastUserId, 7);
    ASSERT_TRUE(found.LoadUser());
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
    found.AddUser("Dee");
    DrainSaves();
    EXPECT_EQ(found.mUsers.back().id, 8);
    EXPECT_EQ(ReadFileBytes(UserFile("user1")), ann);
    EXPECT_EQ(ReadFileBytes(UserFile("user3")), cy);
    EXPECT_EQ(ReadTextFile(UserFile("7/owl.dat")), "pictures");
}

TEST_F(PlayerRecoveryTest, WithoutASettingsFilePlayersGetTheDefaultNameAndSixAtMostAreListed)
{
    AddPlayers(settings, {"A", "B", "C", "D", "E", "F", "G", "H"});
    ASSERT_TRUE(fs::remove(UserFile("settings.dat")));

    TMySettings found;
    EXPECT_FALSE(found.LoadSettings());
    ASSERT_EQ(found.GetUserCount(), TMySettings::kMaxPlayers);
    for (int i = 0; i < found.GetUserCount(); ++i) {
        EXPECT_EQ(found.mUsers[static_cast<size_t>(i)].id, i + 1);
        // The names were only in the list that is gone; a profile found on disk supplies no more
        // than the id, from which the default name is made.
        EXPECT_EQ(found.GetUserName(i), "Player " + std::to_string(i + 1));
    }
    EXPECT_EQ(found.GetCurrentUserIndex(), 0);
    // Players 7 and 8 are not listed, but their files remain, so the last id is 8 and the next
    // player gets 9.
    EXPECT_EQ(found.mLastUserId, 8);
    EXPECT_NE(Log().find("settings: player 7 not listed again: 6 players at most; the files are kept\n"),
              std::string::npos);
    EXPECT_TRUE(FileExists("user:user7"));
    EXPECT_TRUE(FileExists("user:user8"));
    found.AddUser("New");
    EXPECT_EQ(found.mUsers.back().id, 9);
}

TEST_F(PlayerRecoveryTest, WithNoPlayerFilesNothingIsListedOrWritten)
{
    TMySettings found;
    EXPECT_FALSE(found.LoadSettings());
    EXPECT_EQ(found.GetUserCount(), 0);
    EXPECT_EQ(found.GetCurrentUserIndex(), -1);
    DrainSaves();
    EXPECT_FALSE(FileExists("user:settings.dat"));
    found.AddUser("First");
    EXPECT_EQ(found.mUsers.back().id, 1);
}

// A list that reads with a good check value but has lost a player, or holds
// one twice: the list is taken as it reads, a player listed twice once, and
// each is told in the log; no file changes.
struct SealedListCase
{
    const char* name;
    std::vector<int> listedIds; // entries of the file, by id (names from the players)
    int current;                // index in the file's list
    std::vector<int> ids;       // the list as loaded
    int loadedCurrent;
    std::vector<std::string> logLines;
};

TEST_F(PlayerRecoveryTest, ASealedListThatLostOrRepeatsAPlayerIsToldInTheLog)
{
    // In "TwiceCurrentLater" the current entry is itself the repeat, so the selection moves to the
    // first entry of that player, from 2 to 0. In "TwiceBeforeCurrent" two repeats vanish ahead of
    // the current one, and its index goes from 3 to 1.
    const SealedListCase cases[] = {
        {"Unlisted", {1, 3}, 1, {1, 3}, 1,
         {"settings: player 2 (profile user2) is not in the list of players; its files are kept as they are"}},
        {"TwoUnlisted", {2}, 0, {2}, 0,
         {"settings: player 1 (profile user1) is not in the list of players; its files are kept as they are",
          "settings: player 3 (profile user3) is not in the list of players; its files are kept as they are"}},
        {"TwiceCurrentLater", {1, 2, 1}, 2, {1, 2}, 0,
         {"settings: player 1 \"Ann\" is listed twice; the later entry is dropped"}},
        {"TwiceBeforeCurrent", {2, 2, 2, 3}, 3, {2, 3}, 1,
         {"settings: player 2 \"Bob\" is listed twice; the later entry is dropped"}},
    };
    for (const SealedListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the folder is emptied and made again each time. The log
        // is made ready after that, before the first player is written.
        RemoveTree(home.UserFolder());
        TPlatform::Instance()->MakeUserFolders();
        TLog::Instance()->UserFolderReady();
        TMySettings players;
        AddPlayers(players, {"Ann", "Bob", "Cy"});
        std::vector<UserEntry> entries;
        // Ids were handed out from 1 in order, so player id is at index id - 1. The copied entries
        // keep their names, and the profiles of players left out stay on disk.
        for (int id : c.listedIds)
            entries.push_back(players.mUsers[static_cast<size_t>(id - 1)]);
        players.mUsers = entries;
        players.mCurrentUser = c.current;
        ASSERT_TRUE(players.SaveSettings());
        DrainSaves();
        const std::vector<uint8_t> file = ReadFileBytes(UserFile("settings.dat"));
        const std::vector<uint8_t> bob = ReadFileBytes(UserFile("user2"));

        TMySettings loaded;
        ASSERT_TRUE(loaded.LoadSettings());
        std::vector<int> ids;
        for (const UserEntry& user : loaded.mUsers)
            ids.push_back(user.id);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(loaded.GetCurrentUserIndex(), c.loadedCurrent);
        const std::string log = Log();
        for (const std::string& line : c.logLines)
            EXPECT_NE(log.find(line + "\n"), std::string::npos) << line << "\n" << log;
        // Nothing is written or moved aside.
        DrainSaves();
        EXPECT_EQ(ReadFileBytes(UserFile("settings.dat")), file);
        EXPECT_EQ(ReadFileBytes(UserFile("user2")), bob);
        for (const char* name : {"user1", "user2", "user3"})
            EXPECT_TRUE(FileExists(std::string("user:") + name)) << name;
        EXPECT_FALSE(FileExists("user:user2.damaged"));
    }
}

// Eight readable profiles and a damaged list: the players the list still
// names come back first, the room left goes to the others from the lowest
// id, and every player left out is named in the log.
struct CrowdedCase
{
    const char* name;
    std::vector<int> listedIds; // in the damaged file
    std::vector<int> ids;       // listed again
    std::vector<int> leftOut;
};

TEST_F(PlayerRecoveryTest, ADamagedListOfACrowdedFolderKeepsThePlayersItStillNames)
{
    // In "FourNamed" 3, 5, 7 and 8 take four of the six places and 1 and 2 fill the rest.
    // "SixNamed" leaves no room for others. "SevenNamed" has one too many, and 8 drops out. The
    // result is in order of id, whatever the order in the file.
    const CrowdedCase cases[] = {
        {"FourNamed", {3, 5, 7, 8}, {1, 2, 3, 5, 7, 8}, {4, 6}},
        {"SixNamed", {8, 7, 6, 5, 4, 3}, {3, 4, 5, 6, 7, 8}, {1, 2}},
        {"SevenNamed", {2, 3, 4, 5, 6, 7, 8}, {2, 3, 4, 5, 6, 7}, {1, 8}},
    };
    const std::vector<std::string> names = {"A", "B", "C", "D", "E", "F", "G", "H"};
    for (const CrowdedCase& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveTree(home.UserFolder());
        TPlatform::Instance()->MakeUserFolders();
        TLog::Instance()->UserFolderReady();
        TMySettings players;
        AddPlayers(players, names);
        std::vector<UserEntry> entries;
        for (int id : c.listedIds)
            entries.push_back(players.mUsers[static_cast<size_t>(id - 1)]);
        players.mUsers = entries;
        players.mCurrentUser = 0;
        ASSERT_TRUE(players.SaveSettings());
        DrainSaves();
        FlipByte("settings.dat", 1); // the check value

        TMySettings found;
        EXPECT_FALSE(found.LoadSettings());
        std::vector<int> ids;
        for (const UserEntry& user : found.mUsers)
            ids.push_back(user.id);
        EXPECT_EQ(ids, c.ids);
        for (size_t i = 0; i < found.mUsers.size(); ++i) {
            const int id = found.mUsers[i].id;
            const bool named = std::find(c.listedIds.begin(), c.listedIds.end(), id) != c.listedIds.end();
            // A player the damaged list still names gets that name back; one found only by profile
            // gets the default name. In "FourNamed" id 3 is "C" while id 1 is "Player 1".
            EXPECT_EQ(found.mUsers[i].name, named ? names[static_cast<size_t>(id - 1)] : "Player " + std::to_string(id));
        }
        // The damaged file's current player is current again.
        EXPECT_EQ(found.GetCurrentUserName(), names[static_cast<size_t>(c.listedIds[0] - 1)]);
        const std::string log = Log();
        for (int id : c.leftOut) {
            EXPECT_NE(log.find("settings: player " + std::to_string(id) +
                               " not listed again: 6 players at most; the files are kept\n"),
                      std::string::npos)
                << id << "\n" << log;
            EXPECT_TRUE(FileExists("user:user" + std::to_string(id)));
        }
    }
}

} // namespace
