// The built game when the system refuses it threads. std::thread and
// std::async throw when no thread can be made, and a throw nobody catches
// ends the process with no word of the game's; every thread the game asks
// for has a way without it instead (the work done by the thread that asked)
// or ends the start with a line of the game's. Refused by the system itself
// (the user's processes limited to a handful: RLIMIT_NPROC, which holds for
// every user but root, so the game runs as a user of its own there; on an X
// server too, where the GL driver would wait forever for the threads it was
// refused) and by
// support/threadrefuse, preloaded, which refuses the threads the main thread
// asks for one at a time, and those asked for elsewhere (the sound library's
// mixer). Each run reaches the first screen, and SIGTERM ends it with exit code
// 0 and its saves made; none ends by an abort.
#include "ProgramRun.h"
#include "support/FolderStamps.h"
#include "support/PlayerIdentity.h"
#include "support/VirtualXServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// Only stops a game that never ends or never gets there (five minutes).
constexpr int kHangSteps = 6000; // 50 ms each

// The lines no run may have: the runtime's words for an abort.
const char* const kAbortWords[] = {"terminate called", "std::system_error", "Aborted", "AddressSanitizer"};

class ThreadRefusalRun : public ProgramRun
{
protected:
    // The game's own assets, with everything it reads ahead on threads of
    // its own at the start (images, font descriptors, sounds).
    void SetUp() override
    {
        ProgramRun::SetUp();
        fs::remove_all(mRun + "/assets");
        fs::create_directory_symlink(fs::path(RZ_SOURCE_DIR) / "assets", mRun + "/assets");
    }

    std::string UserFolder() const { return mData + "/Kestrune Games/Rizurude1"; }
    std::string LogPath() const { return UserFolder() + "/log.txt"; }

    // Waits until the log says the first screen opened (the logos, or the
    // main menu); false when the game ended first (mStatus then holds how)
    // or never got there.
    bool ReachesTheFirstScreen()
    {
        for (int step = 0; step < kHangSteps && mPid > 0; ++step) {
            const std::string log = ReadTextFile(LogPath());
            if (log.find("run logos window\n") != std::string::npos ||
                log.find("run mainmenu window\n") != std::string::npos)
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

    // Sends SIGTERM and waits for the end: the exit code, -1 when the game
    // did not end (it is killed then).
    int QuitAndWait()
    {
        return SignalAndWait(SIGTERM, kHangSteps);
    }

    // The run as every case expects it: the first screen, then a quit by
    // SIGTERM with exit code 0, the settings saved and no abort.
    void PlaysAndQuitsWithItsSaves()
    {
        ASSERT_TRUE(ReachesTheFirstScreen()) << "exit " << (mStatus >= 0 ? ExitCode(mStatus) : -1) << "\n"
                                          << Output() << ReadTextFile(LogPath());
        EXPECT_EQ(QuitAndWait(), 0) << Output();
        const std::string log = ReadTextFile(LogPath());
        EXPECT_NE(log.find("quit: SIGTERM from process " + std::to_string(getpid())), std::string::npos) << log;
        EXPECT_TRUE(fs::is_regular_file(UserFolder() + "/settings.dat")) << "the quit saved no settings\n" << log;
        const std::string output = Output();
        for (const char* words : kAbortWords)
            EXPECT_EQ(output.find(words), std::string::npos) << words << "\n" << output;
    }

    // The game's own lines about threads it was refused.
    std::vector<std::string> RefusalLines() const
    {
        std::vector<std::string> lines;
        std::ifstream log(LogPath());
        for (std::string line; std::getline(log, line);)
            if (line.rfind("No thread for ", 0) == 0)
                lines.push_back(line);
        return lines;
    }
};

// The threads support/threadrefuse refuses.
struct RefusalCase
{
    std::string name;
    // The nth thread the main thread asks for (from 1); 0: none.
    int nth = 0;
    // Every thread another thread asks for.
    bool offMain = false;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// More than the main thread asks for on its way to the first screen and out,
// so the last cases refuse nothing it asks for.
constexpr int kMostMainThreads = 24;

std::vector<RefusalCase> RefusalCases()
{
    std::vector<RefusalCase> cases;
    for (int nth = 1; nth <= kMostMainThreads; ++nth)
        cases.push_back({"MainThreadsNumber" + std::to_string(nth), nth, false});
    cases.push_back({"EveryThreadOffTheMainThread", 0, true});
    cases.push_back({"FirstOnTheMainThreadAndEveryOneOff", 1, true});
    return cases;
}

class ThreadRefusedInTurnTest : public ThreadRefusalRun, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(ThreadRefusedInTurnTest, TheGameDoesTheWorkWithoutItAndQuitsWithItsSaves)
{
    const RefusalCase& c = GetParam();
    const std::string note = mRoot + "/refused.txt";
    ProgramStart how;
    const std::string runtime = AddressSanitizerRuntime();
    how.video.push_back("LD_PRELOAD=" + (runtime.empty() ? "" : runtime + ":") + RZ_THREADREFUSE_LIB);
    how.video.push_back("RZ_REFUSE_THREAD=" + std::to_string(c.nth));
    how.video.push_back(std::string("RZ_REFUSE_THREADS_OFF_MAIN=") + (c.offMain ? "1" : "0"));
    how.video.push_back("RZ_REFUSE_THREAD_NOTE=" + note);
    Start(how);
    PlaysAndQuitsWithItsSaves();
    const std::string refused = ReadTextFile(note);
    std::string told;
    for (const std::string& line : RefusalLines())
        told += line + "\n";
    RecordProperty("refused", refused);
    RecordProperty("told", told);
    std::cout << "refused:\n" << refused << "the game's lines:\n" << told;
}

INSTANTIATE_TEST_SUITE_P(Refusals, ThreadRefusedInTurnTest, ::testing::ValuesIn(RefusalCases()),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// The user's processes limited so that the game gets no thread, or a few:
// as root (whom the limit never holds) the game runs as a user of its own
// that has no other process.
struct ProcessLimitCase
{
    const char* name;
    int processes;
    // On an X server of the test's own, drawn by SDL's GL renderer (the GL
    // driver's own threads count too); headless otherwise.
    bool onX = false;
};

void PrintTo(const ProcessLimitCase& c, std::ostream* os)
{
    *os << c.name;
}

const ProcessLimitCase kProcessLimitCases[] = {
    {"NoThreadAtAll", 1}, {"OneThread", 2}, {"TwoThreads", 3}, {"ThreeThreads", 4},
    {"FiveThreads", 6},   {"SevenThreads", 8}, {"FifteenThreads", 16},
    {"NoThreadAtAllOnX", 1, true}, {"ThreeThreadsOnX", 4, true}, {"FifteenThreadsOnX", 16, true},
};

class ProcessLimitTest : public ThreadRefusalRun, public ::testing::WithParamInterface<ProcessLimitCase>
{
};

TEST_P(ProcessLimitTest, TheGameRunsWithTheThreadsItGetsAndQuitsWithItsSaves)
{
    const ProcessLimitCase& c = GetParam();
    if (access("/usr/bin/prlimit", X_OK) != 0 || access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "no prlimit or setpriv";
    if (geteuid() != 0)
        GTEST_SKIP() << "not root: the limit counts every process of the user running the tests";
    // A user of the game's own, with no process but the game: one per test
    // process (by its id, unique while it runs), so tests run side by side
    // never share one.
    const uid_t user = 1000000 + static_cast<uid_t>(getpid());
    ASSERT_EQ(chmod(mRoot.c_str(), 0755), 0);
    PlayerIdentity::GiveTo(mData, user, user);
    const std::string wrapper = mRoot + "/limited";
    {
        std::ofstream script(wrapper);
        script << "#!/bin/sh\nexec /usr/bin/prlimit --nproc=" << c.processes << ":" << c.processes
               << " /usr/bin/setpriv --reuid=" << user << " --regid=" << user << " --clear-groups \"$@\"\n";
    }
    ASSERT_EQ(chmod(wrapper.c_str(), 0755), 0);
    ProgramStart how;
    std::unique_ptr<VirtualXServer> server;
    if (c.onX) {
        if (!VirtualXServer::Available())
            GTEST_SKIP() << "no Xvfb";
        server = std::make_unique<VirtualXServer>();
        ASSERT_FALSE(server->Display().empty()) << server->Log();
        how.video = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + server->Display()};
    }
    how.wrapper = wrapper.c_str();
    // The leak check at the exit stops the process with a thread of its
    // own, which the limit refuses too.
    how.leakCheck = false;
    Start(how);
    PlaysAndQuitsWithItsSaves();
    if (c.processes == 1) {
        // No thread at all: each of the game's own is done without.
        const std::vector<std::string> told = RefusalLines();
        EXPECT_FALSE(told.empty()) << ReadTextFile(LogPath());
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, ProcessLimitTest, ::testing::ValuesIn(kProcessLimitCases),
                         [](const ::testing::TestParamInfo<ProcessLimitCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
