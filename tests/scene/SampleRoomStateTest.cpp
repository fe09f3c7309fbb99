// Every shipped room played for a while in the room host with scripted
// presses (real SDL events through the host's frame loop), saved, restored
// into a fresh host and saved again: the same bytes, and the restored host
// accepts its own file.
#include "roomhost/RoomHost.h"

#include "support/RoomFiles.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Push(SDL_Event e)
{
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void Press(RoomHost& host, int x, int y)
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
    ASSERT_TRUE(host.RunFrame(1.0f / 60.0f));
    e.type = SDL_MOUSEBUTTONUP;
    Push(e);
    ASSERT_TRUE(host.RunFrame(1.0f / 60.0f));
}

class SampleRoomState : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        mOldCwd = fs::current_path().string();
        fs::current_path(RZ_SOURCE_DIR);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { fs::current_path(mOldCwd); }

    TempDataHome mHome;
    std::string mOldCwd;
};

TEST_P(SampleRoomState, PlayedSavedRestoredAndSavedAgainIsTheSame)
{
    const std::string first = mHome.Path() + "/first.state";
    const std::string second = mHome.Path() + "/second.state";
    {
        RoomHost host;
        ASSERT_TRUE(host.Open(false));
        ASSERT_TRUE(host.LoadRoom(GetParam()));
        // Presses over a grid of the screen, with frames between them.
        for (int i = 0; i < 24; ++i) {
            Press(host, 120 + (i % 6) * 220, 110 + (i / 6) * 170);
            for (int f = 0; f < 5; ++f)
                ASSERT_TRUE(host.RunFrame(1.0f / 60.0f));
        }
        ASSERT_TRUE(host.SaveStateFile(first));
    }
    {
        RoomHost host;
        ASSERT_TRUE(host.Open(false));
        ASSERT_TRUE(host.LoadRoom(GetParam()));
        ASSERT_TRUE(host.LoadStateFile(first)) << "the host refused its own file";
        ASSERT_TRUE(host.SaveStateFile(second));
    }
    const std::vector<char> a = FileBytes(first);
    const std::vector<char> b = FileBytes(second);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << GetParam() << ": " << a.size() << " bytes saved, " << b.size() << " after a restore";
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name;
    for (char c : info.param)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Rooms, SampleRoomState, ::testing::ValuesIn(RoomFiles()), TestName);

} // namespace
