// End to end through the room host: a small room whose objects unlock and
// reveal one another, played with real SDL events through the host's frame
// loop, with the frame read back.
#include "roomhost/RoomHost.h"
#include "roomhost/RoomHostDriver.h"

#include "scene/Room.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Colour
{
    uint8_t r, g, b;
};

void WriteSquare(const std::string& path, int w, int h, Colour c)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, 255));
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
}

const Colour kArtGreen{40, 200, 60};
const Colour kArtRed{210, 40, 40};
const Colour kArtYellow{250, 220, 40};
const Colour kArtPurple{140, 60, 200};
const Colour kArtWhite{250, 250, 250};
const Colour kArtGrey{90, 90, 90};
const Colour kArtBackground{24, 26, 32};

// The lever unlocks the door; the door, opened, shows the gem and goes;
// the gem gives the key; the key on the chest shows the crown.
const char* const kRoom = R"(<?xml version="1.0"?>
<room name="workshop" folder="rooms/workshop/">
<Objects>
  <object id="frame" name="grey" x="0" y="740" w="40" h="28"/>
  <object id="lever" name="green" x="200" y="300" w="80" h="80" uac="door" flags="lever" hint_mod="show_hint"/>
  <object id="door" name="red" x="500" y="260" w="120" h="160" l="1" vac="gem" hac="door" states="door.open"/>
  <object id="gem" name="yellow" x="800" y="320" w="60" h="60" v="0" tools="key"/>
  <object id="chest" name="purple" x="1000" y="300" w="140" h="100" tool="key" vat="crown"/>
  <object id="crown" name="white" x="1040" y="240" w="60" h="40" v="0"/>
</Objects>
</room>
)";

class RoomHostEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The game's own effect images (the hint's sparks).
        ASSERT_NO_FATAL_FAILURE(mFolder.Enter({"textures"}));
        mWork = mFolder.Path();
        const std::string folder = "assets/rooms/workshop/";
        WriteSquare(folder + "green.png", 80, 80, kArtGreen);
        WriteSquare(folder + "red.png", 120, 160, kArtRed);
        WriteSquare(folder + "yellow.png", 60, 60, kArtYellow);
        WriteSquare(folder + "purple.png", 140, 100, kArtPurple);
        WriteSquare(folder + "white.png", 60, 40, kArtWhite);
        WriteSquare(folder + "grey.png", 40, 28, kArtGrey);
        ASSERT_TRUE(WriteTextFile(mWork + "/assets/rooms/workshop.xml", kRoom));
        ASSERT_TRUE(mHost.Open(false));
        ASSERT_TRUE(mHost.LoadRoom("rooms/workshop.xml"));
        Frames(2);
    }
    void TearDown() override { mFolder.Leave(); }

    void Frames(int n) { mDrive.Frames(n); }
    void Click(int x, int y) { mDrive.Click(x, y); }
    void Key(SDL_Keycode key) { mDrive.Key(key); }
    // The reports of the last steps, without the host's own input lines.
    std::vector<std::string> Reports()
    {
        return mDrive.TakeLog([](const std::string& line) {
            return line.rfind("down ", 0) != 0 && line.rfind("enter ", 0) != 0 && line.rfind("leave ", 0) != 0;
        });
    }
    Colour At(int x, int y)
    {
        if (mPixels.empty())
            mPixels = mHost.Capture();
        const uint32_t p = RoomHostDriver::PixelOf(mPixels, x, y);
        return Colour{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
    }
    void Refresh() { mPixels.clear(); }
    static bool Same(Colour a, Colour b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

    HostWorkFolder mFolder;
    std::string mWork;
    RoomHost mHost;
    RoomHostDriver mDrive{mHost};
    std::vector<uint32_t> mPixels;
};

TEST_F(RoomHostEndToEnd, ObjectsUnlockAndRevealOneAnother)
{
    EXPECT_TRUE(Same(At(240, 340), kArtGreen));
    EXPECT_TRUE(Same(At(560, 340), kArtRed));
    EXPECT_TRUE(Same(At(830, 350), kArtBackground));
    EXPECT_TRUE(Same(At(1070, 260), kArtBackground));
    mHost.ClearLog();

    // The door is locked: the click reaches nothing.
    Click(560, 340);
    EXPECT_TRUE(Reports().empty());

    Click(240, 340);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"unlock door", "command lever", "pressed lever"}));

    Click(560, 340);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"show gem", "hide door", "pair door open", "pressed door"}));
    Refresh();
    EXPECT_TRUE(Same(At(560, 340), kArtBackground));
    EXPECT_TRUE(Same(At(830, 350), kArtYellow));

    // The gem gives the key, which the host then holds.
    Click(830, 350);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"tool given key by gem", "pressed gem"}));
    ASSERT_NE(mHost.HeldTool(), nullptr);
    EXPECT_EQ(mHost.HeldTool()->GetName(), "key");
    Refresh();
    EXPECT_TRUE(Same(At(830, 350), kArtBackground));

    // A plain click on nothing, then the key on the chest.
    Click(700, 600);
    EXPECT_TRUE(Reports().empty());
    Click(1070, 350);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"show crown", "tool applied key on chest", "pressed chest"}));
    EXPECT_EQ(mHost.HeldTool(), nullptr);
    Refresh();
    EXPECT_TRUE(Same(At(1070, 260), kArtWhite));
    EXPECT_TRUE(Same(At(1070, 350), kArtPurple));
}

TEST_F(RoomHostEndToEnd, HintAppearsAroundTheLever)
{
    Refresh();
    const std::vector<uint32_t> before = mHost.Capture();
    mHost.ClearLog();
    Key(SDLK_h);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"hint 1"}));
    Frames(20);
    Refresh();
    const std::vector<uint32_t> after = mHost.Capture();
    // Changed pixels lie around the lever's centre (240, 340), none far away.
    int near = 0;
    int far = 0;
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1366; ++x) {
            const size_t i = static_cast<size_t>(y) * 1366 + static_cast<size_t>(x);
            if (before[i] == after[i])
                continue;
            const int dx = x - 240;
            const int dy = y - 340;
            if (dx * dx + dy * dy <= 120 * 120)
                ++near;
            else
                ++far;
        }
    }
    EXPECT_GT(near, 20);
    EXPECT_EQ(far, 0);
}

TEST_F(RoomHostEndToEnd, BackArrowWhenNothingIsLeft)
{
    const char* const empty = R"(<?xml version="1.0"?>
<room name="corridor">
<Common back_hint_x="80" back_hint_y="690"/>
<Objects>
  <object id="frame" name="rooms/workshop/grey" x="1300" y="740" w="40" h="28" udf="0"/>
</Objects>
</room>
)";
    ASSERT_TRUE(WriteTextFile(mWork + "/assets/rooms/corridor.xml", empty));
    ASSERT_TRUE(mHost.LoadRoom("rooms/corridor.xml"));
    Frames(2);
    mHost.ClearLog();
    Key(SDLK_h);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"hint 1"}));
    Frames(5);
    Refresh();
    // The arrow (96 x 72) is centred on the back-hint point.
    EXPECT_FALSE(Same(At(80, 690), kArtBackground));
    EXPECT_TRUE(Same(At(80, 600), kArtBackground));
    EXPECT_TRUE(Same(At(200, 690), kArtBackground));
    // It is gone after its six seconds.
    Frames(6 * 60);
    Refresh();
    EXPECT_TRUE(Same(At(80, 690), kArtBackground));
}

} // namespace
