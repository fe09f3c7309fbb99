// The built program under an X server of the test's own, with the
// sanitized build's leak check on: it reaches its main menu, is quit by
// SIGTERM and ends with exit code 0 and no leak reported. The GL driver
// that SDL loads (Mesa's, also under SDL's software renderer) would be
// unloaded as the display is closed, and the blocks it still held were
// reported at every exit, with frames in no module. With either renderer.
//
// The window's title here is the game's own, in plain ASCII: the game runs
// in the C locale, where SDL's setting of a title with other characters
// leaves Xlib's text property of it unfreed (a leak of SDL's, beside this
// test's point).
#include "ProgramRun.h"
#include "support/VirtualXServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

struct LeakCase
{
    const char* name;
    const char* renderer;
};

void PrintTo(const LeakCase& c, std::ostream* os)
{
    *os << c.name;
}

const LeakCase kLeakCases[] = {
    {"OpenGL", "opengl"},
    {"Software", "software"},
};

class LeakAtExitTest : public ProgramRun, public ::testing::WithParamInterface<LeakCase>
{
};

TEST_P(LeakAtExitTest, NothingLeftAtTheExit)
{
    const LeakCase& c = GetParam();
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty()) << server.Log();
    const std::string terms = mRun + "/assets/termins.xml";
    std::string table = ReadTextFile(terms);
    const std::string fixtureTitle = "Rizurude \u2013 \u0426\u0432\u0435\u0442";
    const size_t title = table.find(fixtureTitle);
    ASSERT_NE(title, std::string::npos);
    table.replace(title, fixtureTitle.size(), "Rizurude");
    ASSERT_TRUE(WriteTextFile(terms, table));
    ProgramStart how;
    how.video = {"SDL_VIDEODRIVER=x11", std::string("SDL_RENDER_DRIVER=") + c.renderer,
                 "DISPLAY=" + server.Display()};
    Start(how);
    const std::string logPath = mData + "/Kestrune Games/Rizurude1/log.txt";
    ASSERT_TRUE(WaitForLine(logPath, "run mainmenu window")) << Output();
    ASSERT_GT(mPid, 0) << ReadTextFile(logPath);

    EXPECT_EQ(StopAndWait(SIGTERM), 0) << Output();
    const std::string output = Output();
    EXPECT_EQ(output.find("LeakSanitizer"), std::string::npos) << output;
    EXPECT_NE(ReadTextFile(logPath).find("quit: SIGTERM from process " + std::to_string(getpid())),
              std::string::npos)
        << ReadTextFile(logPath);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeakAtExitTest, ::testing::ValuesIn(kLeakCases),
                         [](const ::testing::TestParamInfo<LeakCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
