// A log.txt whose disk never answers a write again, from the quit on: the
// built game, as its own process, at its main menu, gets SIGTERM while no
// write to its log.txt comes back (held at the system call itself, below
// any library: the test answers the game's writes and never those to
// log.txt). The game still ends, by itself, with exit code 0 and its
// settings saved; the quit's line reached stderr. How long it took is
// recorded, not asserted: the bound only stops a game that never ends.
#include "ProgramRun.h"

#include "support/WriteHold.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Steps of 50 ms the game is given to end (a minute; only a hang takes it).
constexpr int kEndSteps = 1200;

class LogHeldQuitTest : public ProgramRun
{
};

TEST_F(LogHeldQuitTest, TheGameEndsWithItsSavesWhenLogWritesNeverReturn)
{
    if (!WriteHold::Available())
        GTEST_SKIP() << "no write filter on this architecture";
    const std::string userFolder = mData + "/Kestrune Games/Rizurude1";
    const std::string logPath = userFolder + "/log.txt";
    const std::string settingsPath = userFolder + "/settings.dat";

    WriteHold hold;
    ProgramStart how;
    how.writeHold = &hold;
    Start(how);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(WaitForLine(logPath, "run mainmenu window")) << ReadTextFile(logPath) << Output();
    // A first start has no settings on disk: only the quit writes them.
    ASSERT_FALSE(fs::exists(settingsPath));

    // From here no write to log.txt comes back; the quit's line is the
    // first the log's thread meets there.
    hold.HoldFile(logPath);
    const auto signalled = std::chrono::steady_clock::now();
    const int code = SignalAndWait(SIGTERM, kEndSteps);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                            signalled);
    RecordProperty("milliseconds_to_end", static_cast<int>(took.count()));
    ASSERT_NE(code, -1) << "the game did not end with log.txt's writes held (" << hold.Held()
                        << " held): " << Output();
    EXPECT_EQ(code, 0) << Output();
    EXPECT_GE(hold.Held(), 1) << "no write to log.txt was held";
    EXPECT_TRUE(fs::is_regular_file(settingsPath)) << "the quit saved no settings: " << Output();
    EXPECT_NE(Output().find("quit: SIGTERM"), std::string::npos) << Output();
}

} // namespace
