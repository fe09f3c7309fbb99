// The sample rooms of the text kinds played through the room host with real
// SDL events at a fixed step, the frame read back.
#include "roomhost/RoomHost.h"
#include "roomhost/RoomHostDriver.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Plays sample rooms in a real host: each test opens a room file, sends presses or keys, lets
// frames pass, then checks the "show" lines logged and the colours on screen. Time moves on
// through the driver's frames, so the frame counts in the tests decide which stage a check sees.
class TextSampleRooms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure inside Enter returns from Enter alone; the wrapper ends SetUp too, so
        // the host isn't opened without its folder.
        ASSERT_NO_FATAL_FAILURE(mFolder.Enter({""}));
        ASSERT_TRUE(mHost.Open(false));
    }
    void TearDown() override { mFolder.Leave(); }

    void Open(const std::string& room)
    {
        ASSERT_TRUE(mHost.LoadRoom("rooms/samples/text/" + room));
        Frames(2);
        // Drops what loading and the first two frames logged, so that Shown reports the test's own
        // input.
        mHost.ClearLog();
    }
    void Frames(int n) { mDrive.Frames(n); }
    // A press where the pointer is not moved to first.
    void Click(int x, int y) { mDrive.Press(x, y); }
    void Key(SDL_Keycode key) { mDrive.Key(key); }
    // The "show" reports since the last call.
    std::vector<std::string> Shown()
    {
        return mDrive.TakeLog([](const std::string& line) { return line.rfind("show ", 0) == 0; });
    }
    // The mask drops the top byte, leaving red in bits 16 to 23, green in 8 to 15 and blue in 0 to
    // 7.
    uint32_t Pixel(int x, int y) { return mDrive.Pixel(x, y) & 0xffffffu; }

    HostWorkFolder mFolder;
    RoomHost mHost;
    // Built from mHost, so it must stay declared after it.
    RoomHostDriver mDrive{mHost};
};

TEST_F(TextSampleRooms, ControlsCountPressesAndFireTheTimer)
{
    Open("controls.xml");
    // Read before the presses, to prove that the white found later is a change.
    const uint32_t empty = Pixel(817, 275);
    Click(800, 190);
    Click(800, 190);
    EXPECT_TRUE(Shown().empty());
    Click(800, 190);
    EXPECT_EQ(Shown(), std::vector<std::string>{"show countstar"});
    EXPECT_EQ(Pixel(817, 275), 0xffffffu);
    EXPECT_NE(empty, 0xffffffu);
    Click(1100, 190);
    Frames(100);
    EXPECT_TRUE(Shown().empty());
    Frames(30);
    EXPECT_EQ(Shown(), std::vector<std::string>{"show timerstar"});
    Click(190, 300);
    EXPECT_EQ(Shown(), std::vector<std::string>{"show tristar"});
    Click(100, 160);
    EXPECT_TRUE(Shown().empty()) << "inside the picture's square, outside the triangle";
}

TEST_F(TextSampleRooms, DialogSaysItsNextLineEachTimeTheRoomIsShown)
{
    Open("text.xml");
    Key(SDLK_s);
    EXPECT_EQ(Shown(), std::vector<std::string>{"show b2,l2"});
    Key(SDLK_s);
    EXPECT_EQ(Shown(), std::vector<std::string>{"show b3,l3"});
    Key(SDLK_s);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(TextSampleRooms, SwitcherFadesToItsNextFrameOnAClick)
{
    Open("switcher.xml");
    const uint32_t amberOff = Pixel(465, 332);
    Click(465, 332);
    Frames(30);
    const uint32_t amberOn = Pixel(465, 332);
    EXPECT_NE(amberOn, amberOff);
    EXPECT_GT((amberOn >> 16) & 0xff, 200u);
}

TEST_F(TextSampleRooms, ShutterSlidesAsideAndItsBallRollsDown)
{
    Open("shutter.xml");
    const uint32_t plate = Pixel(780, 300);
    Click(240, 355);
    // Long enough for the slide but not for the ball: "opened" arriving by now would fail the
    // exact match below.
    Frames(14);
    EXPECT_EQ(Shown(), std::vector<std::string>{"show slid"});
    EXPECT_NE(Pixel(780, 300), plate) << "the plate has gone aside";
    Frames(30);
    EXPECT_EQ(Shown(), std::vector<std::string>{"show opened"});
    const uint32_t ball = Pixel(780, 445);
    EXPECT_GT((ball >> 16) & 0xff, 150u);
    EXPECT_LT((ball >> 8) & 0xff, 120u);
}

} // namespace
