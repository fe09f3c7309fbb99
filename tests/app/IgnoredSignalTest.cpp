// A quit signal the built game inherits as ignored stays ignored: started
// under nohup a hang-up, and started in the background by a shell script
// Ctrl+C (SIGINT) and Ctrl+\ (SIGQUIT), do not end it. Sent that signal in
// its main menu, it goes on; the SIGTERM sent after it is the quit its log
// names, and that quit saves and ends with exit code 0 as any quit does.
//
// The quit signals the game inherits blocked (a launcher that starts it
// from a thread that blocks them) are unblocked: each of them sent in its
// main menu is the quit its log names, with its saves and exit code 0.
//
// A quit signal pending as the game starts (a launcher received it while it
// had it blocked) is a quit too: the start takes it, its log names it once,
// the process ends with exit code 0, and the settings the player had are
// kept (the quit came before they were read, so nothing is written over
// them). It is never the signal's default action.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct IgnoredCase
{
    const char* name;
    int signal;
    const char* signalName;
    // The program that starts the game ignoring the signal; null when the
    // test ignores it itself before the game starts.
    const char* wrapper;
};

void PrintTo(const IgnoredCase& c, std::ostream* os)
{
    *os << c.name;
}

const IgnoredCase kIgnoredCases[] = {
    {"SighupUnderNohup", SIGHUP, "SIGHUP", "/usr/bin/nohup"},
    {"SighupIgnored", SIGHUP, "SIGHUP", nullptr},
    {"SigintIgnored", SIGINT, "SIGINT", nullptr},
    {"SigquitIgnored", SIGQUIT, "SIGQUIT", nullptr},
};

// Whether the signal is in the mask of /proc/<pid>/status named (e.g.
// "SigIgn": the process ignores it; "SigBlk": its main thread blocks it).
bool InMask(pid_t pid, const std::string& mask, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string name = mask + ":";
    while (std::getline(status, line)) {
        if (line.rfind(name, 0) == 0)
            return (std::stoull(line.substr(name.size()), nullptr, 16) >> (signal - 1) & 1) != 0;
    }
    ADD_FAILURE() << "no " << mask << " line for process " << pid;
    return false;
}

bool IgnoredBy(pid_t pid, int signal)
{
    return InMask(pid, "SigIgn", signal);
}

class IgnoredSignalTest : public ProgramRun, public ::testing::WithParamInterface<IgnoredCase>
{
};

TEST_P(IgnoredSignalTest, TheGameGoesOnUntilAQuitItDoesNotIgnore)
{
    const IgnoredCase& c = GetParam();
    if (c.wrapper && access(c.wrapper, X_OK) != 0)
        GTEST_SKIP() << "no " << c.wrapper;
    ProgramStart how;
    how.wrapper = c.wrapper;
    if (!c.wrapper)
        how.ignored = {c.signal};
    Start(how);
    const std::string userFolder = mData + "/Kestrune Games/Rizurude1";
    const std::string logPath = userFolder + "/log.txt";
    ASSERT_TRUE(WaitForLine(logPath, "run mainmenu window")) << Output();

    EXPECT_TRUE(IgnoredBy(mPid, c.signal));
    EXPECT_FALSE(IgnoredBy(mPid, SIGTERM));
    // The ignored signal is dropped as it is sent: the quit is the SIGTERM
    // sent after it. (A game that took it would mostly name it in its log,
    // being the first.)
    ASSERT_EQ(kill(mPid, c.signal), 0);
    EXPECT_EQ(StopAndWait(SIGTERM), 0) << Output();
    const std::vector<std::string> lines = TextLines(ReadTextFile(logPath));
    int quits = 0;
    for (const std::string& line : lines) {
        if (line.rfind("quit: SIG", 0) != 0)
            continue;
        ++quits;
        EXPECT_EQ(line.rfind("quit: SIGTERM from process " + std::to_string(getpid()), 0), 0u) << line;
    }
    EXPECT_EQ(quits, 1) << ReadTextFile(logPath);
    EXPECT_TRUE(fs::is_regular_file(userFolder + "/settings.dat")) << "the quit saved no settings";
}

INSTANTIATE_TEST_SUITE_P(Cases, IgnoredSignalTest, ::testing::ValuesIn(kIgnoredCases),
                         [](const ::testing::TestParamInfo<IgnoredCase>& info) {
                             return std::string(info.param.name);
                         });

// The quit signal sent; the game inherits all four blocked.
struct BlockedCase
{
    int signal;
    const char* name;
};

void PrintTo(const BlockedCase& c, std::ostream* os)
{
    *os << c.name;
}

const BlockedCase kBlockedCases[] = {
    {SIGTERM, "SIGTERM"},
    {SIGINT, "SIGINT"},
    {SIGHUP, "SIGHUP"},
    {SIGQUIT, "SIGQUIT"},
};

const int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

class BlockedSignalTest : public ProgramRun, public ::testing::WithParamInterface<BlockedCase>
{
};

TEST_P(BlockedSignalTest, AQuitSignalInheritedBlockedQuits)
{
    const BlockedCase& c = GetParam();
    ProgramStart how;
    how.blocked.assign(std::begin(kQuitSignals), std::end(kQuitSignals));
    Start(how);
    const std::string userFolder = mData + "/Kestrune Games/Rizurude1";
    const std::string logPath = userFolder + "/log.txt";
    ASSERT_TRUE(WaitForLine(logPath, "run mainmenu window")) << Output();

    // A game that left them blocked would play on with the signal pending.
    for (const int signal : kQuitSignals) {
        ASSERT_FALSE(InMask(mPid, "SigBlk", signal)) << strsignal(signal) << " still blocked";
        EXPECT_FALSE(IgnoredBy(mPid, signal)) << strsignal(signal);
    }
    ASSERT_EQ(kill(mPid, c.signal), 0);
    EXPECT_EQ(WaitForExit(), 0) << Output();
    const std::string quit = "quit: " + std::string(c.name) + " from process " + std::to_string(getpid());
    int quits = 0;
    for (const std::string& line : TextLines(ReadTextFile(logPath))) {
        if (line.rfind("quit: SIG", 0) != 0)
            continue;
        ++quits;
        EXPECT_EQ(line.rfind(quit, 0), 0u) << line;
    }
    EXPECT_EQ(quits, 1) << ReadTextFile(logPath);
    EXPECT_TRUE(fs::is_regular_file(userFolder + "/settings.dat")) << "the quit saved no settings";
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockedSignalTest, ::testing::ValuesIn(kBlockedCases),
                         [](const ::testing::TestParamInfo<BlockedCase>& info) {
                             return std::string(info.param.name);
                         });

class PendingSignalTest : public ProgramRun, public ::testing::WithParamInterface<BlockedCase>
{
};

TEST_P(PendingSignalTest, AQuitSignalPendingAtTheStartIsAQuit)
{
    const BlockedCase& c = GetParam();
    const std::string userFolder = mData + "/Kestrune Games/Rizurude1";
    const std::string logPath = userFolder + "/log.txt";
    const std::string settingsPath = userFolder + "/settings.dat";
    // A run before, whose quit wrote the player's settings.
    Start(ProgramStart());
    ASSERT_TRUE(WaitForLine(logPath, "run mainmenu window")) << Output();
    ASSERT_EQ(StopAndWait(SIGTERM), 0) << Output();
    const std::string settings = ReadTextFile(settingsPath);
    ASSERT_FALSE(settings.empty());

    ProgramStart how;
    how.pending = {c.signal};
    how.blocked.assign(std::begin(kQuitSignals), std::end(kQuitSignals));
    Start(how);
    const pid_t game = mPid;
    EXPECT_EQ(WaitForExit(), 0) << Output() << ReadTextFile(logPath);
    const std::string quit = "quit: " + std::string(c.name) + " from process " + std::to_string(game);
    int quits = 0;
    for (const std::string& line : TextLines(ReadTextFile(logPath))) {
        if (line.rfind("quit: SIG", 0) != 0)
            continue;
        ++quits;
        EXPECT_EQ(line.rfind(quit, 0), 0u) << line;
    }
    EXPECT_EQ(quits, 1) << ReadTextFile(logPath);
    EXPECT_NE(ReadTextFile(logPath).find("quit asked for during the start"), std::string::npos)
        << ReadTextFile(logPath);
    EXPECT_EQ(ReadTextFile(settingsPath), settings) << "the player's settings were not kept";
    EXPECT_FALSE(fs::exists(settingsPath + ".tmp"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PendingSignalTest, ::testing::ValuesIn(kBlockedCases),
                         [](const ::testing::TestParamInfo<BlockedCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
