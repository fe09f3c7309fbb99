// X errors that are not the game window's loss never reach Xlib's default
// handler (which prints "X Error of failed request" and ends the process
// with exit code 1). The built program runs under an X server of the test's
// own and a stand-in window manager that frames its window
// (support/FramingManager):
// - the frame is destroyed, taking the game's window with it, inside SDL's
//   translation of coordinates from it (SDL's event pump does that for each
//   move of the window inside its frame; support/displaycut, preloaded, cuts
//   just before the request reaches the server): the request fails about a
//   window that isn't the game's, which is passed over, and the window's end
//   is a quit like any other (its line, the settings saved, exit code 0);
// - the frames are kept unmapped, as by a window manager that is still
//   starting: SDL, finding no window manager's word on the root window, sets
//   the input focus on the window it just saw mapped, which is not viewable;
//   the failure is logged, the game reaches its main menu and quits as ever.
#include "ProgramRun.h"
#include "support/CaseNames.h"
#include "support/FolderStamps.h"
#include "support/FramingManager.h"
#include "support/HangGuard.h"
#include "support/VirtualXServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

struct RendererCase
{
    const char* label;
    // The renderer SDL is asked for: empty for its own choice.
    const char* renderer;
};

void PrintTo(const RendererCase& c, std::ostream* os)
{
    *os << c.label;
}

const RendererCase kRendererCases[] = {
    {"SdlsChoice", ""},
    {"DrawnBySoftware", "software"},
};

// How long the game may take to end: only a hang gets there.
constexpr int kEndWaitSteps = 2400; // 50 ms each: two minutes

class ForeignXErrorRun : public ProgramRun
{
protected:
    std::string UserFolder() const { return mData + "/Kestrune Games/Rizurude1"; }
    std::string LogPath() const { return UserFolder() + "/log.txt"; }
    std::string ArmPath() const { return mRoot + "/cut.arm"; }
    std::string CutDonePath() const { return mRoot + "/cut.done"; }

    // With `cut`, the first translation of coordinates from another
    // client's window once the arm file exists is cut.
    void StartOn(const std::string& display, const char* renderer, bool cut)
    {
        ProgramStart how;
        how.video = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + display};
        if (*renderer)
            how.video.push_back(std::string("SDL_RENDER_DRIVER=") + renderer);
        if (cut) {
            const std::string runtime = AddressSanitizerRuntime();
            how.video.push_back("LD_PRELOAD=" + (runtime.empty() ? "" : runtime + ":") + RZ_DISPLAYCUT_LIB);
            how.video.push_back("RZ_CUT_CALL=TranslateCoords");
            how.video.push_back("RZ_CUT_ARM=" + ArmPath());
            how.video.push_back("RZ_CUT_DONE=" + CutDonePath());
        }
        how.leakCheck = false;
        Start(how);
    }

    // The exit code once the game ended, 128 + the signal that ended it, or
    // -1 when it did not end (it is killed then).
    int WaitForEnd()
    {
        for (int step = 0; step < kEndWaitSteps; ++step) {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                return ExitCode(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
        return -1;
    }

    // Nothing of Xlib's, the X server's or the sanitizers' own words.
    void ExpectOnlyTheGamesWords()
    {
        const std::string output = Output();
        for (const char* foreign : {"X Error", "X connection to", "XIO", "Sanitizer", "runtime error"})
            EXPECT_EQ(output.find(foreign), std::string::npos) << foreign << " in: " << output;
    }
};

class FrameDestroyedTest : public ForeignXErrorRun, public ::testing::WithParamInterface<RendererCase>
{
};

TEST_P(FrameDestroyedTest, InsideSdlsTranslationFromItIsTheWindowsLoss)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    const HangGuard guard("FrameDestroyedTest", std::chrono::minutes(10));
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    FramingManager manager(server.Display(), FramingManager::Frames::Shown);
    ASSERT_TRUE(manager.Ready()) << server.Log();
    StartOn(server.Display(), GetParam().renderer, true);
    ASSERT_TRUE(WaitForLine(LogPath(), "run mainmenu window")) << Output();
    ASSERT_GE(manager.Framed(), 1);
    const PathStamp settingsBefore = StampOfPath(UserFolder() + "/settings.dat");

    std::ofstream(ArmPath()).put('\n');
    ASSERT_TRUE(manager.MoveWindows());
    const int code = WaitForEnd();
    ASSERT_NE(code, -1) << "the game went on: " << Output();
    EXPECT_EQ(ReadTextFile(CutDonePath()), "TranslateCoords\n");
    EXPECT_EQ(code, 0) << Output();
    ExpectOnlyTheGamesWords();
    const std::string log = ReadTextFile(LogPath());
    // The failed translation, passed over; then the quit of a window gone.
    EXPECT_NE(log.find("X error 3 in request 40.0 about 0x"), std::string::npos) << log;
    EXPECT_NE(log.find("(a window not the game's): passed over"), std::string::npos) << log;
    // (Learnt from the server's word, or from the next request about the
    // window that fails, whichever comes first.)
    const size_t quit = log.find("the game window was destroyed by another program (");
    ASSERT_NE(quit, std::string::npos) << log;
    EXPECT_NE(log.find("): quit\n", quit), std::string::npos) << log;
    EXPECT_EQ(log.find("while the game started"), std::string::npos) << log;
    // The quit's saves.
    const PathStamp settingsAfter = StampOfPath(UserFolder() + "/settings.dat");
    ASSERT_TRUE(settingsAfter.exists);
    EXPECT_TRUE(!settingsBefore.exists || settingsAfter.inode != settingsBefore.inode ||
                settingsAfter.modifiedNs != settingsBefore.modifiedNs);
}

INSTANTIATE_TEST_SUITE_P(Renderers, FrameDestroyedTest, ::testing::ValuesIn(kRendererCases),
                         LabelName<RendererCase>);

class FocusNotViewableTest : public ForeignXErrorRun, public ::testing::WithParamInterface<RendererCase>
{
};

TEST_P(FocusNotViewableTest, IsLoggedAndTheGameReachesItsMainMenu)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    const HangGuard guard("FocusNotViewableTest", std::chrono::minutes(10));
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    FramingManager manager(server.Display(), FramingManager::Frames::Hidden);
    ASSERT_TRUE(manager.Ready()) << server.Log();
    StartOn(server.Display(), GetParam().renderer, false);
    ASSERT_TRUE(WaitForLine(LogPath(), "run mainmenu window")) << Output();
    EXPECT_GE(manager.Framed(), 1);
    const std::string log = ReadTextFile(LogPath());
    EXPECT_NE(log.find("X error 8 in request 42.0 about 0x"), std::string::npos) << log;
    EXPECT_NE(log.find("(the input focus set on a window not viewable yet): passed over"), std::string::npos)
        << log;
    EXPECT_EQ(StopAndWait(SIGTERM), 0) << Output();
    ExpectOnlyTheGamesWords();
    const std::string after = ReadTextFile(LogPath());
    EXPECT_EQ(after.find("the game window was destroyed"), std::string::npos) << after;
    EXPECT_TRUE(StampOfPath(UserFolder() + "/settings.dat").exists);
}

INSTANTIATE_TEST_SUITE_P(Renderers, FocusNotViewableTest, ::testing::ValuesIn(kRendererCases),
                         LabelName<RendererCase>);

} // namespace
