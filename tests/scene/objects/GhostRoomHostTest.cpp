// The ghost family's sample room played through the room host with real SDL
// events: the catcher taken from the box shows the ghost through its lens
// only, and a press on the ghost catches it.
#include "roomhost/RoomHost.h"

#include "scene/Room.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class GhostRoomHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOldCwd = fs::current_path().string();
        mWork = mHome.Path() + "/work";
        fs::create_directories(mWork + "/assets/rooms");
        fs::create_directory_symlink(std::string(RZ_SOURCE_DIR) + "/assets/textures", mWork + "/assets/textures");
        fs::create_directory_symlink(std::string(RZ_SOURCE_DIR) + "/assets/rooms/samples",
                                     mWork + "/assets/rooms/samples");
        fs::current_path(mWork);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        IMG_Init(IMG_INIT_PNG);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ASSERT_TRUE(mHost.Open(false));
        ASSERT_TRUE(mHost.LoadRoom("rooms/samples/ghosts/ghost.xml"));
        Frames(2);
    }
    void TearDown() override { fs::current_path(mOldCwd); }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(mHost.RunFrame(1.0f / 60.0f));
    }
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void Move(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
        Frames(1);
    }
    void Click(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
        e = SDL_Event{};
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
    bool Logged(const std::string& line) const
    {
        const auto& log = mHost.Log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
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

    TempDataHome mHome;
    std::string mOldCwd;
    std::string mWork;
    RoomHost mHost;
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
