// Started where no display can be had (a session that ended as the game
// started, DISPLAY naming no server, no display named at all), the built
// game says so in one line on stderr and ends with a non-zero exit code
// before it writes its log or takes the user folder: it never runs unseen on
// a driver without a screen, keeping the folder from the player's next start,
// which works on a real display and is not told that the game is running.
// No library adds a line of its own that the game could have spared (Wayland
// is not tried where it can't be had). An X server that refuses the game is
// said as a refusal, with the server's reason. A display that takes the
// connection and never answers is told after five seconds, and a quit
// signal still ends the game then, with nothing written.
#include "ProgramRun.h"
#include "support/QuitSignalCases.h"
#include "support/SilentDisplay.h"
#include "support/VirtualXServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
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
    // XDG_RUNTIME_DIR set (libwayland says on stderr that it is not when
    // it is asked to connect).
    bool runtimeDir = true;
};

void PrintTo(const NoDisplayCase& c, std::ostream* os)
{
    *os << c.name;
}

const NoDisplayCase kNoDisplayCases[] = {
    {"DisplayNamesNoServer", nullptr, Display::NoServer},
    {"NoDisplayNamed", nullptr, Display::Unset},
    {"X11NamedAndNoServer", "x11", Display::NoServer},
    {"NoDisplayNorRuntimeDir", nullptr, Display::Unset, false},
    {"DisplayNamesNoServerNoRuntimeDir", nullptr, Display::NoServer, false},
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
    how.runtimeDir = c.runtimeDir;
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
    EXPECT_TRUE(fs::is_regular_file(userFolder + "/settings.dat")) << Output();
}

INSTANTIATE_TEST_SUITE_P(Cases, NoDisplayTest, ::testing::ValuesIn(kNoDisplayCases),
                         [](const ::testing::TestParamInfo<NoDisplayCase>& info) {
                             return std::string(info.param.name);
                         });

class RefusingServerTest : public ProgramRun
{
};

// The game has no cookie for the server (its HOME holds no .Xauthority, and
// XAUTHORITY is unset): the server says why it refuses, and the game says
// that it was refused, with that reason, not that no server could be
// reached.
TEST_F(RefusingServerTest, SaysTheRefusalWithTheServersReason)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    if (fs::exists("/dev/dri"))
        GTEST_SKIP() << "this machine has a display of its own (/dev/dri)";
    const std::string cookies = mRoot + "/server-cookies";
    VirtualXServer::WriteCookieFile(cookies);
    VirtualXServer server(cookies);
    ASSERT_FALSE(server.Display().empty()) << server.Log();
    ProgramStart how;
    how.video = {"SDL_RENDER_DRIVER=software", "DISPLAY=" + server.Display()};
    Start(how);

    const std::string userFolder = mData + "/Kestrune Games/Rizurude1";
    EXPECT_FALSE(WaitForLine(userFolder + "/log.txt", "run mainmenu window")) << "it runs on a refusing server";
    ASSERT_EQ(mPid, -1) << "it did not end";
    EXPECT_EQ(ExitCode(mStatus), 1) << Output();
    const std::vector<std::string> errors = TextLines(ReadTextFile(ErrorsPath()));
    ASSERT_FALSE(errors.empty());
    const std::string& line = errors.back();
    EXPECT_EQ(line, "no display to show the game on: the X server refused the game (DISPLAY \"" + server.Display() +
                        "\", WAYLAND_DISPLAY unset; \"Authorization required, but no authorization protocol "
                        "specified\"); the game ends")
        << Output();
    // Xlib's own attempt leaves the server's reason on stderr before the
    // game's line (libxcb writes it there itself): the same words, nothing
    // that says otherwise.
    for (size_t i = 0; i + 1 < errors.size(); ++i) {
        EXPECT_TRUE(errors[i].empty() || line.find("\"" + errors[i] + "\"") != std::string::npos)
            << "a line that is not the game's: " << errors[i];
    }
    EXPECT_EQ(Output().find("could be reached"), std::string::npos) << Output();
    EXPECT_TRUE(fs::is_empty(mData)) << fs::directory_iterator(mData)->path();
}

class SilentDisplayTest : public ProgramRun, public ::testing::WithParamInterface<QuitSignalCase>
{
protected:
    // Waits until stderr holds text, the game ends, or the bound (five
    // minutes, only to stop a hang) passes; true when found.
    bool WaitForError(const std::string& text)
    {
        for (int i = 0; i < 6000 && mPid > 0; ++i) {
            if (ReadTextFile(ErrorsPath()).find(text) != std::string::npos)
                return true;
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                mStatus = status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return ReadTextFile(ErrorsPath()).find(text) != std::string::npos;
    }

    // Waits for the game's end, as long as the bound (five minutes, only to
    // stop a hang); true when it ended.
    bool WaitForEnd()
    {
        for (int i = 0; i < 6000 && mPid > 0; ++i) {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                mStatus = status;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return mPid <= 0;
    }
};

TEST_P(SilentDisplayTest, IsToldAndAQuitSignalStillEndsTheGame)
{
    const QuitSignalCase& c = GetParam();
    SilentDisplay display;
    ASSERT_FALSE(display.Display().empty()) << "no free port for a display";
    ProgramStart how;
    how.video = {"SDL_RENDER_DRIVER=software", "DISPLAY=" + display.Display()};
    Start(how);

    const std::string told = "the display has not answered in 5 seconds (DISPLAY \"" + display.Display() +
                             "\", WAYLAND_DISPLAY unset); the game goes on waiting for it";
    ASSERT_TRUE(WaitForError(told)) << Output();
    ASSERT_GT(mPid, 0) << "it ended by itself: " << Output();
    EXPECT_TRUE(display.Called());
    ASSERT_EQ(kill(mPid, c.signal), 0);
    ASSERT_TRUE(WaitForEnd()) << "the quit signal did not end it";
    EXPECT_EQ(ExitCode(mStatus), 0) << Output();
    // Its one line, said once.
    EXPECT_EQ(ReadTextFile(ErrorsPath()), told + "\n");
    EXPECT_EQ(ReadTextFile(OutputPath()), "");
    EXPECT_TRUE(fs::is_empty(mData)) << fs::directory_iterator(mData)->path();
}

// Started under nohup, a hang-up while the game waits for the display does
// not end it; SIGTERM still does.
TEST_F(SilentDisplayTest, AnIgnoredHangUpStaysIgnoredWhileItWaits)
{
    SilentDisplay display;
    ASSERT_FALSE(display.Display().empty()) << "no free port for a display";
    ProgramStart how;
    how.video = {"SDL_RENDER_DRIVER=software", "DISPLAY=" + display.Display()};
    how.ignored = {SIGHUP};
    Start(how);
    ASSERT_TRUE(WaitForError("the display has not answered")) << Output();
    ASSERT_GT(mPid, 0) << "it ended by itself: " << Output();
    ASSERT_EQ(kill(mPid, SIGHUP), 0);
    // The system drops an ignored signal as it is sent; a game that took it
    // would end at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    ASSERT_EQ(waitpid(mPid, &status, WNOHANG), 0) << "the hang-up ended it: " << Output();
    ASSERT_EQ(kill(mPid, SIGTERM), 0);
    ASSERT_TRUE(WaitForEnd()) << "SIGTERM did not end it";
    EXPECT_EQ(ExitCode(mStatus), 0) << Output();
    EXPECT_TRUE(fs::is_empty(mData)) << fs::directory_iterator(mData)->path();
}

INSTANTIATE_TEST_SUITE_P(Signals, SilentDisplayTest, ::testing::ValuesIn(kQuitSignalCases),
                         [](const ::testing::TestParamInfo<QuitSignalCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
