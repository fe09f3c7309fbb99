// A quit signal the built game inherits as ignored stays ignored: started
// under nohup a hang-up, and started in the background by a shell script
// Ctrl+C (SIGINT) and Ctrl+\ (SIGQUIT), do not end it. Sent that signal in
// its main menu, it goes on; the SIGTERM sent after it is the quit its log
// names, and that quit saves and ends with exit code 0 as any quit does.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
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

// Whether the running process ignores the signal, as the system shows it
// (the "SigIgn" mask of /proc/<pid>/status).
bool IgnoredBy(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigIgn:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    }
    ADD_FAILURE() << "no SigIgn line for process " << pid;
    return false;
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

} // namespace
