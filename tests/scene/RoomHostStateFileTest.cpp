// The room host's state file, played with real SDL events: a room restored
// from it reports nothing (no command, shown object, queued command or tool
// part) and the tool a find gave keeps the parts it had; the file carries the
// check value of the game's save files, and one that is damaged, too large
// or of another room is kept aside as <file>.damaged while the room starts
// fresh.
#include "roomhost/RoomHost.h"
#include "roomhost/RoomHostDriver.h"

#include "scene/GameSpaceCommand.h"
#include "scene/ItemsList.h"
#include "scene/Object.h"
#include "scene/Room.h"
#include "scene/SceneItem.h"
#include "scene/Tool.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace host_state_file_test {

namespace fs = std::filesystem;

// One list of two items: the coin gives a part of the three-part key and
// reports a flag, the shell nothing; the finished list shows the medal and
// reports a flag. Art of the state sample room.
const char* const kListRoom =
    "<room name='listtool' folder='rooms/samples/state/'><Objects>"
    "<object id='back' name='back_state.png' x='0' y='0' onclick='0'/>"
    "<object id='coin' name='coin.png' x='860' y='640' exe='xo'/>"
    "<object id='shell' name='shell.png' x='1240' y='600' exe='xo'/>"
    "<object id='medal' name='medal.png' x='1230' y='170' v='0' onclick='0'/>"
    "</Objects><lists><list count='2' visible='medal' flags='listdone.0'>"
    "<item id='coin' objects='coin' tool='key' flags='coinfound.0'/>"
    "<item id='shell' objects='shell'/></list></lists>"
    "<globaltools><tools><tool id='key' parts='3' folder='samplekey' imgfly='/fly' soundtake='' sound=''/>"
    "</tools></globaltools></room>";

const char* const kListFile = "rooms/listtool.xml";

// Centres of the art, from its placement and its size (coin.png 44 x 44,
// shell.png 60 x 52, feather.png 40 x 90).
constexpr int kCoinX = 860 + 22, kCoinY = 640 + 22;
constexpr int kShellX = 1240 + 30, kShellY = 600 + 26;
constexpr int kFeatherX = 470 + 20, kFeatherY = 560 + 45;

// Long enough for a found item's fade and the list's reactions.
constexpr int kSettle = 30;

std::vector<char> BytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What a restore must not print.
bool IsReport(const std::string& line)
{
    for (const char* start : {"command ", "show ", "hide ", "unlock ", "lock ", "queued ", "tool ", "list ",
                              "found ", "pair ", "completed "})
        if (line.rfind(start, 0) == 0)
            return true;
    return false;
}

// A host showing a room, its log emptied.
struct ShownRoom
{
    explicit ShownRoom(const std::string& file)
    {
        shown = host.Open(false) && host.LoadRoom(file);
        drive.TakeLog(IsReport);
    }
    RoomHost host;
    RoomHostDriver drive{host};
    bool shown = false;
};

class HostStateFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(mFolder.Enter({"rooms/samples", "textures/tools", "textures/gui"}));
        ASSERT_TRUE(WriteTextFile(mFolder.Path() + "/assets/" + kListFile, kListRoom));
        mState = mFolder.Path() + "/room.state";
        Forget();
    }
    void TearDown() override
    {
        Forget();
        mFolder.Leave();
    }
    // What a program start forgets: the tools and the commands.
    static void Forget()
    {
        GlobalToolList().clear();
        UsedToolList().clear();
        GameSpaceCommandQueue().clear();
    }
    static TTool* Key(RoomHost& host) { return FindToolByName(host.Room()->mOwnTools, "key"); }
    // Finds the coin and the shell, saves with W.
    void PlayAndSave()
    {
        ShownRoom room(kListFile);
        ASSERT_TRUE(room.shown);
        room.host.SetStatePath(mState);
        RoomHostDriver& drive = room.drive;
        drive.Frames(2);
        drive.Click(kCoinX, kCoinY, kSettle);
        drive.Click(kShellX, kShellY, kSettle);
        const std::vector<std::string> played = drive.TakeLog(IsReport);
        for (const char* line : {"command coinfound 0", "list event key", "queued findtool 500", "tool part key 2/3",
                                 "show medal", "command listdone 0", "list done 0"}) {
            EXPECT_NE(std::find(played.begin(), played.end(), line), played.end()) << line;
        }
        drive.Key(SDLK_w);
        ASSERT_TRUE(drive.Logged("state saved " + mState));
        Forget();
    }

    HostWorkFolder mFolder;
    std::string mState;
};

TEST_F(HostStateFile, RestoreReportsNothingAndKeepsTheToolParts)
{
    ASSERT_NO_FATAL_FAILURE(PlayAndSave());
    for (int restart = 0; restart < 2; ++restart) {
        SCOPED_TRACE(restart == 0 ? "restored once" : "restored from the restored room's save");
        ShownRoom room(kListFile);
        ASSERT_TRUE(room.shown);
        RoomHost& host = room.host;
        ASSERT_TRUE(host.LoadStateFile(mState));
        room.drive.Frames(60);
        EXPECT_EQ(room.drive.TakeLog(IsReport), std::vector<std::string>{});
        TTool* key = Key(host);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->mCollected, 2);
        EXPECT_FALSE(key->mAssembled);
        EXPECT_EQ(host.HeldTool(), nullptr);
        EXPECT_TRUE(host.Room()->FindObjectById("medal")->IsVisible());
        EXPECT_FALSE(host.Room()->FindObjectById("coin")->IsVisible());
        EXPECT_EQ(host.Room()->GetCurrentList()->CountItems(), 0);
        ASSERT_TRUE(host.SaveStateFile(mState));
        Forget();
    }
}

TEST_F(HostStateFile, ShippedStateRoomRestoresSilently)
{
    const std::string file = "rooms/samples/state/state.xml";
    {
        ShownRoom played(file);
        ASSERT_TRUE(played.shown);
        RoomHostDriver& drive = played.drive;
        drive.Frames(2);
        drive.Click(kFeatherX, kFeatherY, kSettle);
        drive.Click(kCoinX, kCoinY, kSettle);
        drive.Click(kShellX, kShellY, kSettle);
        ASSERT_TRUE(drive.Logged("show medal"));
        ASSERT_TRUE(drive.Logged("list done 0"));
        ASSERT_TRUE(played.host.SaveStateFile(mState));
        Forget();
    }
    ShownRoom restored(file);
    ASSERT_TRUE(restored.shown);
    ASSERT_TRUE(restored.host.LoadStateFile(mState));
    restored.drive.Frames(60);
    EXPECT_EQ(restored.drive.TakeLog(IsReport), std::vector<std::string>{});
    EXPECT_TRUE(restored.host.Room()->FindObjectById("medal")->IsVisible());
}

TEST_F(HostStateFile, DamagedOversizedOrForeignFilesAreKeptAsideAndTheRoomStartsFresh)
{
    ASSERT_NO_FATAL_FAILURE(PlayAndSave());
    const std::vector<char> good = BytesOf(mState);
    ASSERT_GT(good.size(), 64u);
    auto flip = [&good](size_t at, int bit) {
        std::vector<char> bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
        return bytes;
    };
    auto intMax = [&good](size_t at) {
        std::vector<char> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(INT_MAX) >> (8 * i));
        return bytes;
    };
    // A valid file of another room.
    std::vector<char> foreign;
    {
        ShownRoom other("rooms/samples/state/state.xml");
        ASSERT_TRUE(other.shown);
        ASSERT_TRUE(other.host.SaveStateFile(mState));
        foreign = BytesOf(mState);
        Forget();
    }
    // The player's tools (the last block) counted below zero, behind a good
    // check value.
    auto toolCount = [&good](int32_t count) {
        std::vector<TBufferBin> blocks = StateFileBlocks(std::vector<uint8_t>(good.begin(), good.end()));
        EXPECT_GE(blocks.size(), 2u);
        if (blocks.empty())
            return std::vector<char>();
        TBufferBin tools;
        tools.WriteInt(count);
        blocks.back() = tools;
        const std::vector<uint8_t> bytes = StateFileOf(blocks);
        return std::vector<char>(bytes.begin(), bytes.end());
    };
    const size_t middle = good.size() / 2;
    const struct
    {
        const char* label;
        std::vector<char> bytes;
        bool oversized;
    } cases[] = {
        {"a bit of the check value", flip(0, 0), false},
        {"a bit of the room block's length", flip(4, 3), false},
        {"a bit in the middle", flip(middle, 5), false},
        {"a bit of the last byte", flip(good.size() - 1, 7), false},
        {"INT_MAX over the check value", intMax(0), false},
        {"INT_MAX over the room block's length", intMax(4), false},
        {"INT_MAX in the middle", intMax(middle), false},
        {"INT_MAX over the last word", intMax(good.size() - 4), false},
        {"cut to three bytes", std::vector<char>(good.begin(), good.begin() + 3), false},
        {"cut in half", std::vector<char>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(middle)), false},
        {"another room's file", foreign, false},
        {"the player's tools counted -1", toolCount(-1), false},
        {"the player's tools counted INT_MIN", toolCount(INT_MIN), false},
        {"larger than 16 MB", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(mState + ".damaged");
        if (c.oversized) {
            WriteBytes(mState, good);
            fs::resize_file(mState, (16u << 20) + 1);
        } else {
            WriteBytes(mState, c.bytes);
        }
        const uintmax_t size = fs::file_size(mState);
        {
            ShownRoom room(kListFile);
            ASSERT_TRUE(room.shown);
            RoomHost& host = room.host;
            EXPECT_FALSE(host.LoadStateFile(mState));
            // Kept aside whole, nothing left in its place.
            EXPECT_TRUE(fs::exists(mState + ".damaged"));
            if (fs::exists(mState + ".damaged")) {
                EXPECT_EQ(fs::file_size(mState + ".damaged"), size);
                if (!c.oversized) {
                    EXPECT_EQ(BytesOf(mState + ".damaged"), c.bytes);
                }
            }
            EXPECT_FALSE(fs::exists(mState));
            // The room as its file gives it.
            room.drive.Frames(10);
            EXPECT_EQ(room.drive.TakeLog(IsReport), std::vector<std::string>{});
            EXPECT_TRUE(host.Room()->FindObjectById("coin")->IsVisible());
            EXPECT_FALSE(host.Room()->FindObjectById("medal")->IsVisible());
            EXPECT_FALSE(host.Room()->GetCurrentList()->ActiveItem(0)->mReported);
            EXPECT_EQ(Key(host)->mCollected, 1);
            // The next save starts a new file, which the host takes.
            EXPECT_TRUE(host.SaveStateFile(mState));
            Forget();
        }
        ShownRoom again(kListFile);
        EXPECT_TRUE(again.host.LoadStateFile(mState));
        Forget();
    }

    // The good file restores.
    fs::remove(mState + ".damaged");
    WriteBytes(mState, good);
    ShownRoom room(kListFile);
    ASSERT_TRUE(room.shown);
    EXPECT_TRUE(room.host.LoadStateFile(mState));
    EXPECT_FALSE(fs::exists(mState + ".damaged"));
    EXPECT_TRUE(room.host.Room()->FindObjectById("medal")->IsVisible());
    EXPECT_EQ(Key(room.host)->mCollected, 2);
}

} // namespace host_state_file_test
