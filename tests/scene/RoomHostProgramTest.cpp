// The room host as a program: every way of quitting (Escape, closing the
// window, a quit request, SIGINT to the real program) saves the state; the
// first press of a fresh start reaches the room; the back hint shows whole
// on the host's back control, and the control leaves the room and shows it
// again.
#include "roomhost/RoomHost.h"
#include "roomhost/RoomHostDriver.h"
#include "roomhost/RoomHostProgram.h"

#include "scene/Object.h"
#include "scene/Room.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

const char* const kContainers = "rooms/samples/decor/containers.xml";
// The blue card of the "team" group (cardblue.png, 90 x 60, at 920, 480):
// a press hides the group.
constexpr int kTeamCardX = 965;
constexpr int kTeamCardY = 510;
// The red card of the stack (cardred.png at 200, 200), left of the cards
// laid over it.
constexpr int kRedCardX = 215;
constexpr int kRedCardY = 215;

bool HasLogLine(const std::vector<std::string>& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

class RoomHostProgram : public ::testing::Test, protected SdlEventDriver
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(mFolder.Enter({"rooms/samples", "textures"}));
        mState = mFolder.Path() + "/room.state";
        mLog = mFolder.Path() + "/host.log";
    }
    void TearDown() override { mFolder.Leave(); }

    // The team card's pixel in a fresh host, or in one started on the saved
    // state (loaded tells whether that state was taken).
    uint32_t TeamPixel(bool* loaded = nullptr)
    {
        RoomHost host;
        EXPECT_TRUE(host.Open(false));
        EXPECT_TRUE(host.LoadRoom(kContainers));
        if (loaded)
            *loaded = host.LoadStateFile(mState);
        RoomHostDriver drive(host);
        drive.Frames(2);
        return drive.Pixel(kTeamCardX, kTeamCardY);
    }
    // Saves the state of a host in which the team card was pressed.
    void SaveStateWithTeamHidden()
    {
        RoomHost host;
        ASSERT_TRUE(host.Open(false));
        ASSERT_TRUE(host.LoadRoom(kContainers));
        RoomHostDriver drive(host);
        drive.Frames(2);
        drive.Click(kTeamCardX, kTeamCardY);
        ASSERT_TRUE(host.SaveStateFile(mState));
    }
    static std::vector<std::string> LogLines(const std::string& path)
    {
        std::vector<std::string> lines;
        std::string text = ReadTextFile(path);
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }

    HostWorkFolder mFolder;
    std::string mState;
    std::string mLog;
};

// Each way of quitting, with the room's team card pressed in the same frame:
// the program ends by itself, and the state it saved on the way out brings
// the pressed room back.
TEST_F(RoomHostProgram, EveryQuitSavesTheState)
{
    struct Case
    {
        const char* name;
        std::function<void()> quit;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"Escape",
         [] {
             SDL_Event e{};
             e.type = SDL_KEYDOWN;
             e.key.keysym.sym = SDLK_ESCAPE;
             Push(e);
         },
         "quit (Escape)"},
        {"window closed",
         [] {
             SDL_Event e{};
             e.type = SDL_WINDOWEVENT;
             e.window.event = SDL_WINDOWEVENT_CLOSE;
             Push(e);
         },
         "quit (window closed)"},
        {"quit requested",
         [] {
             SDL_Event e{};
             e.type = SDL_QUIT;
             Push(e);
         },
         "quit (quit requested)"},
    };
    const uint32_t shown = TeamPixel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(mState);
        fs::remove(mLog);
        FlushEvents();
        Click(kTeamCardX, kTeamCardY);
        c.quit();
        RoomHostOptions options;
        options.room = kContainers;
        options.logFile = mLog;
        options.state = mState;
        options.visible = false;
        // A bound that a host ignoring the quit would reach.
        options.frames = 600;
        EXPECT_EQ(RunRoomHost(options), 0);
        const std::vector<std::string> log = LogLines(mLog);
        EXPECT_TRUE(HasLogLine(log, c.logged));
        EXPECT_TRUE(HasLogLine(log, "hide team"));
        EXPECT_TRUE(HasLogLine(log, "state saved " + mState));
        bool loaded = false;
        const uint32_t restored = TeamPixel(&loaded);
        EXPECT_TRUE(loaded);
        EXPECT_NE(restored, shown) << "the hidden team came back hidden";
    }
}

// SIGINT to the real program, started on a saved state: it quits as on
// Escape, exits 0 (under the sanitizers too) and saves the state again.
TEST_F(RoomHostProgram, SigintQuitsAndSavesTheState)
{
    ASSERT_NO_FATAL_FAILURE(SaveStateWithTeamHidden());
    const uint32_t shown = TeamPixel();
    fs::remove(mLog);
    const std::string exe = RZ_ROOM_HOST_EXE;
    std::vector<std::string> args = {exe, kContainers, "--log", mLog, "--state", mState};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    // It has its window and its room once it reports the room shown (a
    // generous bound only stops a hang).
    bool started = false;
    for (int i = 0; i < 30000 && !started; ++i) {
        const std::vector<std::string> log = LogLines(mLog);
        started = HasLogLine(log, "state loaded " + mState);
        if (!started)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(started);
    ASSERT_EQ(kill(pid, SIGINT), 0);
    // It saves and ends by itself; a host that ignored the signal is ended
    // after a bound that only stops a hang.
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 15000 && ended == 0; ++i) {
        ended = waitpid(pid, &status, WNOHANG);
        if (ended == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "room_host ignored SIGINT";
    }
    ASSERT_EQ(ended, pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::vector<std::string> log = LogLines(mLog);
    EXPECT_TRUE(HasLogLine(log, "quit (quit requested)"));
    EXPECT_TRUE(HasLogLine(log, "state saved " + mState));
    bool loaded = false;
    EXPECT_NE(TeamPixel(&loaded), shown);
    EXPECT_TRUE(loaded);
}

// The first press of a fresh start, before any motion and right after the
// window got the focus, reaches the room. (On X11 SDL drops a click that
// comes within a few milliseconds of the focus unless told not to; the
// dummy video driver can't show that, so the switch is checked too.)
TEST_F(RoomHostProgram, FirstPressOfAFreshStartCounts)
{
    RoomHost host;
    ASSERT_TRUE(host.Open(false));
    ASSERT_TRUE(host.LoadRoom(kContainers));
    FlushEvents();
    Focus(true);
    Button(SDL_MOUSEBUTTONDOWN, kRedCardX, kRedCardY);
    Button(SDL_MOUSEBUTTONUP, kRedCardX, kRedCardY);
    RoomHostDriver drive(host);
    drive.Frames(1);
    EXPECT_TRUE(drive.Logged("down " + std::to_string(kRedCardX) + " " + std::to_string(kRedCardY) + " 1"));
    EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, SDL_FALSE));
}

// A room with nothing to hint at and no back point of its own: H shows the
// back arrow whole on the host's back control; a press on the control leaves
// the room and shows it again, and the room's objects don't see it.
TEST_F(RoomHostProgram, BackHintShowsWholeOnTheBackControl)
{
    const char* const still = R"(<?xml version="1.0"?>
<room name="still">
<Objects>
  <object id="back" name="rooms/samples/decor/back.png" x="0" y="0" onclick="0"/>
</Objects>
</room>
)";
    ASSERT_TRUE(WriteTextFile(mFolder.Path() + "/assets/rooms/still.xml", still));
    RoomHost host;
    ASSERT_TRUE(host.Open(false));
    ASSERT_TRUE(host.LoadRoom("rooms/still.xml"));
    RoomHostDriver drive(host);
    drive.Frames(2);
    const std::vector<uint32_t> before = host.Capture();
    drive.Key(SDLK_h);
    ASSERT_TRUE(drive.Logged("hint 1"));
    drive.Frames(3);
    const std::vector<uint32_t> after = host.Capture();
    int left = 1366, top = 768, right = -1, bottom = -1;
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1366; ++x) {
            if (RoomHostDriver::PixelOf(before, x, y) == RoomHostDriver::PixelOf(after, x, y))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    ASSERT_GE(right, 0) << "no arrow drawn";
    // The arrow is 96 x 72, pulsing between 90% and 100%: whole, and clear
    // of the window's edges.
    EXPECT_GT(left, 0);
    EXPECT_GT(top, 0);
    EXPECT_LT(right, 1365);
    EXPECT_LT(bottom, 767);
    EXPECT_GE(right - left + 1, 80);
    EXPECT_GE(bottom - top + 1, 60);
    EXPECT_LE(right - left + 1, 96);
    EXPECT_LE(bottom - top + 1, 72);

    host.ClearLog();
    drive.Click((left + right) / 2, (top + bottom) / 2);
    EXPECT_TRUE(drive.Logged("back: shown again"));
    EXPECT_TRUE(drive.Logged("shown still"));
    for (const std::string& line : host.Log())
        EXPECT_NE(line.rfind("down ", 0), 0u) << line;
}

} // namespace
