// Runs the built game as its own process against the shipped assets, with
// one thing broken each time: no sound device, a missing or damaged settings
// file or player profile, a damaged XML file. The game must start, say what
// went wrong in its log, quit cleanly with 0 and leave a good settings file.
#include "game/RobustProgram.h"
#include "support/OggPages.h"
#include "support/VorbisEncode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kNoSoundLine = "Cannot open the sound device, playing without sound";

// Ways to damage a save file written with a check value.
enum class Damage { Missing, Empty, Garbage, Truncated, WrongCheck, FlippedData };

std::string Damaged(const std::string& good, Damage damage)
{
    std::string bytes = good;
    switch (damage) {
    case Damage::Missing:
    case Damage::Empty:
        return std::string();
    case Damage::Garbage:
        return std::string(kGarbage, 20) + std::string(200, '\x5a');
    case Damage::Truncated:
        return bytes.substr(0, bytes.size() / 2);
    case Damage::WrongCheck:
        bytes[0] = static_cast<char>(bytes[0] ^ 0x40);
        return bytes;
    case Damage::FlippedData:
        bytes[bytes.size() - 2] = static_cast<char>(bytes[bytes.size() - 2] ^ 0x01);
        return bytes;
    }
    return bytes;
}


TEST_F(RobustProgramTest, RunsWithoutASoundDevice)
{
    ASSERT_EQ(RunOnce("nosuchdriver"), 0) << Log() << Output();
    const std::string log = Log();
    EXPECT_EQ(CountLines(log, kNoSoundLine), 1) << log;
    // The sound manager, and with it the device, is made when the stages
    // register their sound lists: after the difficulty settings, before the
    // stages are done.
    const size_t settingsDone = log.find("\nload settings complete\n");
    const size_t noSound = log.find(std::string("\n") + kNoSoundLine + "\n");
    const size_t stagesDone = log.find("\nload stages complete\n");
    ASSERT_NE(settingsDone, std::string::npos) << log;
    ASSERT_NE(noSound, std::string::npos) << log;
    EXPECT_LT(settingsDone, noSound) << log;
    EXPECT_LT(noSound, stagesDone) << log;
    EXPECT_EQ(CountLines(log, "load sounds complete"), 1) << log;
    EXPECT_EQ(CountLines(log, "int complete"), 1) << log;
    ExpectGoodSettingsFile();
}

TEST_F(RobustProgramTest, NormalStartHasNothingToReport)
{
    SavePlayer();
    ASSERT_EQ(RunOnce(), 0) << Log() << Output();
    const std::string log = Log();
    EXPECT_EQ(CountLines(log, kNoSoundLine), 0) << log;
    EXPECT_FALSE(HasLineStarting(log, "File not found")) << log;
    EXPECT_FALSE(HasLineStarting(log, "settings file")) << log;
    EXPECT_FALSE(HasLineStarting(log, "profile ")) << log;
    ExpectGoodSettingsFile();
}

TEST_F(RobustProgramTest, KilledAtAnyMomentKeepsTheSettings)
{
    SavePlayer();
    std::mt19937 random(1214u);
    for (int kill = 0; kill < 12; ++kill) {
        ASSERT_TRUE(Launch());
        if (kill % 3 == 0) {
            // Somewhere in the start-up.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 400)(random)));
        } else {
            for (int i = 0; i < kStartWaitSteps && CountLines(Log(), "int complete") == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (kill % 3 == 2) {
                // Somewhere in the shutdown, while the settings are saved.
                ::kill(mPid, SIGTERM);
                std::this_thread::sleep_for(
                    std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random)));
            }
        }
        ::kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        mPid = -1;

        TBufferBin buffer;
        ASSERT_TRUE(buffer.Load("user:settings.dat", true, kSaveCrcSeed)) << "kill " << kill;
        // A save cut short leaves at most its own temporary file, which the
        // next save of that file takes over; nothing else piles up.
        for (const fs::directory_entry& entry : fs::directory_iterator(mHome.UserFolder())) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file()) {
                EXPECT_TRUE(name == "settings.dat" || name == "log.txt" || name == "user1" ||
                            name == "settings.dat.tmp" || name == "user1.tmp")
                    << name << " after kill " << kill;
            }
        }
    }

    ASSERT_EQ(RunOnce(), 0) << Log() << Output();
    EXPECT_FALSE(HasLineStarting(Log(), "settings file")) << Log();
    EXPECT_FALSE(HasLineStarting(Log(), "profile ")) << Log();
    ExpectGoodSettingsFile();
    ASSERT_EQ(GetSettings()->GetUserCount(), 1);
    EXPECT_EQ(GetSettings()->GetUserName(0), "ann");
}

struct SaveCase
{
    const char* name;
    Damage damage;
    // The name a player gets back when the settings file is damaged this
    // way: the one its list still holds, as it reads, else the default name
    // with the player's id.
    const char* recoveredName;
};

void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << c.name;
}

const SaveCase kSaveCases[] = {
    {"Missing", Damage::Missing, "Player 1"},
    {"Empty", Damage::Empty, "Player 1"},
    {"Garbage", Damage::Garbage, "Player 1"},
    {"Truncated", Damage::Truncated, "Player 1"},
    {"WrongCheck", Damage::WrongCheck, "ann"},
    {"FlippedData", Damage::FlippedData, "aon"}, // the flipped byte is in the name
};

class RobustSettingsTest : public RobustProgramTest, public ::testing::WithParamInterface<SaveCase>
{
protected:
    void DamageFile(const std::string& file)
    {
        const std::string path = mHome.UserFolder() + "/" + file;
        const std::string good = ReadTextFile(path);
        ASSERT_GT(good.size(), 8u);
        fs::remove(path);
        if (GetParam().damage != Damage::Missing)
            WriteTextFile(path, Damaged(good, GetParam().damage));
    }
};

TEST_P(RobustSettingsTest, DamagedSettingsFileListsThePlayersAgainFromTheirProfiles)
{
    SavePlayer();
    const std::string profile = ReadTextFile(mHome.UserFolder() + "/user1");
    DamageFile("settings.dat");

    ASSERT_EQ(RunOnce(), 0) << Log() << Output();
    const std::string log = Log();
    const char* expected = GetParam().damage == Damage::Missing
                               ? "settings file user:settings.dat not found, using defaults"
                               : "settings file user:settings.dat is damaged, using defaults";
    EXPECT_EQ(CountLines(log, expected), 1) << log;
    EXPECT_EQ(CountLines(log, "settings: player 1 \"" + std::string(GetParam().recoveredName) +
                                  "\" listed again from the profile file"),
              1)
        << log;
    EXPECT_EQ(CountLines(log, "int complete"), 1) << log;

    // Shutdown wrote a good file again, with the player found from her
    // profile, which is as it was.
    ExpectGoodSettingsFile();
    ASSERT_EQ(GetSettings()->GetUserCount(), 1);
    EXPECT_EQ(GetSettings()->GetCurrentUserIndex(), 0);
    EXPECT_EQ(GetSettings()->GetCurrentUserFolder(), "1");
    EXPECT_EQ(GetSettings()->GetUserName(0), GetParam().recoveredName);
    EXPECT_EQ(ReadTextFile(mHome.UserFolder() + "/user1"), profile);
}

TEST_P(RobustSettingsTest, DamagedProfileStartsWithDefaults)
{
    SavePlayer();
    DamageFile("user1");

    ASSERT_EQ(RunOnce(), 0) << Log() << Output();
    const std::string log = Log();
    const char* expected = GetParam().damage == Damage::Missing
                               ? "profile user:user1 not found, using defaults"
                               : "profile user:user1 is damaged, using defaults";
    EXPECT_EQ(CountLines(log, expected), 1) << log;
    EXPECT_EQ(CountLines(log, "int complete"), 1) << log;

    // The player list is not lost with her profile.
    ExpectGoodSettingsFile();
    ASSERT_EQ(GetSettings()->GetUserCount(), 1);
    EXPECT_EQ(GetSettings()->GetCurrentUserIndex(), 0);
    EXPECT_EQ(GetSettings()->GetUserName(0), "ann");
}

INSTANTIATE_TEST_SUITE_P(Cases, RobustSettingsTest, ::testing::ValuesIn(kSaveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// Every XML file the start-up reads, replaced by garbage or removed in turn.
class RobustXmlTest : public RobustProgramTest,
                      public ::testing::WithParamInterface<std::tuple<const char*, bool>>
{
};

TEST_P(RobustXmlTest, DamagedXmlFileIsReportedAndTheGameStillRuns)
{
    const std::string name = std::get<0>(GetParam());
    const bool missing = std::get<1>(GetParam());
    SavePlayer();
    ReplaceAsset(name, kGarbage);
    if (missing)
        fs::remove(mRun + "/assets/" + name);

    ASSERT_EQ(RunOnce(), 0) << Log() << Output();
    const std::string log = Log();
    EXPECT_TRUE(HasLineStarting(log, "File not found " + name + " error=")) << log;
    EXPECT_EQ(CountLines(log, "int complete"), 1) << log;
    // The player's saves are found and kept in their usual place.
    ExpectGoodSettingsFile();
    ASSERT_EQ(GetSettings()->GetUserCount(), 1);
    EXPECT_EQ(GetSettings()->GetUserName(0), "ann");
}

INSTANTIATE_TEST_SUITE_P(StartUpFiles, RobustXmlTest,
                         ::testing::Combine(::testing::Values("termins.xml", "resources.xml", "ui/interface.xml",
                                                              "settings.xml", "stages.xml", "fonts.xml", "sounds.xml",
                                                              "cursors.xml", "rewards.xml", "tilesets/tilesets.xml"),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, bool>>& info) {
                             std::string name = std::get<0>(info.param);
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             }
                             return name + (std::get<1>(info.param) ? "_Missing" : "_Garbage");
                         });

// Other data the start-up reads: binary files, font descriptors, images.
struct AssetCase
{
    const char* name;
    const char* file;
    const char* logged; // text the log must hold, or null when a failure is silent
};

void PrintTo(const AssetCase& c, std::ostream* os)
{
    *os << c.name;
}

class RobustAssetTest : public RobustProgramTest, public ::testing::WithParamInterface<AssetCase>
{
};

TEST_P(RobustAssetTest, DamagedDataFileDoesNotStopTheGame)
{
    const AssetCase& c = GetParam();
    SavePlayer();
    ReplaceAsset(c.file, std::string(kGarbage, 20) + std::string(500, '\x3c'));

    ASSERT_EQ(RunOnce(), 0) << Log() << Output();
    const std::string log = Log();
    EXPECT_EQ(CountLines(log, "int complete"), 1) << log;
    EXPECT_TRUE(FirstScreenShown(log)) << log;
    if (c.logged) {
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
    ExpectGoodSettingsFile();
    EXPECT_EQ(GetSettings()->GetUserCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RobustAssetTest,
    ::testing::Values(AssetCase{"Trajectories", "trajectories.dat", nullptr},
                      AssetCase{"FontDescriptor", "fonts/default.fnt", "descriptor fonts/default.fnt not loaded"},
                      AssetCase{"FontPage", "fonts/default.png", nullptr},
                      AssetCase{"CursorImage", "cursors/arrow.png", nullptr},
                      AssetCase{"Sound", "sounds/btnmousedown.ogg", nullptr},
                      AssetCase{"TilesetFile", "tilesets/classic.xml", nullptr}),
    [](const ::testing::TestParamInfo<AssetCase>& info) { return std::string(info.param.name); });

// The menu's name sound and music with a codebook of their setup header
// damaged (one byte, the page's check value mended), which libvorbis can't
// make at the first read; at the next it makes the decoder with that book
// and the later ones empty. The name sound's empty books hold a residue's
// partition book, by whose dimensions libvorbis divides: it is refused when
// the sounds load, with a line, and the game starts without it. The music's
// hold none: it loads (and plays after one failed read; the sound tests
// play it).
TEST_F(RobustProgramTest, SoundsThatWouldMakeTheDecoderFaultAreRefused)
{
    SavePlayer();
    const struct
    {
        const char* name;
        size_t at;
        uint8_t from, to;
    } damages[] = {{"sounds/gamename.ogg", 809, 0xF7, 0x39}, {"music/mainmenu.ogg", 3205, 0xA1, 0xB7}};
    for (const auto& damage : damages) {
        std::vector<uint8_t> data = ReadFileBytes(std::string(RZ_SOURCE_DIR) + "/assets/" + damage.name);
        ASSERT_EQ(data.at(damage.at), damage.from);
        data[damage.at] = damage.to;
        MendOggChecksums(data);
        ReplaceAsset(damage.name, std::string(data.begin(), data.end()));
    }

    ASSERT_EQ(RunOnce(), 0) << Log() << Output();
    const std::string log = Log();
    EXPECT_EQ(CountLines(log, "ERROR: \"assets/sounds/gamename.ogg\" is not a valid Ogg Vorbis file: a residue "
                              "whose partition codebook can't be made."),
              1)
        << log;
    EXPECT_EQ(log.find("\"assets/music/mainmenu.ogg\" is not"), std::string::npos) << log;
    EXPECT_EQ(CountLines(log, "int complete"), 1) << log;
    EXPECT_TRUE(FirstScreenShown(log)) << log;
}

// The menu music with the setup header the decoder divides by zero on,
// its pages numbered from 1 instead of 0: refused when the music loads, as
// numbered from 0, and the game starts without it (instead of dying of
// SIGFPE when the music starts).
TEST_F(RobustProgramTest, AMenuMusicThatWouldMakeTheDecoderFaultIsRefusedWhateverItsPageNumbers)
{
    SavePlayer();
    std::vector<uint8_t> data = ReadFileBytes(std::string(RZ_SOURCE_DIR) + "/assets/music/mainmenu.ogg");
    ASSERT_EQ(data.at(809), 0xF7);
    data[809] = 0x39;
    MendOggChecksums(data);
    data = WithOggPageNumbersOffset(data, 1);
    ReplaceAsset("music/mainmenu.ogg", std::string(data.begin(), data.end()));

    ASSERT_EQ(RunOnce(), 0) << Log() << Output();
    const std::string log = Log();
    EXPECT_EQ(CountLines(log, "ERROR: \"assets/music/mainmenu.ogg\" is not a valid Ogg Vorbis file: a residue "
                              "whose partition codebook can't be made."),
              1)
        << log;
    EXPECT_TRUE(FirstScreenShown(log)) << log;
}

// The menu's name sound of 3 channels and its music of 6 load (and the
// music plays) without a line; a button's sound of 9 channels, more than
// Vorbis places, is refused with a line that says so, and the game starts.
TEST_F(RobustProgramTest, SoundsOf3To8ChannelsLoadAndMoreAreRefusedWithTheirLine)
{
    SavePlayer();
    const struct
    {
        const char* name;
        int channels;
    } sounds[] = {{"sounds/gamename.ogg", 3}, {"music/mainmenu.ogg", 6}, {"sounds/btnmousedown.ogg", 9}};
    for (const auto& sound : sounds) {
        const std::vector<uint8_t> data =
            EncodeVorbisTone(44100, 44100, std::vector<float>(static_cast<size_t>(sound.channels), 0.2f));
        ReplaceAsset(sound.name, std::string(data.begin(), data.end()));
    }

    ASSERT_EQ(RunOnce(), 0) << Log() << Output();
    const std::string log = Log();
    EXPECT_EQ(log.find("Ogg Vorbis"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error streaming audio"), std::string::npos) << log;
    EXPECT_EQ(CountLines(log, "ERROR: \"assets/sounds/btnmousedown.ogg\" has 9 channels; the game plays 1 to 8."), 1)
        << log;
    EXPECT_EQ(log.find("gamename.ogg"), std::string::npos) << log;
    EXPECT_EQ(log.find("mainmenu.ogg"), std::string::npos) << log;
    EXPECT_TRUE(FirstScreenShown(log)) << log;
}

// Hostile rooms as the main menu's own room: each would crash the game,
// freeze it or swallow its memory. The game shows its main menu, says in its
// log what it refused or held, and quits cleanly when asked.
// A room of the main menu's images with these objects, room attributes and
// further elements.
std::string MenuRoom(const std::string& objects, const std::string& attributes = std::string(),
                     const std::string& extra = std::string())
{
    return "<room name=\"mainmenu\" folder=\"rooms/mainmenu/\" " + attributes + "><Objects>" + objects +
           "</Objects>" + extra + "</room>";
}

struct HostileRoomCase
{
    const char* name;
    // Made when the case runs: some rooms are megabytes long, and every
    // start of the test program lists the cases.
    std::function<std::string()> room;
    std::vector<std::string> logged; // lines (or their beginnings) the log must hold
};

void PrintTo(const HostileRoomCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<HostileRoomCase> HostileRoomCases()
{
    const std::string kShown = "Show Room mainmenu";
    return {
        {"NestingOf7F", [] { return "<room>" + RepeatText("<\x7f>", 40000); },
         {"File not found mainmenu.xml error=Elements nested deeper than 128 line = 0"}},
        {"HugeClipRectangles",
         [] {
             return MenuRoom("<object id=\"sun\" name=\"sun.png\" x=\"100\" y=\"100\" "
                             "cliprect=\"2147483647.2147483647.2147483647.2147483647\"/>",
                             "cliprect=\"1500000000.1500000000.1500000000.1500000000\"");
         },
         {"object \"sun\": cliprect held within 1048576 pixels of the origin", kShown}},
        {"FloodOfDelayedFlags",
         [] { return MenuRoom("<object id=\"a\"/>", "flagsshow=\"" + NumberedText("flag", 100000, ".1,") + "\""); },
         {"list \"flag0.1,flag1.1,", kShown}},
        {"SharedEffector",
         [] {
             std::string effector = "<effector name=\"busy\" loop=\"-1\">";
             for (const char* channel : {"x", "y", "a", "o", "s", "sx", "sy"})
                 effector +=
                     NumberedText(std::string("<key id=\"") + channel + "\" time=\"", 256, "\" value=\"1\"/>");
             effector += "</effector>";
             return MenuRoom(NumberedText("<object id=\"o", 5000, "\" name=\"sun.png\" effector=\"busy\"/>"),
                             std::string(), effector);
         },
         {"mainmenu.xml: effector \"busy\" (1792 keys) is named by 5000 objects; only the first 585 move", kShown}},
        {"UvCoordinatesBeyondFloatSteps",
         [] {
             return MenuRoom("<object id=\"uv\" type=\"uv_obj\" name=\"haze.png\" u1=\"100000000\" "
                             "u2=\"100000010\" v1=\"-16777216\" v2=\"-16777206\"/>");
         },
         {kShown}},
        {"AbsurdNumbers",
         [] {
             return MenuRoom(
                 "<object id=\"o\" name=\"sun.png\" testalpha=\"2147483648\" scale=\"1e308\" angle=\"inf\"/>"
                 "<object id=\"p\" name=\"sun.png\" alpha=\"1e308\" x=\"nan\" w=\"-inf\"/>"
                 "<object id=\"t\" type=\"trajectorymovercadr2\" filename=\"rooms/mainmenu/bird.png\" trtype=\"1\" "
                 "points=\"0,0;100,0\" movetime=\"nan\"/>"
                 "<object id=\"s\" type=\"slide_rotator\" num_of_images=\"70000\" cur_image=\"60000\" "
                 "vis_rect=\"0.0.10.60000\"><img filename=\"sun.png\"/></object>"
                 "<object id=\"beam\" type=\"weight_system\" x=\"600\" y=\"300\" maxangle=\"1e308\">"
                 "<object id=\"left\" type=\"weight_part\" w=\"60\" h=\"20\"><object id=\"w\" name=\"sun.png\" "
                 "tag=\"inf\"/></object><object id=\"right\" type=\"weight_part\" w=\"60\" h=\"20\"/></object>");
         },
         {"slide rotator \"s\": \"vis_rect\" and \"num_of_images\" held", kShown}},
    };
}

class RobustRoomTest : public RobustProgramTest, public ::testing::WithParamInterface<HostileRoomCase>
{
};

TEST_P(RobustRoomTest, HostileMainMenuRoomIsSurvived)
{
    const HostileRoomCase& c = GetParam();
    // Straight to the main menu.
    RemoveAsset("branding/splash1.png");
    ReplaceAsset("mainmenu.xml", c.room());
    const auto holdsAll = [&c](const std::string& log) {
        if (CountLines(log, "run mainmenu window") == 0)
            return false;
        for (const std::string& line : c.logged) {
            if (!HasLineStarting(log, line))
                return false;
        }
        return true;
    };
    int status = 0;
    bool ended = false;
    LaunchUntil(holdsAll, ended, status);
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(ended) << "the game ended by itself\n" << Log() << Output();
    ASSERT_TRUE(holdsAll(Log())) << Log() << Output();
    // A few frames of the menu over the room, then the request to quit,
    // answered within the same generous bound.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(mPid, SIGTERM);
    for (int i = 0; i < kStartWaitSteps && !ended; ++i) {
        ended = waitpid(mPid, &status, WNOHANG) == mPid;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(ended) << "no quit after SIGTERM\n" << Log();
    mPid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Log() << Output();
    EXPECT_EQ(CountLines(Log(), "int complete"), 1);
}

INSTANTIATE_TEST_SUITE_P(Rooms, RobustRoomTest, ::testing::ValuesIn(HostileRoomCases()),
                         [](const ::testing::TestParamInfo<HostileRoomCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
