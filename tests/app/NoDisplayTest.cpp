// Started where no display can be had (a session that ended as the game
// started, DISPLAY naming no server, no display named at all), the built
// game says so in one line on stderr and ends with a non-zero exit code
// before it writes its log or takes the user folder: it never runs unseen on
// a driver without a screen, keeping the folder from the player's next start,
// which works on a real display and is not told that the game is running.
#include "ProgramRun.h"
#include "support/VirtualXServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Display {
    // DISPLAY names a server that is not there.
    NoServer,
    // Neither DISPLAY nor WAYLAND_DISPLAY is set.
    Unset,
};

struct NoDisplayCase
{
    const char* name;
    // SDL_VIDEODRIVER, or null when it is not set.
    const char* driver;
    Display display;
};

void PrintTo(const NoDisplayCase& c, std::ostream* os)
{
    *os << c.name;
}

const NoDisplayCase kNoDisplayCases[] = {
    {"DisplayNamesNoServer", nullptr, Display::NoServer},
    {"NoDisplayNamed", nullptr, Display::Unset},
    {"X11NamedAndNoServer", "x11", Display::NoServer},
};

// A display number no X server of this machine has: no socket and no lock
// file. Servers that pick their own number (the tests' own) take the lowest
// free ones, far below.
std::string AbsentDisplay()
{
    for (int n = 5000 + static_cast<int>(getpid() % 1000);; ++n) {
        const std::string number = std::to_string(n);
        if (!fs::exists("/tmp/.X11-unix/X" + number) && !fs::exists("/tmp/.X" + number + "-lock"))
            return ":" + number;
    }
}

class NoDisplayTest : public ProgramRun, public ::testing::WithParamInterface<NoDisplayCase>
{
};

TEST_P(NoDisplayTest, SaysSoAndEndsBeforeItTakesTheUserFolder)
{
    const NoDisplayCase& c = GetParam();
    // Where the console's own display can be had, SDL takes it: that is a
    // screen.
    if (fs::exists("/dev/dri"))
        GTEST_SKIP() << "this machine has a display of its own (/dev/dri)";
    const std::string display = AbsentDisplay();
    ProgramStart how;
    how.video = {"SDL_RENDER_DRIVER=software"};
    if (c.driver)
        how.video.push_back(std::string("SDL_VIDEODRIVER=") + c.driver);
    if (c.display == Display::NoServer)
        how.video.push_back("DISPLAY=" + display);
    Start(how);

    const std::string userFolder = mData + "/Kestrune Games/Rizurude1";
    // It ends by itself; a game that runs unseen shows its main menu.
    EXPECT_FALSE(WaitForLine(userFolder + "/log.txt", "run mainmenu window")) << "it runs without a display";
    ASSERT_EQ(mPid, -1) << "it did not end";
    EXPECT_NE(ExitCode(mStatus), 0);
    const std::vector<std::string> errors = TextLines(ReadTextFile(ErrorsPath()));
    ASSERT_EQ(errors.size(), 1u) << Output();
    EXPECT_EQ(errors[0].rfind("no display to show the game on: ", 0), 0u) << errors[0];
    const std::string named = c.display == Display::NoServer ? "DISPLAY \"" + display + "\"" : "DISPLAY unset";
    EXPECT_NE(errors[0].find(named + ", WAYLAND_DISPLAY unset"), std::string::npos) << errors[0];
    if (c.driver) {
        EXPECT_NE(errors[0].find(std::string("SDL_VIDEODRIVER, \"") + c.driver + "\""), std::string::npos)
            << errors[0];
    }
    EXPECT_EQ(ReadTextFile(OutputPath()), "");
    // Nothing was made or written in the data folder: no log, no settings,
    // no profile, no folder to lock.
    EXPECT_TRUE(fs::is_empty(mData)) << fs::directory_iterator(mData)->path();

    // The next start, on a real display, has the user folder to itself.
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb for the next start";
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty());
    ProgramStart next;
    next.video = {"SDL_RENDER_DRIVER=software", "DISPLAY=" + server.Display()};
    next.leakCheck = false;
    Start(next);
    ASSERT_TRUE(WaitForLine(userFolder + "/log.txt", "run mainmenu window")) << Output();
    EXPECT_EQ(StopAndWait(SIGTERM), 0) << Output();
    const std::string log = ReadTextFile(userFolder + "/log.txt");
    EXPECT_EQ(log.find("in use by another copy"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_regular_file(userFolder + "/settings.dat"));
}

INSTANTIATE_TEST_SUITE_P(Cases, NoDisplayTest, ::testing::ValuesIn(kNoDisplayCases),
                         [](const ::testing::TestParamInfo<NoDisplayCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
