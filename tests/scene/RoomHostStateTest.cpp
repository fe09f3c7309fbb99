// End to end through the room host with the sample room of pockets, tools
// and item lists, played with real SDL events: open a close-up and the one
// inside it, take the two parts of the key, close both, open the chest with
// the key, find items of the list; then save, start a new host on the saved
// state and see the same room.
#include "roomhost/RoomHost.h"
#include "roomhost/RoomHostDriver.h"

#include "scene/ItemsList.h"
#include "scene/Object.h"
#include "scene/Pocket.h"
#include "scene/Room.h"
#include "scene/Tool.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Long enough for any zoom to end.
constexpr int kSettle = 40;

class RoomHostState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(mFolder.Enter({"rooms/samples", "textures/tools", "textures/gui"}));
        mWork = mFolder.Path();
        GlobalToolList().clear();
    }
    void TearDown() override
    {
        GlobalToolList().clear();
        mFolder.Leave();
    }

    HostWorkFolder mFolder;
    std::string mWork;
    const std::string mRoomFile = "rooms/samples/state/state.xml";
};

TEST_F(RoomHostState, PlayPocketsToolsAndListThenRestart)
{
    const std::string state = mWork + "/state.dat";
    std::vector<uint32_t> saved;
    {
        RoomHost host;
        ASSERT_TRUE(host.Open(false));
        ASSERT_TRUE(host.LoadRoom(mRoomFile));
        host.SetStatePath(state);
        RoomHostDriver drive(host);
        drive.Frames(2);
        TRoom* room = host.Room();
        TPocket* cabinet = room->FindPocket("cabinet");
        TPocket* tin = room->FindPocket("tin");
        ASSERT_NE(cabinet, nullptr);
        ASSERT_NE(tin, nullptr);

        drive.Click(220, 420, kSettle);
        EXPECT_EQ(room->mOpenPocket, cabinet);
        drive.Click(515, 350, kSettle);
        EXPECT_TRUE(drive.Logged("tool part key 2/3"));
        EXPECT_EQ(host.HeldTool(), nullptr);
        drive.Click(825, 364, kSettle);
        EXPECT_EQ(cabinet->mOpenPocket, tin);
        drive.Click(670, 355, kSettle);
        EXPECT_TRUE(drive.Logged("tool assembled key"));
        ASSERT_NE(host.HeldTool(), nullptr);
        EXPECT_EQ(host.HeldTool()->GetName(), "key");

        // A click beside the close-ups closes the inner one, then the outer.
        drive.Click(1100, 720, kSettle);
        EXPECT_EQ(cabinet->mOpenPocket, nullptr);
        EXPECT_EQ(room->mOpenPocket, cabinet);
        drive.Click(1100, 720, kSettle);
        EXPECT_EQ(room->mOpenPocket, nullptr);

        drive.Click(1080, 500, kSettle);
        EXPECT_TRUE(drive.Logged("tool applied key on chest"));
        EXPECT_TRUE(room->FindObjectById("chest_open")->visible);
        EXPECT_EQ(host.HeldTool(), nullptr);

        drive.Click(490, 600, kSettle);
        drive.Click(882, 662, kSettle);
        EXPECT_TRUE(drive.Logged("found feather"));
        EXPECT_TRUE(drive.Logged("found coin"));
        ASSERT_NE(room->GetCurrentList(), nullptr);
        EXPECT_EQ(room->GetCurrentList()->CountItems(), 1);

        drive.Key(SDLK_w);
        EXPECT_TRUE(drive.Logged("state saved " + state));
        saved = host.Capture();
    }
    {
        RoomHost host;
        ASSERT_TRUE(host.Open(false));
        ASSERT_TRUE(host.LoadRoom(mRoomFile));
        ASSERT_TRUE(host.LoadStateFile(state));
        RoomHostDriver drive(host);
        drive.Frames(2);
        TRoom* room = host.Room();
        EXPECT_FALSE(room->FindObjectById("feather")->visible);
        EXPECT_FALSE(room->FindObjectById("keybit")->visible);
        EXPECT_TRUE(room->FindObjectById("chest_open")->visible);
        EXPECT_EQ(room->GetCurrentList()->CountItems(), 1);
        // The same room on screen.
        const std::vector<uint32_t> restored = host.Capture();
        ASSERT_EQ(restored.size(), saved.size());
        size_t differ = 0;
        for (size_t i = 0; i < saved.size(); ++i)
            differ += saved[i] != restored[i] ? 1 : 0;
        EXPECT_EQ(differ, 0u);

        // The last item finishes the list: the medal shows.
        drive.Click(1270, 625, kSettle);
        EXPECT_TRUE(drive.Logged("show medal"));
        EXPECT_TRUE(room->GetCurrentList()->IsComplete());
    }
    {
        // A state file of another room is kept aside, not loaded.
        RoomHost host;
        ASSERT_TRUE(host.Open(false));
        ASSERT_TRUE(WriteTextFile(state, "not a saved state"));
        ASSERT_TRUE(host.LoadRoom(mRoomFile));
        EXPECT_FALSE(host.LoadStateFile(state));
        EXPECT_TRUE(fs::exists(state + ".damaged"));
        EXPECT_TRUE(host.Room()->FindObjectById("feather")->visible);
    }
}

} // namespace
