// The built game as a launcher may leave it. Started with descriptors 0-2
// closed (`2>&-`, `<&- >&- 2>&-`: a service manager, a desktop's launcher),
// on an X server of the test's own, the game has /dev/null there once it
// runs, never a pipe or a socket of its own, and a quit ends it as any quit
// does: exit code 0, by the main thread with its saves or, when a busy
// machine holds the main thread, by the quit's end watch, which must be
// awake for it (a game whose watch never wakes again never ends; the test's
// bound only stops it). Also with the first look of its watch threads held until the
// connection to the X server begins (support/pollhold, preloaded), as threads
// a busy machine schedules late look: a watch whose pipe took descriptor 2
// would then wait on what stands in for stderr while the connection is made,
// and never wake again. Started with SIGCHLD ignored (a launcher that does
// not reap its children), the game runs with SIGCHLD at its default, so the
// programs it starts are its own to wait for.
#include "ProgramRun.h"
#include "support/FolderStamps.h"
#include "support/QuitWatch.h"
#include "support/VirtualXServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

struct ClosedCase
{
    const char* name;
    std::vector<int> closed;
    // The watch threads' first look held until the connection begins.
    bool held;
};

void PrintTo(const ClosedCase& c, std::ostream* os)
{
    *os << c.name;
}

const ClosedCase kClosedCases[] = {
    {"StderrClosed", {2}, false},
    {"StderrClosedWatchesHeld", {2}, true},
    {"AllClosed", {0, 1, 2}, false},
    {"AllClosedWatchesHeld", {0, 1, 2}, true},
};

// Only stops a game that never ends or never gets there (two minutes).
constexpr int kHangSteps = 2400; // 50 ms each

class LauncherStateRun : public ProgramRun
{
protected:
    std::string UserFolder() const { return mData + "/Kestrune Games/Rizurude1"; }
    std::string LogPath() const { return UserFolder() + "/log.txt"; }

    // Waits until the log says the main menu opened; false when the game
    // ended first or never got there.
    bool ReachesTheMainMenu()
    {
        for (int step = 0; step < kHangSteps && mPid > 0; ++step) {
            if (ReadTextFile(LogPath()).find("run mainmenu window\n") != std::string::npos)
                return true;
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                mStatus = status;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Sends the signal and waits for the end: the exit code, -1 when the
    // game did not end (it is killed then).
    int QuitAndWait(int signal)
    {
        return SignalAndWait(signal, kHangSteps);
    }
};

// What a descriptor of the running game leads to ("/dev/null",
// "pipe:[123]", "socket:[456]"); empty when it is closed.
std::string DescriptorTarget(pid_t pid, int fd)
{
    std::error_code error;
    const fs::path target = fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error);
    return error ? std::string() : target.string();
}

class ClosedStreamsTest : public LauncherStateRun, public ::testing::WithParamInterface<ClosedCase>
{
};

TEST_P(ClosedStreamsTest, TheGameRunsAndQuitsWithItsStandardStreamsOnDevNull)
{
    const ClosedCase& c = GetParam();
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty()) << server.Log();

    ProgramStart how;
    how.video = {"SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software", "DISPLAY=" + server.Display()};
    how.closed = c.closed;
    how.leakCheck = false;
    if (c.held) {
        const std::string runtime = AddressSanitizerRuntime();
        how.video.push_back("LD_PRELOAD=" + (runtime.empty() ? "" : runtime + ":") + RZ_POLLHOLD_LIB);
        how.video.push_back("RZ_HOLD_FIRST_POLLS=1");
    }
    Start(how);
    ASSERT_TRUE(ReachesTheMainMenu()) << ReadTextFile(LogPath());
    ASSERT_GT(mPid, 0) << ReadTextFile(LogPath());

    for (int fd = 0; fd <= 2; ++fd) {
        SCOPED_TRACE(fd);
        const std::string target = DescriptorTarget(mPid, fd);
        const bool wasClosed = std::find(c.closed.begin(), c.closed.end(), fd) != c.closed.end();
        if (wasClosed) {
            EXPECT_EQ(target, "/dev/null");
        }
        EXPECT_EQ(target.rfind("pipe:", 0), std::string::npos) << target;
        EXPECT_EQ(target.rfind("socket:", 0), std::string::npos) << target;
    }

    EXPECT_EQ(QuitAndWait(SIGTERM), 0) << ReadTextFile(LogPath());
    const std::string log = ReadTextFile(LogPath());
    EXPECT_NE(log.find("quit: SIGTERM from process " + std::to_string(getpid())), std::string::npos) << log;
    // Ended by the main thread with its saves, or, on a machine too busy for
    // the main thread to finish in the watch's time, by the end watch, which
    // says so (and what was saved): either way the watch was awake.
    if (WatchLines(log).empty()) {
        EXPECT_TRUE(fs::is_regular_file(UserFolder() + "/settings.dat")) << "the quit saved no settings\n" << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Launchers, ClosedStreamsTest, ::testing::ValuesIn(kClosedCases),
                         [](const ::testing::TestParamInfo<ClosedCase>& info) {
                             return std::string(info.param.name);
                         });

// Whether the running process ignores the signal, as the system shows it
// (the "SigIgn" mask of /proc/<pid>/status).
bool IgnoresSignal(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigIgn:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    }
    ADD_FAILURE() << "no SigIgn line for process " << pid;
    return false;
}

using ChildSignalTest = LauncherStateRun;

TEST_F(ChildSignalTest, TheGameStartedWithChildSignalIgnoredRunsWithItsDefault)
{
    ProgramStart how;
    how.ignored = {SIGCHLD};
    Start(how);
    ASSERT_TRUE(WaitForLine(LogPath(), "run mainmenu window")) << Output();
    ASSERT_GT(mPid, 0) << Output();
    EXPECT_FALSE(IgnoresSignal(mPid, SIGCHLD));
    EXPECT_EQ(QuitAndWait(SIGTERM), 0) << Output();
}

} // namespace
