// At the main menu, right after an option was changed in the options window
// (confirmed with "ok", or with the window still open), SIGTERM while
// stderr is a regular file (a session's error file in the home folder)
// whose every write takes three seconds, or never comes back: the game ends
// by itself with exit code 0, no line of the end watch's, the quit's lines
// in log.txt, and the next start finds the option as the player left it.
// The game runs in a copy of this process, under an X server of the
// test's, with the end watch as the program runs it; the disk's slowness
// comes from the stderr writer's hook for tests (a hook "never" coming back
// holds its thread to the process's end).
#include "BoardCopy.h"
#include "engine/app/App.h"
#include "engine/files/StderrWriter.h"
#include "game/RoadSupport.h"
#include "game/Settings.h"
#include "game/screens/OptionsWindow.h"
#include "support/QuitWatch.h"
#include "support/VirtualXServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace menu_options_quit {
namespace {

using namespace std::chrono_literals;

// What the copy ends with when it could not reach the options.
constexpr int kCopyNotReached = 3;
// A write that never comes back.
constexpr std::chrono::milliseconds kNever = std::chrono::hours(24 * 365);

struct MenuCase
{
    const char* name;
    // The change confirmed with "ok" before the quit (else the window is
    // still open at the quit).
    bool ok;
    // Each write to stderr's file takes this long from the quit on.
    std::chrono::milliseconds slowStderr;
};

void PrintTo(const MenuCase& c, std::ostream* os)
{
    *os << c.name;
}

const MenuCase kMenuCases[] = {
    {"OkThenStderrThreeSecondsAWrite", true, 3000ms},
    {"OkThenStderrNeverTakingAWrite", true, kNever},
    {"StillOpenStderrThreeSecondsAWrite", false, 3000ms},
    {"StillOpenStderrNeverTakingAWrite", false, kNever},
};

// Set before fork, read by the copy's hook.
MenuCase gCase{};

void SlowStderr()
{
    std::this_thread::sleep_for(gCase.slowStderr);
}

class MenuOptionsQuitTest : public BoardCopyFixture, public ::testing::WithParamInterface<MenuCase>
{
protected:
    // In the copy: the main menu, the options, the cursor box clicked (and
    // "ok"); stderr's hook in; it tells the test the cursor setting it
    // left, then runs the frames in real time until the quit, and the
    // shutdown, as the program does.
    [[noreturn]] void RunCopy(int tell, const std::string& display)
    {
        CopyWatches watches;
        if (!CopyToMenu(display, watches))
            _exit(kCopyNotReached);
        auto* menu = TopScreenAs<TMainMenu>();
        if (!menu || !menu->optionsButton)
            _exit(kCopyNotReached);
        ClickWindow(menu->optionsButton);
        auto* options = WaitPopup<TOptionsWindow>();
        if (HasFailure() || !options || !options->CursorBox())
            _exit(kCopyNotReached);
        ClickWindow(options->CursorBox());
        const bool custom = GetSettings()->IsCustomCursor();
        if (gCase.ok)
            ClickWindow(options->FindChild("ok"));
        if (HasFailure())
            _exit(kCopyNotReached);
        SetStderrFileWriteHookForTests(&SlowStderr);
        const char word = custom ? 'c' : 's';
        if (write(tell, &word, 1) != 1)
            _exit(kCopyNotReached);
        SetFixedFrameStep(0);
        while (!Globals().mQuit)
            RunFrame();
        ShutdownProgram();
        watches.deadline.reset();
        std::fflush(nullptr);
        _exit(0);
    }

    void TearDown() override
    {
        if (mCopy > 0) {
            kill(mCopy, SIGKILL);
            waitpid(mCopy, nullptr, 0);
        }
        BoardCopyFixture::TearDown();
    }

    pid_t mCopy = -1;
};

TEST_P(MenuOptionsQuitTest, TheOptionIsKept)
{
    const MenuCase& c = GetParam();
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    if (std::filesystem::exists("/dev/dri"))
        GTEST_SKIP() << "this machine has a display of its own (/dev/dri)";
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty()) << server.Log();

    gCase = c;
    int tell[2];
    ASSERT_EQ(pipe2(tell, O_CLOEXEC), 0);
    std::fflush(nullptr);
    mCopy = fork();
    ASSERT_GE(mCopy, 0);
    if (mCopy == 0) {
        close(tell[0]);
        RunCopy(tell[1], server.Display());
    }
    close(tell[1]);
    // Only a copy that hangs takes the bound (five minutes).
    pollfd told{tell[0], POLLIN, 0};
    char word = 0;
    const bool changed = poll(&told, 1, 300000) == 1 && read(tell[0], &word, 1) == 1;
    close(tell[0]);
    if (!changed) {
        kill(mCopy, SIGKILL);
        FAIL() << "the copy did not get to the options (exit " << WaitForCopyEnd(mCopy, 300s) << "): " << Output()
               << ReadTextFile(LogPath());
    }

    kill(mCopy, SIGTERM);
    // The bound (five minutes) only stops a copy that never ends.
    const int code = WaitForCopyEnd(mCopy, 300s);
    ASSERT_NE(code, -1) << "the game did not end: " << Output();
    EXPECT_EQ(code, 0) << Output();
    const std::string log = ReadTextFile(LogPath());
    // Nothing ended the quit: no line of the watch's; the quit's lines are
    // in the log, whatever stderr did with them.
    EXPECT_TRUE(WatchLines(log).empty()) << log;
    EXPECT_NE(log.find("quit: SIGTERM"), std::string::npos) << log << Output();

    // The next start shows the option as the player left it.
    Start();
    EXPECT_EQ(GetSettings()->IsCustomCursor(), word == 'c') << log;
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuOptionsQuitTest, ::testing::ValuesIn(kMenuCases),
                         [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace menu_options_quit
