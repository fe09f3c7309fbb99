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

#include <cerrno>
#include <chrono>
#include <cstring>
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

// The quit's end watch is the second thread the main thread asks for (after
// the log's writer).
constexpr int kEndWatchThread = 2;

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

// The GL driver refused the threads it draws with, by support/threadrefuse
// (no limit the game can read foretells it): the driver waits for them for
// ever inside the first frame. The game does not wait with it: it ends by
// itself with its line (exit code 1), or, sent SIGTERM, with exit code 0,
// also when the quit's end watch was refused its thread too.
struct DriverRefusalCase
{
    const char* name;
    // SIGTERM sent at the first screen's line.
    bool sigterm;
    // The quit's end watch's thread refused as well.
    bool noEndWatch;
};

void PrintTo(const DriverRefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

const DriverRefusalCase kDriverRefusalCases[] = {
    {"EndsByItselfWithItsLine", false, false},
    {"SigtermEndsIt", true, false},
    {"SigtermEndsItWithoutTheEndWatch", true, true},
};

// The driver's words in the game's line.
const char* const kDriverLine = "The video driver did not come back from ";

class DriverThreadRefusedTest : public ThreadRefusalRun, public ::testing::WithParamInterface<DriverRefusalCase>
{
};

TEST_P(DriverThreadRefusedTest, TheGameNeverWaitsForItForEver)
{
    const DriverRefusalCase& c = GetParam();
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty()) << server.Log();
    const std::string note = mRoot + "/refused.txt";
    ProgramStart how;
    const std::string runtime = AddressSanitizerRuntime();
    how.video = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + server.Display(),
                 "LD_PRELOAD=" + (runtime.empty() ? "" : runtime + ":") + RZ_THREADREFUSE_LIB,
                 "RZ_REFUSE_DRIVER_THREADS=1", "RZ_REFUSE_THREAD_NOTE=" + note};
    if (c.noEndWatch)
        how.video.push_back("RZ_REFUSE_THREAD=" + std::to_string(kEndWatchThread));
    how.leakCheck = false;
    Start(how);
    ASSERT_TRUE(ReachesTheFirstScreen()) << "exit " << (mStatus >= 0 ? ExitCode(mStatus) : -1) << "\n"
                                      << Output() << ReadTextFile(LogPath());
    if (ReadTextFile(note).find("driver\n") == std::string::npos) {
        // A driver that asked for no thread (it draws without): nothing to
        // wait for.
        EXPECT_EQ(QuitAndWait(), 0) << Output();
        GTEST_SKIP() << "the GL driver asked for no thread of its own\n" << ReadTextFile(LogPath());
    }
    if (c.noEndWatch) {
        ASSERT_NE(ReadTextFile(note).find("main " + std::to_string(kEndWatchThread) + "\n"), std::string::npos);
        ASSERT_NE(ReadTextFile(LogPath()).find("No thread for the quit's end watch ("), std::string::npos)
            << ReadTextFile(LogPath());
    }
    int code = -1;
    if (c.sigterm) {
        code = QuitAndWait();
        EXPECT_EQ(code, 0) << Output() << ReadTextFile(LogPath());
        EXPECT_NE(ReadTextFile(LogPath()).find("SIGTERM"), std::string::npos) << ReadTextFile(LogPath());
    } else {
        code = WaitForExit();
        EXPECT_EQ(code, 1) << Output() << ReadTextFile(LogPath());
        EXPECT_NE(ReadTextFile(LogPath()).find(kDriverLine), std::string::npos) << ReadTextFile(LogPath());
        EXPECT_NE(Output().find(kDriverLine), std::string::npos) << Output();
    }
    for (const char* words : kAbortWords)
        EXPECT_EQ(Output().find(words), std::string::npos) << words << "\n" << Output();
}

INSTANTIATE_TEST_SUITE_P(Refusals, DriverThreadRefusedTest, ::testing::ValuesIn(kDriverRefusalCases),
                         [](const ::testing::TestParamInfo<DriverRefusalCase>& info) {
                             return std::string(info.param.name);
                         });

// A cgroup whose pids.max leaves the game a handful of threads (a
// container's pids limit, a service's TasksMax), under which the game runs
// as root: the GL driver is told to draw without threads before it loads,
// so the game plays, says which limit it met, and SIGTERM ends it with its
// saves. Made in the machine's pids controller (cgroup v2 at /sys/fs/cgroup,
// or a v1 "pids" hierarchy); skipped where none can be made.
struct CgroupLimitCase
{
    const char* name;
    int most;
};

void PrintTo(const CgroupLimitCase& c, std::ostream* os)
{
    *os << c.name;
}

const CgroupLimitCase kCgroupLimitCases[] = {{"FiveTasks", 5}, {"SixTasks", 6}, {"TwelveTasks", 12}};

// The folder under which a cgroup with a pids limit of the test's own can
// be made; empty when none can.
std::string PidsCgroupParent()
{
    if (geteuid() != 0)
        return {};
    const std::string v2 = "/sys/fs/cgroup";
    if (ReadTextFile(v2 + "/cgroup.controllers").find("pids") != std::string::npos) {
        std::ofstream(v2 + "/cgroup.subtree_control") << "+pids";
        if (ReadTextFile(v2 + "/cgroup.subtree_control").find("pids") != std::string::npos)
            return v2;
    }
    const std::string v1 = "/sys/fs/cgroup/pids";
    if (access((v1 + "/cgroup.procs").c_str(), W_OK) == 0)
        return v1;
    return {};
}

class CgroupLimitTest : public ThreadRefusalRun, public ::testing::WithParamInterface<CgroupLimitCase>
{
protected:
    void TearDown() override
    {
        ThreadRefusalRun::TearDown();
        if (!mCgroup.empty())
            rmdir(mCgroup.c_str());
    }

    std::string mCgroup;
};

TEST_P(CgroupLimitTest, TheGlDriverDrawsWithoutThreadsAndTheGamePlays)
{
    const CgroupLimitCase& c = GetParam();
    const std::string parent = PidsCgroupParent();
    if (parent.empty())
        GTEST_SKIP() << "no pids controller whose cgroups can be made here (cgroup v2 at /sys/fs/cgroup or v1 at "
                        "/sys/fs/cgroup/pids, as root)";
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty()) << server.Log();
    mCgroup = parent + "/rz-test-" + std::to_string(getpid()) + "-" + c.name;
    ASSERT_EQ(mkdir(mCgroup.c_str(), 0755), 0) << mCgroup << ": " << strerror(errno);
    {
        std::ofstream limit(mCgroup + "/pids.max");
        limit << c.most;
    }
    ASSERT_EQ(ReadTextFile(mCgroup + "/pids.max"), std::to_string(c.most) + "\n");
    const std::string wrapper = mRoot + "/in-cgroup";
    {
        std::ofstream script(wrapper);
        script << "#!/bin/sh\necho $$ > '" << mCgroup << "/cgroup.procs' || exit 120\nexec \"$@\"\n";
    }
    ASSERT_EQ(chmod(wrapper.c_str(), 0755), 0);
    ProgramStart how;
    how.video = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + server.Display()};
    how.wrapper = wrapper.c_str();
    how.leakCheck = false;
    Start(how);
    PlaysAndQuitsWithItsSaves();
    EXPECT_NE(ReadTextFile(LogPath()).find("threads left to start (the cgroup's pids.max): the GL driver draws without"),
              std::string::npos)
        << ReadTextFile(LogPath());
}

INSTANTIATE_TEST_SUITE_P(Limits, CgroupLimitTest, ::testing::ValuesIn(kCgroupLimitCases),
                         [](const ::testing::TestParamInfo<CgroupLimitCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
