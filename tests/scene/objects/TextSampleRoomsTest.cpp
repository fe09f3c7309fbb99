// The sample rooms of the text kinds played through the room host with real
// SDL events at a fixed step, the frame read back.
#include "roomhost/RoomHost.h"

#include "support/TestEnv.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class TextSampleRooms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOldCwd = fs::current_path().string();
        mWork = mHome.Path() + "/work";
        fs::create_directories(mWork);
        fs::create_directory_symlink(fs::path(RZ_SOURCE_DIR) / "assets", mWork + "/assets");
        fs::current_path(mWork);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        IMG_Init(IMG_INIT_PNG);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ASSERT_TRUE(mHost.Open(false));
    }
    void TearDown() override { fs::current_path(mOldCwd); }

    void Open(const std::string& room)
    {
        ASSERT_TRUE(mHost.LoadRoom("rooms/samples/text/" + room));
        Frames(2);
        mHost.ClearLog();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(mHost.RunFrame(1.0f / 60.0f));
    }
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void Click(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        Push(e);
        Frames(1);
        e.type = SDL_MOUSEBUTTONUP;
        Push(e);
        Frames(1);
    }
    void Key(SDL_Keycode key)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        Push(e);
        e.type = SDL_KEYUP;
        Push(e);
        Frames(1);
    }
    // The "show" reports since the last call.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> out;
        for (const std::string& line : mHost.Log())
            if (line.rfind("show ", 0) == 0)
                out.push_back(line);
        mHost.ClearLog();
        return out;
    }
    uint32_t Pixel(int x, int y)
    {
        const std::vector<uint32_t> pixels = mHost.Capture();
        return pixels[static_cast<size_t>(y) * 1366 + static_cast<size_t>(x)] & 0xffffffu;
    }

    TempDataHome mHome;
    std::string mOldCwd;
    std::string mWork;
    RoomHost mHost;
};

TEST_F(TextSampleRooms, ControlsCountPressesAndFireTheTimer)
{
    Open("controls.xml");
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

} // namespace
