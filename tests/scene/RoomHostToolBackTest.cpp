// The room host gives the player back a tool they have and don't hold (T),
// as the game's inventory would: one dropped with the right button, one held
// when the state was saved. Played with real SDL events in the sample room
// of pockets, tools and lists: the assembled key is saved in hand, the room
// is restored in a fresh host, and with the key given back it is finished.
#include "roomhost/RoomHost.h"
#include "roomhost/RoomHostDriver.h"

#include "engine/files/BufferBin.h"
#include "scene/GameSpaceCommand.h"
#include "scene/ItemsList.h"
#include "scene/Object.h"
#include "scene/Room.h"
#include "scene/Tool.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tool_back_test {

// Long enough for any zoom to end.
constexpr int kSettle = 40;

// The chest and its opened picture (chest.png, 200 x 160 at 980, 420).
constexpr int kChestX = 1080, kChestY = 500;

class RoomHostToolBack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(mFolder.Enter({"rooms/samples", "textures/tools", "textures/gui"}));
        mState = mFolder.Path() + "/state.dat";
        Forget();
    }
    void TearDown() override
    {
        Forget();
        mFolder.Leave();
    }
    // What a program start forgets.
    static void Forget()
    {
        GlobalToolList().clear();
        UsedToolList().clear();
        GameSpaceCommandQueue().clear();
    }
    static std::vector<std::string> Log(RoomHostDriver& drive)
    {
        return drive.TakeLog([](const std::string&) { return true; });
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    HostWorkFolder mFolder;
    std::string mState;
    const std::string mRoomFile = "rooms/samples/state/state.xml";
};

TEST_F(RoomHostToolBack, KeySavedInHandIsGivenBackAndFinishesTheRoom)
{
    {
        RoomHost host;
        ASSERT_TRUE(host.Open(false));
        ASSERT_TRUE(host.LoadRoom(mRoomFile));
        host.SetEcho(false);
        host.SetStatePath(mState);
        RoomHostDriver drive(host);
        drive.Frames(2);
        // Nothing given yet: nothing to give back.
        drive.Key(SDLK_t);
        EXPECT_TRUE(Has(Log(drive), "no tool to give back"));
        EXPECT_EQ(host.HeldTool(), nullptr);
        // Both parts in the close-ups: the key is assembled and held.
        drive.Click(220, 420, kSettle);
        drive.Click(515, 350, kSettle);
        drive.Click(825, 364, kSettle);
        drive.Click(670, 355, kSettle);
        ASSERT_TRUE(drive.Logged("tool assembled key"));
        ASSERT_NE(host.HeldTool(), nullptr);
        // Dropped with the right button, given back with T.
        drive.RightClick(670, 355);
        EXPECT_EQ(host.HeldTool(), nullptr);
        Log(drive);
        drive.Key(SDLK_t);
        EXPECT_TRUE(Has(Log(drive), "tool back key"));
        ASSERT_NE(host.HeldTool(), nullptr);
        EXPECT_EQ(host.HeldTool()->GetName(), "key");
        // Saved with the key in hand.
        drive.Key(SDLK_w);
        ASSERT_TRUE(drive.Logged("state saved " + mState));
        Forget();
    }
    RoomHost host;
    ASSERT_TRUE(host.Open(false));
    ASSERT_TRUE(host.LoadRoom(mRoomFile));
    host.SetEcho(false);
    ASSERT_TRUE(host.LoadStateFile(mState));
    RoomHostDriver drive(host);
    drive.Frames(2);
    EXPECT_EQ(host.HeldTool(), nullptr);
    TRoom* room = host.Room();
    // Both close-ups closed; the chest takes no press without the key.
    drive.Click(1100, 720, kSettle);
    drive.Click(1100, 720, kSettle);
    ASSERT_EQ(room->mOpenPocket, nullptr);
    const std::vector<uint32_t> closed = host.Capture();
    drive.Click(kChestX, kChestY, kSettle);
    EXPECT_FALSE(drive.Logged("tool applied key on chest"));
    Log(drive);

    drive.Key(SDLK_t);
    EXPECT_TRUE(Has(Log(drive), "tool back key"));
    ASSERT_NE(host.HeldTool(), nullptr);
    drive.Click(kChestX, kChestY, kSettle);
    EXPECT_TRUE(drive.Logged("tool applied key on chest"));
    EXPECT_TRUE(drive.Logged("show chest_open"));
    EXPECT_EQ(host.HeldTool(), nullptr);
    drive.Move(700, 300);
    const std::vector<uint32_t> open = host.Capture();
    EXPECT_NE(RoomHostDriver::PixelOf(closed, kChestX, kChestY), RoomHostDriver::PixelOf(open, kChestX, kChestY))
        << "the chest is drawn open";
    // Used up: nothing more to give back.
    Log(drive);
    drive.Key(SDLK_t);
    EXPECT_TRUE(Has(Log(drive), "no tool to give back"));
    EXPECT_EQ(host.HeldTool(), nullptr);

    // The list's three items finish the room.
    drive.Click(490, 605, kSettle);
    drive.Click(882, 662, kSettle);
    drive.Click(1270, 626, kSettle);
    EXPECT_TRUE(drive.Logged("show medal"));
    ASSERT_NE(room->GetCurrentList(), nullptr);
    EXPECT_TRUE(room->GetCurrentList()->IsComplete());
}

// The player's tools, as the state file's last block holds them.
TBufferBin PlayerTools(const std::vector<std::string>& names)
{
    TBufferBin block;
    block.WriteInt(static_cast<int32_t>(names.size()));
    for (const std::string& name : names)
        block.WriteString(name);
    return block;
}

bool SameBytes(const TBufferBin& a, const TBufferBin& b)
{
    return a.Data() == b.Data();
}

// The player's tools are the state file's last block: a file whose block
// names more tools than the host takes, behind a good check value, is kept
// aside and the room starts fresh.
TEST_F(RoomHostToolBack, StateFileNamingTooManyToolsIsKeptAside)
{
    {
        RoomHost host;
        ASSERT_TRUE(host.Open(false));
        ASSERT_TRUE(host.LoadRoom(mRoomFile));
        host.SetEcho(false);
        RoomHostDriver drive(host);
        drive.Frames(2);
        drive.Click(220, 420, kSettle);
        drive.Click(515, 350, kSettle);
        drive.Click(825, 364, kSettle);
        drive.Click(670, 355, kSettle);
        ASSERT_NE(host.HeldTool(), nullptr);
        ASSERT_TRUE(host.SaveStateFile(mState));
        Forget();
    }
    std::vector<TBufferBin> blocks = StateFileBlocks(ReadFileBytes(mState));
    ASSERT_GE(blocks.size(), 2u);
    ASSERT_TRUE(SameBytes(blocks.back(), PlayerTools({"key"}))) << "the file ends with the player's tools";
    blocks.back() = PlayerTools(std::vector<std::string>(257, "key"));
    ASSERT_TRUE(WriteFileBytes(mState, StateFileOf(blocks)));
    RoomHost host;
    ASSERT_TRUE(host.Open(false));
    ASSERT_TRUE(host.LoadRoom(mRoomFile));
    host.SetEcho(false);
    EXPECT_FALSE(host.LoadStateFile(mState));
    EXPECT_TRUE(std::filesystem::exists(mState + ".damaged"));
    RoomHostDriver drive(host);
    drive.Frames(2);
    EXPECT_TRUE(host.Room()->FindObjectById("keybit")->visible) << "the room as its file gives it";
    Log(drive);
    drive.Key(SDLK_t);
    EXPECT_TRUE(Has(Log(drive), "no tool to give back"));
}

// A room of its own: the lamp gives the lamp tool, which the room declares
// (so it is always complete); the coin gives nothing. Art of the state room.
const char* const kLampRoom =
    "<room name='lamproom' folder='rooms/samples/state/'><Objects>"
    "<object id='back' name='back_state.png' x='0' y='0' onclick='0'/>"
    "<object id='lamp' name='coin.png' x='860' y='640' exe='tool' tools='lamp' hideaftertaketool='0'/>"
    "</Objects><tools><tool id='lamp' soundtake='' sound=''/></tools></room>";

// The centre of the lamp's art (coin.png, 44 x 44).
constexpr int kLampX = 860 + 22, kLampY = 640 + 22;

// The player's tools a state file names are given back only when they are
// complete tools the room gave. A file naming another tool, behind a good
// check value, is kept aside as damaged, and the room starts fresh with
// nothing to give back.
TEST_F(RoomHostToolBack, StateFileNamingAToolTheRoomDidNotGiveIsKeptAside)
{
    ASSERT_TRUE(WriteTextFile(mFolder.Path() + "/assets/rooms/lamp.xml", kLampRoom));
    struct Press
    {
        int x, y;
    };
    const std::vector<Press> keyAssembled = {{220, 420}, {515, 350}, {825, 364}, {670, 355}};
    const struct
    {
        const char* label;
        std::string room;
        std::vector<Press> play;
        std::vector<std::string> named;
        // The tool T gives back after the restore; empty: the file is kept
        // aside.
        std::string givenBack;
    } cases[] = {
        {"the key, neither given nor assembled", mRoomFile, {}, {"key"}, ""},
        {"the key with two of its three parts", mRoomFile, {{220, 420}, {515, 350}}, {"key"}, ""},
        {"a name no room has", mRoomFile, keyAssembled, {"key", "nonesuch"}, ""},
        {"an empty name", mRoomFile, keyAssembled, {"key", ""}, ""},
        {"a tool the room declares and never gave", "rooms/lamp.xml", {}, {"lamp"}, ""},
        {"the assembled key the room gave", mRoomFile, keyAssembled, {"key"}, "key"},
        {"the lamp the room gave", "rooms/lamp.xml", {{kLampX, kLampY}}, {"lamp"}, "lamp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(mState + ".damaged");
        {
            RoomHost host;
            ASSERT_TRUE(host.Open(false));
            ASSERT_TRUE(host.LoadRoom(c.room));
            host.SetEcho(false);
            RoomHostDriver drive(host);
            drive.Frames(2);
            for (const Press& press : c.play)
                drive.Click(press.x, press.y, kSettle);
            ASSERT_TRUE(host.SaveStateFile(mState));
            Forget();
        }
        std::vector<TBufferBin> blocks = StateFileBlocks(ReadFileBytes(mState));
        ASSERT_GE(blocks.size(), 2u);
        blocks.back() = PlayerTools(c.named);
        ASSERT_TRUE(WriteFileBytes(mState, StateFileOf(blocks)));

        RoomHost host;
        ASSERT_TRUE(host.Open(false));
        ASSERT_TRUE(host.LoadRoom(c.room));
        host.SetEcho(false);
        const bool kept = c.givenBack.empty();
        EXPECT_EQ(host.LoadStateFile(mState), !kept);
        EXPECT_EQ(std::filesystem::exists(mState + ".damaged"), kept);
        RoomHostDriver drive(host);
        drive.Frames(2);
        Log(drive);
        drive.Key(SDLK_t);
        const std::vector<std::string> lines = Log(drive);
        if (kept) {
            EXPECT_TRUE(Has(lines, "no tool to give back"));
            EXPECT_EQ(host.HeldTool(), nullptr);
            if (c.room == mRoomFile) {
                EXPECT_TRUE(host.Room()->FindObjectById("keybit")->visible) << "the room as its file gives it";
            }
        } else {
            EXPECT_TRUE(Has(lines, "tool back " + c.givenBack));
            ASSERT_NE(host.HeldTool(), nullptr);
            EXPECT_EQ(host.HeldTool()->GetName(), c.givenBack);
        }
        Forget();
    }
}

} // namespace tool_back_test
