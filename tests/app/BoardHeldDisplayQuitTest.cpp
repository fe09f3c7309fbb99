// A quit on the board ends the game in time also when the display stops
// answering: a picture partly painted, its progress on disk, then the X
// server (an Xvfb of the test's own) stopped with SIGSTOP and the main
// thread held in its next reply; then each quit signal. The quit's end watch
// ends the game: exit code 0, its one line naming the signal and the display
// that did not answer, inside five seconds by its own measure, and the
// player's files (the picture's progress, the settings, the profile) left
// byte for byte as they were: nothing was queued to save, and the settings'
// save of the quit never came. The game runs in a copy of this process that
// goes to the board with the frames of the tests, with the end watch as the
// program runs it, then runs the frames in real time as the program does.
#include "BoardCopy.h"
#include "engine/app/App.h"
#include "engine/files/SaveWriter.h"
#include "engine/display/DisplaySilence.h"
#include "game/RoadSupport.h"
#include "support/QuitSignalCases.h"
#include "support/QuitWatch.h"
#include "support/VirtualXServer.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// What the copy ends with when it could not reach the board.
constexpr int kNotReached = 3;

class BoardHeldDisplayQuitTest : public BoardCopyFixture, public ::testing::WithParamInterface<QuitSignalCase>
{
protected:
    // In the copy: the board with two regions painted and their progress
    // written; then it tells the test (tell), waits for its word (go: the
    // server is stopped by then), and tells again once the main thread waits
    // on the display, which it does from its next frame on.
    [[noreturn]] void RunCopy(int tell, int go, const std::string& display)
    {
        CopyWatches watches;
        if (!CopyToBoard(display, watches))
            _exit(kNotReached);
        PaintRegions(2);
        if (HasFailure() || PaintedRegions().size() != 2u)
            _exit(kNotReached);
        // The progress each paint queued is on disk.
        DrainSaves();
        char word = 1;
        if (write(tell, &word, 1) != 1 || read(go, &word, 1) != 1)
            _exit(kNotReached);
        std::thread held([tell] {
            while (!DisplaySilence().Now().waiting)
                std::this_thread::sleep_for(5ms);
            const char said = 2;
            [[maybe_unused]] const ssize_t written = write(tell, &said, 1);
        });
        held.detach();
        // From here as RunProgram runs it.
        SetFixedFrameStep(0);
        while (!Globals().mQuit)
            RunFrame();
        ShutdownProgram();
        watches.deadline.reset();
        std::fflush(nullptr);
        _exit(0);
    }

    // Reads one word from the copy; false when it ended instead.
    bool Hear(int from)
    {
        char word = 0;
        return read(from, &word, 1) == 1;
    }

    // Waits for the copy's end: its exit code, 128 + the signal that ended
    // it, or -1 when it did not end (it is killed then). The bound (two
    // minutes, where the watch acts within five seconds by its own measure)
    // only stops a copy that never ends.
    int WaitForCopy()
    {
        return WaitForCopyEnd(mCopy, std::chrono::seconds(120));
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

TEST_P(BoardHeldDisplayQuitTest, TheQuitEndsTheGameWithoutTheDisplay)
{
    const QuitSignalCase& c = GetParam();
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    if (std::filesystem::exists("/dev/dri"))
        GTEST_SKIP() << "this machine has a display of its own (/dev/dri)";
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty()) << server.Log();

    int tell[2];
    int go[2];
    ASSERT_EQ(pipe(tell), 0);
    ASSERT_EQ(pipe(go), 0);
    std::fflush(nullptr);
    mCopy = fork();
    ASSERT_GE(mCopy, 0);
    if (mCopy == 0) {
        close(tell[0]);
        close(go[1]);
        RunCopy(tell[1], go[0], server.Display());
    }
    close(tell[1]);
    close(go[0]);
    const bool onTheBoard = Hear(tell[0]);
    if (!onTheBoard) {
        close(tell[0]);
        close(go[1]);
        FAIL() << "the copy did not reach the board (exit " << WaitForCopy() << "): " << Output();
    }

    // What the player has on disk: the picture's progress among it.
    const std::string folder = mHome.UserFolder();
    const std::map<std::string, std::string> before = PlayerFilesUnder(folder);
    // The settings and the profile in the user folder, the picture's
    // progress in the player's folder below it.
    ASSERT_TRUE(before.count("settings.dat")) << Output();
    ASSERT_GE(before.size(), 3u) << "no profile saved: " << Output();
    ASSERT_TRUE(std::any_of(before.begin(), before.end(),
                            [](const auto& file) { return file.first.find('/') != std::string::npos; }))
        << "no picture progress saved: " << Output();

    std::unique_ptr<StoppedServer> stopped = std::make_unique<StoppedServer>(server.Pid());
    const char word = 1;
    EXPECT_EQ(write(go[1], &word, 1), 1);
    close(go[1]);
    const bool held = Hear(tell[0]);
    close(tell[0]);
    ASSERT_TRUE(held) << "the copy ended before it waited on the display: " << Output();

    kill(mCopy, c.signal);
    const int code = WaitForCopy();
    stopped.reset();
    ASSERT_NE(code, -1) << "the game did not end: " << Output();
    EXPECT_EQ(code, 0) << Output();

    // One line, by the watch, naming the signal and the display that did not
    // answer, inside five seconds of the signal by the watch's own measure;
    // the quit's own saves never came.
    const std::string log = ReadTextFile(LogPath());
    const std::vector<std::string> lines = WatchLines(log);
    ASSERT_EQ(lines.size(), 1u) << log << Output();
    EXPECT_NE(lines[0].find(std::string(" after ") + c.name + ", the display did not answer ("),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("the settings and a stroke in progress are not saved"), std::string::npos) << lines[0];
    EXPECT_GT(WaitedSeconds(lines[0]), 0.0) << lines[0];
    EXPECT_LT(WaitedSeconds(lines[0]), 5.0) << lines[0];
    // Also on the terminal.
    EXPECT_EQ(WatchLines(Output()), lines) << Output();
    // What the player had is there as it was.
    EXPECT_EQ(PlayerFilesUnder(folder), before) << Output();
}

INSTANTIATE_TEST_SUITE_P(Signals, BoardHeldDisplayQuitTest, ::testing::ValuesIn(kQuitSignalCases),
                         [](const ::testing::TestParamInfo<QuitSignalCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
