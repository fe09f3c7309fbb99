// A quit while the main thread waits on the workers (a font page decoded
// ahead of time, held in its worker as a library that never comes back
// would hold it) and the display stops answering just then (the X server, an
// Xvfb of the test's own, stopped with SIGSTOP, or ended): the game ends by
// itself, with exit code 0, and its log tells how. A copy of this process
// runs the whole program with the shipped data; the worker's hook stops or
// ends the server and sends the quit signal. With the server stopped, the
// main thread gives the worker up and goes on to a shutdown that waits on
// the display, which the quit's end watch ends ("... the game ends without
// it"); with the server ended, the loss is a quit as ever.
#include "app/GameHost.h"
#include "engine/app/App.h"
#include "engine/images/ImageFile.h"
#include "support/HangGuard.h"
#include "support/TestEnv.h"
#include "support/VirtualXServer.h"
#include "support/WorkerGate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

struct WorkersCase
{
    const char* name;
    // The server is stopped (SIGSTOP), else ended.
    bool stopped;
    // The line the log ends the quit with.
    const char* line;
};

void PrintTo(const WorkersCase& c, std::ostream* os)
{
    *os << c.name;
}

const WorkersCase kWorkersCases[] = {
    {"ServerStopped", true, "the game ends without it"},
    {"ServerEnded", false, "the connection to the display was lost"},
};

// Set before fork, read by the copy's worker.
pid_t gServer = -1;
bool gStop = true;

WorkerGate& Gate()
{
    static WorkerGate* gate = new WorkerGate();
    return *gate;
}

// Holds the worker of the first font page, then stops or ends the server and
// asks for the quit.
void HoldFontPage(const std::string& path)
{
    static const std::string suffix = "fonts/default.png";
    Gate().Hold(
        [&path](int held) {
            return held == 0 && path.size() >= suffix.size() &&
                   path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
        },
        [] {
            ::kill(gServer, gStop ? SIGSTOP : SIGTERM);
            ::kill(::getpid(), SIGTERM);
        });
}

class HeldWorkersQuitTest : public ::testing::TestWithParam<WorkersCase>
{
protected:
    void SetUp() override
    {
        mOld = fs::current_path();
        const fs::path dir = fs::path(mHome.Path()) / "run";
        fs::create_directories(dir / "assets");
        const fs::path source = fs::path(RZ_SOURCE_DIR) / "assets";
        for (const auto& entry : fs::directory_iterator(source))
            if (entry.path().filename() != "branding")
                fs::create_symlink(entry.path(), dir / "assets" / entry.path().filename());
        fs::current_path(dir);
    }

    void TearDown() override { fs::current_path(mOld); }

    TempDataHome mHome;
    fs::path mOld;
};

TEST_P(HeldWorkersQuitTest, TheGameEndsByItself)
{
    const WorkersCase& c = GetParam();
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    if (fs::exists("/dev/dri"))
        GTEST_SKIP() << "this machine has a display of its own (/dev/dri)";
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty()) << server.Log();
    gServer = server.Pid();
    gStop = c.stopped;
    const std::string display = server.Display();

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const HangGuard deadline("the held workers' quit", std::chrono::minutes(10));
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("DISPLAY", display.c_str(), 1);
        Gate().Close();
        SetImagePrefetchHookForTests(&HoldFontPage);
        StartOptions options;
        options.keepWorkingDirectory = true;
        options.randomSeed = 1;
        _exit(RunProgram(GetGameHost(), options));
    }
    // The bound (two minutes, where the watch acts within five seconds by
    // its own measure) only stops a copy that never ends.
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 2400 && !ended; ++i) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended)
            std::this_thread::sleep_for(50ms);
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    kill(server.Pid(), SIGCONT);

    const std::string log = ReadTextFile(mHome.UserFolder() + "/log.txt");
    ASSERT_TRUE(ended) << log;
    ASSERT_TRUE(WIFEXITED(status)) << log;
    EXPECT_EQ(WEXITSTATUS(status), 0) << log;
    // The signal is taken before the server's stop is met; a server's end
    // may be met first.
    if (c.stopped) {
        EXPECT_NE(log.find("quit: SIGTERM"), std::string::npos) << log;
    }
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Displays, HeldWorkersQuitTest, ::testing::ValuesIn(kWorkersCases),
                         [](const ::testing::TestParamInfo<WorkersCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
