// The ghost family's sample room played through the room host with real SDL
// events: the catcher taken from the box shows the ghost through its lens
// only, and a press on the ghost catches it.
#include "roomhost/RoomHost.h"
#include "roomhost/RoomHostDriver.h"

#include "scene/Room.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GhostRoomHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(mFolder.Enter({"textures", "rooms/samples"}));
        ASSERT_TRUE(mHost.Open(false));
        ASSERT_TRUE(mHost.LoadRoom("rooms/samples/ghosts/ghost.xml"));
        Frames(2);
    }
    void TearDown() override { mFolder.Leave(); }

    void Frames(int n) { mDrive.Frames(n); }
    void Move(int x, int y) { mDrive.Move(x, y); }
    void Click(int x, int y) { mDrive.Click(x, y); }
    bool Logged(const std::string& line) const { return mDrive.Logged(line); }
    // Pixels of the ghost's pale body on screen.
    int GhostPixels()
    {
        int n = 0;
        for (uint32_t p : mHost.Capture()) {
            const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            n += b > 230 && g > 200 && r > 170 && r < 235;
        }
        return n;
    }

    HostWorkFolder mFolder;
    RoomHost mHost;
    RoomHostDriver mDrive{mHost};
};

TEST_F(GhostRoomHost, SeenThroughTheLensAndCaught)
{
    EXPECT_EQ(GhostPixels(), 0) << "no ghost without the catcher";
    Click(110, 650);
    ASSERT_TRUE(Logged("tool given catcher by box"));
    ASSERT_NE(mHost.HeldTool(), nullptr);
    EXPECT_EQ(mHost.HeldTool()->GetKind(), 3);
    Move(400, 300);
    Frames(3);
    EXPECT_EQ(GhostPixels(), 0) << "the lens is elsewhere";
    // The lens over the ghost, the pointer beside it.
    Move(742, 336);
    Frames(6);
    EXPECT_GT(GhostPixels(), 50);
    Click(792, 346);
    EXPECT_TRUE(Logged("tool applied catcher on ghost1"));
    EXPECT_TRUE(Logged("command ghost_caught"));
    EXPECT_TRUE(Logged("hide ghost1"));
    EXPECT_EQ(mHost.HeldTool() ? mHost.HeldTool()->GetKind() : -1, 3) << "the catcher stays in hand";
}

} // namespace
