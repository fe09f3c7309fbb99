// The built game against an X server seen through a proxy (tests/support
// XProxy) whose answers come late or stop coming: a display that answers
// every request late is not said to have gone silent, and the game reaches
// its main menu; a display that stops answering after the connection (while
// the window is made or shown, or in the start's steps) is told on stderr
// once it has been silent for five seconds, not before; a server that
// refuses the game is said as a refusal with its reason, however late the
// server answers a question the game asks after SDL's own attempt.
#include "ProgramRun.h"
#include "support/VirtualXServer.h"
#include "support/XProxy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// X requests the proxy finds in the game's talk.
constexpr int kCreateWindow = 1;
constexpr int kMapWindow = 8;
constexpr int kGetProperty = 20;

enum class Outcome {
    // The game reaches its main menu, never saying the display went silent.
    MainMenu,
    // The display's silence is told.
    ToldSilent,
    // The server's refusal is said, with its reason.
    Refused,
};

struct SlowDisplayCase
{
    const char* name;
    XProxy::Rule rule;
    // The server takes only the clients with its cookie, which the game
    // lacks.
    bool refusing;
    Outcome outcome;
    // Told once the start's steps have begun (else before).
    bool inTheSteps = false;
};

void PrintTo(const SlowDisplayCase& c, std::ostream* os)
{
    *os << c.name;
}

XProxy::Rule LateAnswers(std::chrono::milliseconds late, int pieces, int first = 1, int last = INT_MAX)
{
    XProxy::Rule rule;
    rule.late = late;
    rule.latePieces = pieces;
    rule.first = first;
    rule.last = last;
    return rule;
}

XProxy::Rule SilentAfter(std::vector<int> requests)
{
    XProxy::Rule rule;
    rule.silentAfter = std::move(requests);
    return rule;
}

const SlowDisplayCase kSlowDisplayCases[] = {
    // A slow link: each of the first twelve answers, the connections' among
    // them, comes 0.6 s late (SDL's video start alone waits for many more,
    // one after the other).
    {"TwelveAnswersLate", LateAnswers(600ms, 12), false, Outcome::MainMenu},
    {"SilentOnceTheWindowIsMade", SilentAfter({kCreateWindow}), false, Outcome::ToldSilent},
    {"SilentOnceTheWindowIsShown", SilentAfter({kMapWindow}), false, Outcome::ToldSilent},
    // The steps look for a quit on the window's properties.
    {"SilentInTheStartsSteps", SilentAfter({kMapWindow, kGetProperty}), false, Outcome::ToldSilent, true},
    // SDL's own attempt is answered at once; a second question would be
    // answered after four seconds.
    {"RefusedAndAskedAgainLate", LateAnswers(4000ms, 0, 2, 2), true, Outcome::Refused},
};

class SlowDisplayTest : public ProgramRun, public ::testing::WithParamInterface<SlowDisplayCase>
{
protected:
    // Waits until stderr holds text or the game ends; the bound (five
    // minutes) only stops a hang. The moment it was seen.
    bool WaitForError(const std::string& text, std::chrono::steady_clock::time_point& seen)
    {
        for (int i = 0; i < 6000 && mPid > 0; ++i) {
            if (ReadTextFile(ErrorsPath()).find(text) != std::string::npos) {
                seen = std::chrono::steady_clock::now();
                return true;
            }
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                mStatus = status;
            }
            std::this_thread::sleep_for(50ms);
        }
        seen = std::chrono::steady_clock::now();
        return ReadTextFile(ErrorsPath()).find(text) != std::string::npos;
    }
};

TEST_P(SlowDisplayTest, IsToldTruly)
{
    const SlowDisplayCase& c = GetParam();
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    if (fs::exists("/dev/dri"))
        GTEST_SKIP() << "this machine has a display of its own (/dev/dri)";
    const std::string cookies = mRoot + "/server-cookies";
    if (c.refusing)
        VirtualXServer::WriteCookieFile(cookies);
    VirtualXServer server(c.refusing ? cookies : "");
    ASSERT_FALSE(server.Display().empty()) << server.Log();
    XProxy proxy(server.Display(), c.rule);
    ASSERT_FALSE(proxy.Display().empty()) << "no free port for a display";
    ProgramStart how;
    how.video = {"SDL_RENDER_DRIVER=software", "DISPLAY=" + proxy.Display()};
    how.leakCheck = false;
    Start(how);

    const std::string userFolder = mData + "/Kestrune Games/Rizurude1";
    const std::string silent = "the display has not answered in 5 seconds (DISPLAY \"" + proxy.Display() +
                               "\", WAYLAND_DISPLAY unset); the game goes on waiting for it";
    switch (c.outcome) {
    case Outcome::MainMenu:
        ASSERT_TRUE(WaitForLine(userFolder + "/log.txt", "run mainmenu window")) << Output();
        EXPECT_EQ(StopAndWait(SIGTERM), 0) << Output();
        EXPECT_EQ(Output().find("has not answered"), std::string::npos) << Output();
        break;
    case Outcome::ToldSilent: {
        std::chrono::steady_clock::time_point seen;
        ASSERT_TRUE(WaitForError(silent, seen)) << Output();
        ASSERT_TRUE(proxy.Silent());
        // Not before five seconds of silence (it may come later on a busy
        // machine).
        EXPECT_GE(seen - proxy.SilentSince(), 5s);
        ASSERT_GT(mPid, 0) << "it ended: " << Output();
        const bool stepsBegan = ReadTextFile(userFolder + "/log.txt").find("int start\n") != std::string::npos;
        EXPECT_EQ(stepsBegan, c.inTheSteps) << Output();
        // Said once (the log echoes its lines there too).
        const std::vector<std::string> errors = TextLines(ReadTextFile(ErrorsPath()));
        EXPECT_EQ(std::count(errors.begin(), errors.end(), silent), 1) << Output();
        break;
    }
    case Outcome::Refused: {
        EXPECT_FALSE(WaitForLine(userFolder + "/log.txt", "run mainmenu window")) << "it runs on a refusing server";
        ASSERT_EQ(mPid, -1) << "it did not end";
        EXPECT_EQ(ExitCode(mStatus), 1) << Output();
        const std::vector<std::string> errors = TextLines(ReadTextFile(ErrorsPath()));
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.back(), "no display to show the game on: the X server refused the game (DISPLAY \"" +
                                     proxy.Display() +
                                     "\", WAYLAND_DISPLAY unset; \"Authorization required, but no authorization "
                                     "protocol specified\"); the game ends")
            << Output();
        EXPECT_EQ(Output().find("could be reached"), std::string::npos) << Output();
        EXPECT_TRUE(fs::is_empty(mData)) << fs::directory_iterator(mData)->path();
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SlowDisplayTest, ::testing::ValuesIn(kSlowDisplayCases),
                         [](const ::testing::TestParamInfo<SlowDisplayCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
