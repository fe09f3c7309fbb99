// The decoration sample rooms played through the room host with real SDL
// events at a fixed step, pressed where their things are drawn (positions
// from the room files and the sizes of their art): each does what its
// comments say, and the rooms whose comments promise nothing for a press
// react to none.
#include "roomhost/RoomHost.h"
#include "roomhost/RoomHostDriver.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Spot
{
    int x, y;
};

class DecorSampleRoomsPlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(mFolder.Enter({"rooms/samples", "textures"}));
        ASSERT_TRUE(mHost.Open(false));
    }
    void TearDown() override { mFolder.Leave(); }

    void Open(const std::string& room)
    {
        std::srand(3);
        ASSERT_TRUE(mHost.LoadRoom("rooms/samples/decor/" + room));
        Frames(2);
        mHost.ClearLog();
    }
    void Frames(int n) { mDrive.Frames(n); }
    void Click(int x, int y) { mDrive.Click(x, y); }
    bool Logged(const std::string& line) const { return mDrive.Logged(line); }
    uint32_t Pixel(int x, int y) { return mDrive.Pixel(x, y) & 0xffffffu; }
    // The reactions the room reported: the host's lines less its own input
    // lines and the "pressed" report every press gives.
    std::vector<std::string> Reactions()
    {
        return mDrive.TakeLog([](const std::string& line) {
            for (const char* own : {"down ", "enter ", "leave ", "pressed "})
                if (line.rfind(own, 0) == 0)
                    return false;
            return true;
        });
    }
    // How many pixels of the rectangle differ between two frames.
    static int Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int left, int top, int right,
                       int bottom)
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += RoomHostDriver::PixelOf(a, x, y) != RoomHostDriver::PixelOf(b, x, y);
        return n;
    }
    // The middle of the pixels of the rectangle that the predicate picks.
    bool CentreOf(int left, int top, int right, int bottom, const std::function<bool(int, int, int)>& pick,
                  Spot& centre)
    {
        const std::vector<uint32_t> frame = mHost.Capture();
        long sx = 0, sy = 0, n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const uint32_t p = RoomHostDriver::PixelOf(frame, x, y);
                if (pick((p >> 16) & 255, (p >> 8) & 255, p & 255)) {
                    sx += x;
                    sy += y;
                    ++n;
                }
            }
        if (n < 20)
            return false;
        centre = Spot{static_cast<int>(sx / n), static_cast<int>(sy / n)};
        return true;
    }

    HostWorkFolder mFolder;
    RoomHost mHost;
    RoomHostDriver mDrive{mHost};
};

// The star's yellow and the wheel's red spoke (tools/make_sample_decor.py).
bool Yellow(int r, int g, int b)
{
    return r > 200 && g > 150 && b < 120;
}
bool Red(int r, int g, int b)
{
    return r > 180 && g < 130 && b < 110;
}

// The star (star.png, 64 x 64 at 300, 300) spins in place once pressed; the
// wheel (wheel.png, 160 x 160 about 680, 330, its red spoke pointing right)
// turns a quarter clockwise at each of its first four presses and shows the
// ball after the first.
TEST_F(DecorSampleRoomsPlay, RotatorsSpinInPlaceAndTurnAQuarterPerPress)
{
    Open("rotators.xml");
    Spot home{}, now{};
    ASSERT_TRUE(CentreOf(230, 230, 430, 430, Yellow, home));
    const std::vector<uint32_t> still = mHost.Capture();
    Click(home.x, home.y);
    for (int quarter = 0; quarter < 4; ++quarter) {
        Frames(30);
        ASSERT_TRUE(CentreOf(230, 230, 430, 430, Yellow, now));
        EXPECT_LE(std::abs(now.x - home.x) + std::abs(now.y - home.y), 3) << "turns in place";
    }
    EXPECT_GT(Changed(still, mHost.Capture(), 300, 300, 364, 364), 0) << "it turns";

    const Spot spoke[] = {{730, 330}, {680, 380}, {630, 330}, {680, 280}, {730, 330}};
    EXPECT_TRUE(Red(Pixel(730, 330) >> 16 & 255, Pixel(730, 330) >> 8 & 255, Pixel(730, 330) & 255));
    for (int press = 1; press <= 5; ++press) {
        SCOPED_TRACE(press);
        Click(680, 330);
        Frames(50);
        const Spot at = spoke[std::min(press, 4)];
        const uint32_t p = Pixel(at.x, at.y);
        EXPECT_TRUE(Red(p >> 16 & 255, p >> 8 & 255, p & 255)) << "the red spoke after " << press << " presses";
        if (press == 1) {
            EXPECT_TRUE(Logged("show ball"));
        }
    }
}

// The ball at rest (48 x 48 at 700, 200) starts to bounce when pressed; the star
// (64 x 64 at 900, 200) fades the veil in, and the veil, which takes every
// press while shown, fades out at the next; the card (90 x 60 at 700, 420)
// in the "animfile" goes when pressed.
TEST_F(DecorSampleRoomsPlay, AnimSheetVeilAndCard)
{
    Open("anim.xml");
    const std::vector<uint32_t> before = mHost.Capture();
    Frames(20);
    EXPECT_EQ(Changed(before, mHost.Capture(), 700, 200, 748, 248), 0) << "still until pressed";
    Click(724, 224);
    EXPECT_TRUE(Logged("activate still"));
    EXPECT_TRUE(Logged("hide rest"));
    int changes = 0;
    std::vector<uint32_t> last = mHost.Capture();
    for (int i = 0; i < 6; ++i) {
        Frames(5);
        std::vector<uint32_t> frame = mHost.Capture();
        changes += Changed(last, frame, 700, 200, 748, 248) > 0;
        last = std::move(frame);
    }
    EXPECT_GE(changes, 2) << "its frames run";

    const uint32_t ground = Pixel(683, 700);
    Click(932, 232);
    Frames(70);
    EXPECT_NE(Pixel(683, 700), ground) << "the veil is in";
    mHost.ClearLog();
    Click(100, 100);
    EXPECT_TRUE(Logged("activate veil"));
    Frames(70);
    EXPECT_EQ(Pixel(683, 700), ground) << "the veil is out again";

    const uint32_t card = Pixel(745, 450);
    Click(745, 450);
    EXPECT_TRUE(Logged("hide fa"));
    Frames(2);
    EXPECT_NE(Pixel(745, 450), card);
}

// Cards of 90 x 60: a pressed card of the stack comes on top; a press where
// the transparent frame's cards overlap reaches the top card only, the
// mouse-events group's both; the counting group shows its prize once both
// cards were pressed; pressing the group's blue card hides the group.
TEST_F(DecorSampleRoomsPlay, ContainersPassPressesAsTheySay)
{
    Open("containers.xml");
    // Red (200, 200) under green (240, 225): their overlap shows green.
    const uint32_t overlap = Pixel(260, 240);
    Click(215, 215);
    Frames(1);
    EXPECT_NE(Pixel(260, 240), overlap) << "red on top";
    EXPECT_EQ(Pixel(260, 240), Pixel(215, 215));

    struct Case
    {
        Spot press;
        std::vector<std::string> reactions;
    };
    const std::vector<Case> cases = {
        {{700, 260}, {"hide over"}},
        {{960, 240}, {"hide one", "hide two"}},
        {{345, 510}, {}},
        {{465, 510}, {"show prize"}},
        {{965, 510}, {"hide team"}},
    };
    Reactions();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.press.x) + "," + std::to_string(c.press.y));
        Click(c.press.x, c.press.y);
        EXPECT_EQ(Reactions(), c.reactions);
    }
}

// The red card (90 x 60 at 500, 300) shakes when pressed.
TEST_F(DecorSampleRoomsPlay, EffectorsCardShakesWhenPressed)
{
    Open("effectors.xml");
    const std::vector<uint32_t> before = mHost.Capture();
    Frames(10);
    EXPECT_EQ(Changed(before, mHost.Capture(), 470, 280, 620, 380), 0) << "at rest";
    Click(545, 330);
    EXPECT_TRUE(Logged("eff shaker shaker"));
    int moved = 0;
    for (int i = 0; i < 6; ++i) {
        Frames(2);
        moved += Changed(before, mHost.Capture(), 470, 280, 620, 380) > 0;
    }
    EXPECT_GE(moved, 3);
}

// A card saved while it shakes shakes again when its room is restored.
TEST_F(DecorSampleRoomsPlay, EffectorsCardShakesAgainAfterARestore)
{
    Open("effectors.xml");
    const std::vector<uint32_t> rest = mHost.Capture();
    Click(545, 330);
    Frames(10);
    const std::string state = mFolder.Home().Path() + "/shaking.state";
    ASSERT_TRUE(mHost.SaveStateFile(state));
    Open("effectors.xml");
    ASSERT_TRUE(mHost.LoadStateFile(state));
    int moved = 0;
    for (int i = 0; i < 6; ++i) {
        Frames(2);
        moved += Changed(rest, mHost.Capture(), 470, 280, 620, 380) > 0;
    }
    EXPECT_GE(moved, 3) << "the restored card shakes";
}

// The ball (48 x 48 at 600, 320): the star shows after the two chimes, 1 s
// and 2 s more after the press, not before.
TEST_F(DecorSampleRoomsPlay, SoundShowsTheStarAfterItsChimes)
{
    Open("sound.xml");
    const uint32_t ground = Pixel(752, 352);
    Click(624, 344);
    Frames(150);
    EXPECT_FALSE(Logged("show prize"));
    EXPECT_EQ(Pixel(752, 352), ground);
    Frames(50);
    EXPECT_TRUE(Logged("show prize"));
    EXPECT_NE(Pixel(752, 352), ground);
}

// Rooms whose comments promise nothing for a press: presses on each drawn
// thing give no reaction.
TEST_F(DecorSampleRoomsPlay, DecorationsTakeNoReactionFromPresses)
{
    struct Case
    {
        const char* room;
        std::vector<Spot> things;
    };
    const std::vector<Case> cases = {
        {"lights.xml", {{260, 260}, {460, 260}, {700, 240}, {260, 500}}},
        {"morph.xml", {{245, 280}, {545, 280}, {845, 280}, {245, 380}}},
        {"particles.xml", {{683, 20}, {1180, 400}, {550, 500}}},
        {"trajectory.xml", {{224, 624}, {450, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        Open(c.room);
        for (const Spot& p : c.things) {
            Click(p.x, p.y);
            Frames(10);
        }
        EXPECT_EQ(Reactions(), std::vector<std::string>{});
    }
}

} // namespace
