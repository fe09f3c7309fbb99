// The ghost family's sample room played through the room host with real SDL
// events: the catcher taken from the box shows the ghost through its lens
// only, and a press on the ghost catches it.
#include "roomhost/RoomHost.h"
#include "roomhost/RoomHostDriver.h"

#include "scene/Room.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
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
    // The centre of the pixels the predicate picks; false when none.
    bool CentreOf(const std::function<bool(int r, int g, int b)>& pick, int& cx, int& cy)
    {
        const std::vector<uint32_t> frame = mHost.Capture();
        long sx = 0, sy = 0, n = 0;
        for (int y = 0; y < 768; ++y) {
            for (int x = 0; x < 1366; ++x) {
                const uint32_t p = RoomHostDriver::PixelOf(frame, x, y);
                if (pick((p >> 16) & 255, (p >> 8) & 255, p & 255)) {
                    sx += x;
                    sy += y;
                    ++n;
                }
            }
        }
        if (n == 0)
            return false;
        cx = static_cast<int>(sx / n);
        cy = static_cast<int>(sy / n);
        return true;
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

// As a player catches them: the lens comes near until the thing shows in
// it, the pointer goes onto what shows (it starts to flee), and the press
// comes half a second later, while it is still under the pointer.
TEST_F(GhostRoomHost, CaughtByAPressHalfASecondAfterReachingIt)
{
    struct Case
    {
        const char* room;
        const char* thing;
        int nearX, nearY;
        std::function<bool(int, int, int)> seen;
        const char* found;
    };
    const std::vector<Case> cases = {
        {"ghost.xml", "ghost1", 730, 352,
         [](int r, int g, int b) { return b > 230 && g > 200 && r > 170 && r < 235; }, "command ghost_caught"},
        {"infrared.xml", "print", 680, 350, [](int r, int g, int b) { return r > 200 && g > 90 && b < 90; },
         "command print_found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        ASSERT_TRUE(mHost.LoadRoom(std::string("rooms/samples/ghosts/") + c.room));
        Frames(2);
        Click(110, 650);
        ASSERT_NE(mHost.HeldTool(), nullptr);
        Move(c.nearX - 200, c.nearY);
        Move(c.nearX, c.nearY);
        Frames(6);
        int cx = 0, cy = 0;
        ASSERT_TRUE(CentreOf(c.seen, cx, cy)) << "nothing shows in the lens";
        Move(cx, cy);
        Frames(30);
        mDrive.Press(cx, cy);
        EXPECT_TRUE(Logged(std::string("tool applied catcher on ") + c.thing));
        EXPECT_TRUE(Logged(c.found));
        mHost.ClearLog();
    }
}

} // namespace
