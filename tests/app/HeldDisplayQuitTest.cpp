// A quit ends the built game in time also when the display stops answering:
// the X server (an Xvfb of the test's own) stopped with SIGSTOP, as a stalled
// ssh forwarding or a server held in a debugger stops, while the start's
// steps run or at the main menu; or the server's answers stopped reaching the
// game in the start's steps (a proxy between them). Then each quit signal:
// the main thread waits in a reply that never comes, and the quit's end
// watch ends the game: exit code 0, its one line naming the display that did
// not answer, and the player's files from before left as they were. The
// test waits as long as a busy machine needs; how soon the watch acts is its
// own measure, told in its line ("not ended 2.5 seconds after SIGTERM"),
// which must be inside five seconds.
#include "ProgramRun.h"
#include "support/QuitSignalCases.h"
#include "support/QuitWatch.h"
#include "support/VirtualXServer.h"
#include "support/XProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

constexpr int kMapWindow = 8;
constexpr int kGetProperty = 20;

enum class Hold {
    // The server stopped once the start's steps began ("int start"; with the
    // test's few data files the game may be further by then).
    ServerStoppedOnceTheStepsBegan,
    // The server stopped at the main menu.
    ServerStoppedAtTheMainMenu,
    // Nothing the server sends reaches the game once the steps look at the
    // window's properties.
    SilentInTheSteps,
};

struct HeldCase
{
    const char* name;
    Hold hold;
    QuitSignalCase signal;
};

void PrintTo(const HeldCase& c, std::ostream* os)
{
    *os << c.name << "_" << c.signal.name;
}

std::vector<HeldCase> AllCases()
{
    const std::pair<const char*, Hold> holds[] = {
        {"ServerStoppedOnceTheStepsBegan", Hold::ServerStoppedOnceTheStepsBegan},
        {"ServerStoppedAtTheMainMenu", Hold::ServerStoppedAtTheMainMenu},
        {"SilentInTheSteps", Hold::SilentInTheSteps},
    };
    std::vector<HeldCase> cases;
    for (const auto& [name, hold] : holds)
        for (const QuitSignalCase& signal : kQuitSignalCases)
            cases.push_back({name, hold, signal});
    return cases;
}

class HeldDisplayQuitTest : public ProgramRun, public ::testing::WithParamInterface<HeldCase>
{
protected:
    std::string UserFolder() const { return mData + "/Kestrune Games/Rizurude1"; }
    std::string LogPath() const { return UserFolder() + "/log.txt"; }

    // The player's files (all but the log), byte for byte.
    std::map<std::string, std::string> PlayerFiles() const { return PlayerFilesUnder(UserFolder()); }

    // Sends the signal and waits for the end; the exit code, -1 when it
    // did not end. The bound (two minutes, where the watch acts within five
    // seconds by its own measure) only stops a game that never ends.
    int QuitAndWait(int signal)
    {
        kill(mPid, signal);
        int status = 0;
        for (int i = 0; i < 2400; ++i) {
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                return ExitCode(status);
            }
            std::this_thread::sleep_for(50ms);
        }
        return -1;
    }
};

TEST_P(HeldDisplayQuitTest, TheQuitEndsTheGameWithoutTheDisplay)
{
    const HeldCase& c = GetParam();
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    if (fs::exists("/dev/dri"))
        GTEST_SKIP() << "this machine has a display of its own (/dev/dri)";
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty()) << server.Log();

    // A player's earlier run (without a display to wait on): its settings
    // and profile on disk.
    Start(ProgramStart());
    ASSERT_TRUE(WaitForLine(LogPath(), "run mainmenu window")) << Output();
    ASSERT_EQ(StopAndWait(SIGTERM), 0) << Output();
    const std::map<std::string, std::string> before = PlayerFiles();
    ASSERT_TRUE(before.count("settings.dat")) << Output();
    // The lines waited for below are the next start's.
    fs::remove(LogPath());

    ProgramStart how;
    how.video = {"SDL_RENDER_DRIVER=software", "DISPLAY=" + server.Display()};
    how.leakCheck = false;
    std::unique_ptr<XProxy> proxy;
    if (c.hold == Hold::SilentInTheSteps) {
        XProxy::Rule rule;
        rule.silentAfter = {kMapWindow, kGetProperty};
        proxy = std::make_unique<XProxy>(server.Display(), rule);
        ASSERT_FALSE(proxy->Display().empty()) << "no free port for a display";
        how.video = {"SDL_RENDER_DRIVER=software", "DISPLAY=" + proxy->Display()};
    }
    Start(how);
    std::unique_ptr<StoppedServer> stopped;
    switch (c.hold) {
    case Hold::ServerStoppedOnceTheStepsBegan:
        ASSERT_TRUE(WaitForLine(LogPath(), "int start")) << Output();
        stopped = std::make_unique<StoppedServer>(server.Pid());
        break;
    case Hold::ServerStoppedAtTheMainMenu:
        ASSERT_TRUE(WaitForLine(LogPath(), "run mainmenu window")) << Output();
        stopped = std::make_unique<StoppedServer>(server.Pid());
        break;
    case Hold::SilentInTheSteps:
        while (!proxy->Silent() && mPid > 0)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(proxy->Silent()) << Output();
        break;
    }
    ASSERT_GT(mPid, 0) << Output();

    EXPECT_EQ(QuitAndWait(c.signal.signal), 0) << Output();
    stopped.reset();

    // One line, by the watch, naming the display that did not answer, inside
    // five seconds of the signal by the watch's own measure.
    const std::string log = ReadTextFile(LogPath());
    const std::vector<std::string> lines = WatchLines(log);
    ASSERT_EQ(lines.size(), 1u) << Output();
    EXPECT_NE(lines[0].find(std::string(" after ") + c.signal.name + ", the display did not answer ("),
              std::string::npos)
        << lines[0];
    EXPECT_GT(WaitedSeconds(lines[0]), 0.0) << lines[0];
    EXPECT_LT(WaitedSeconds(lines[0]), 5.0) << lines[0];
    // Also on the terminal.
    EXPECT_EQ(WatchLines(ReadTextFile(ErrorsPath())), lines) << Output();
    // What the player had is there as it was.
    EXPECT_EQ(PlayerFiles(), before) << Output();
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldDisplayQuitTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<HeldCase>& info) {
                             return std::string(info.param.name) + "_" + info.param.signal.name;
                         });

} // namespace
