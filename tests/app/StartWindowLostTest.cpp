// The game window destroyed by another program while the game makes it, and
// the X server ended at a random moment of the start. Under an X server of
// the test's own, the first window is destroyed just before a chosen
// request of the game about it reaches the server (support/displaycut,
// preloaded: as soon as it exists, or as SDL sets its properties; Xlib's
// default handler of the failed request would end the process with
// exit()), or a stand-in window manager (support/MapRedirect) destroys one
// of the game's windows: the window SDL makes anew for the renderer as soon
// as the server made it, or the window that asks to be mapped (SDL waits
// for a window to map, which a destroyed window never does). Each time the built program
// ends the start with one line, in its log and on stderr, and exit code 1;
// nothing in the user folder but the log changes, and the next start has
// the folder to itself.
// The server ended 0 to 0.3 s after the log's "create window" (the renderer
// is made then, and the GL driver asks libxcb directly) ends the start the
// same way, or, once the start is done, is a quit with exit code 0; never a
// crash. RZ_START_LOSS_RUNS sets how many random moments one run tries (3
// by default), RZ_START_LOSS_SEED the moments' seed (the test names it).
#include "ProgramRun.h"
#include "support/CaseNames.h"
#include "support/FolderStamps.h"
#include "support/HangGuard.h"
#include "support/MapRedirect.h"
#include "support/VirtualXServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct StartLossCase
{
    const char* label;
    // Destroyed just before this request about the first window (counted
    // from 1 after its making); 0: by the stand-in window manager.
    int request;
    MapRedirect::When when;
    // Which of the game's windows, counted from 1 in the order made; with
    // MapAsked, 0 is the first window that asks to be mapped.
    int window;
    // The renderer SDL is asked for: empty for its own choice.
    const char* renderer;
};

void PrintTo(const StartLossCase& c, std::ostream* os)
{
    *os << c.label;
}

// SDL makes the window anew for the renderer, with the GL renderer and
// with the software one alike (its window surface is drawn through GL).
const StartLossCase kStartLossCases[] = {
    {"AsSoonAsItExists", 1, MapRedirect::When::Made, 0, ""},
    {"AsSoonAsItExistsDrawnBySoftware", 1, MapRedirect::When::Made, 0, "software"},
    {"AsSdlSetsItsProperties", 5, MapRedirect::When::Made, 0, ""},
    {"AsItAsksToBeMapped", 0, MapRedirect::When::MapAsked, 0, ""},
    {"AsItAsksToBeMappedDrawnBySoftware", 0, MapRedirect::When::MapAsked, 0, "software"},
    {"TheRenderersNewWindowAsSoonAsItIsMade", 0, MapRedirect::When::Made, 2, ""},
    {"TheRenderersNewWindowAsItAsksToBeMapped", 0, MapRedirect::When::MapAsked, 2, ""},
    {"TheRenderersNewWindowAsItAsksToBeMappedDrawnBySoftware", 0, MapRedirect::When::MapAsked, 2, "software"},
};

const char* const kWindowLine = "the game window was destroyed by another program while the game started (";
const char* const kConnectionLine = "the connection to the display was lost while the game started (X server ";
const char* const kConnectionQuitLine = "the connection to the display was lost (X server ";

// How long the game may take to end or to reach a line: only a hang gets
// there.
constexpr int kStartLossWaitSteps = 2400; // 50 ms each: two minutes

size_t Occurrences(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

class StartLossRun : public ProgramRun
{
protected:
    std::string UserFolder() const { return mData + "/Kestrune Games/Rizurude1"; }
    std::string LogPath() const { return UserFolder() + "/log.txt"; }

    std::string CutDonePath() const { return mRoot + "/cut.done"; }

    // With `request` > 0, the first window is destroyed just before that
    // request about it.
    void StartOn(const std::string& display, const char* renderer, int request = 0)
    {
        ProgramStart how;
        how.video = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + display};
        if (*renderer)
            how.video.push_back(std::string("SDL_RENDER_DRIVER=") + renderer);
        if (request > 0) {
            const std::string runtime = AddressSanitizerRuntime();
            how.video.push_back("LD_PRELOAD=" + (runtime.empty() ? "" : runtime + ":") + RZ_DISPLAYCUT_LIB);
            how.video.push_back("RZ_CUT_CALL=WindowRequest");
            how.video.push_back("RZ_CUT_AT=" + std::to_string(request));
            how.video.push_back("RZ_CUT_DONE=" + CutDonePath());
        }
        how.leakCheck = false;
        Start(how);
    }

    // The exit code once the game ended, 128 + the signal that ended it, or
    // -1 when it did not end (it is killed then).
    int WaitForEnd()
    {
        for (int step = 0; step < kStartLossWaitSteps; ++step) {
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

    // True once the log holds the piece; false when the game ended first.
    bool WaitForLog(const std::string& piece)
    {
        for (int step = 0; step < kStartLossWaitSteps; ++step) {
            if (ReadTextFile(LogPath()).find(piece) != std::string::npos)
                return true;
            if (waitpid(mPid, &mStatus, WNOHANG) == mPid) {
                mPid = -1;
                return ReadTextFile(LogPath()).find(piece) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // A whole start to the main menu and a quit: the settings are on disk.
    void StartAndQuit(const std::string& display, const char* renderer)
    {
        StartOn(display, renderer);
        ASSERT_TRUE(WaitForLine(LogPath(), "run mainmenu window")) << Output();
        ASSERT_EQ(StopAndWait(SIGTERM), 0) << Output();
        const std::string log = ReadTextFile(LogPath());
        EXPECT_EQ(log.find("in use by another copy"), std::string::npos) << log;
    }

    // Nothing of Xlib's, the X server's or the sanitizers' own words.
    void ExpectOnlyTheGamesWords()
    {
        const std::string output = Output();
        for (const char* foreign : {"X Error", "X connection to", "XIO", "Sanitizer", "runtime error"})
            EXPECT_EQ(output.find(foreign), std::string::npos) << foreign << " in: " << output;
    }

    // The start's one line, in the log and on stderr.
    void ExpectTheStartsLine(const char* line)
    {
        const std::string log = ReadTextFile(LogPath());
        EXPECT_EQ(Occurrences(log, line), 1u) << log;
        EXPECT_EQ(Occurrences(ReadTextFile(ErrorsPath()), line), 1u) << Output();
        EXPECT_EQ(log.find("int start"), std::string::npos) << log;
    }
};

class StartWindowLostTest : public StartLossRun, public ::testing::WithParamInterface<StartLossCase>
{
};

TEST_P(StartWindowLostTest, EndsTheStartInOneLine)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    const StartLossCase& c = GetParam();
    const HangGuard guard("StartWindowLostTest", std::chrono::minutes(10));
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    ASSERT_NO_FATAL_FAILURE(StartAndQuit(server.Display(), c.renderer));
    const std::map<std::string, std::string> before = StampsUnder(UserFolder());
    ASSERT_FALSE(before.empty());

    if (c.request > 0) {
        StartOn(server.Display(), c.renderer, c.request);
        const int code = WaitForEnd();
        ASSERT_NE(code, -1) << "the game waits for ever: " << Output();
        EXPECT_EQ(ReadTextFile(CutDonePath()), "WindowRequest\n");
        EXPECT_EQ(code, 1) << Output();
    } else {
        const MapRedirect manager(server.Display(), c.when, c.window);
        ASSERT_TRUE(manager.Ready()) << server.Log();
        StartOn(server.Display(), c.renderer);
        const int code = WaitForEnd();
        ASSERT_NE(code, -1) << "the game waits for ever: " << Output();
        EXPECT_EQ(manager.Destroyed(), 1);
        EXPECT_EQ(code, 1) << Output();
    }
    ExpectOnlyTheGamesWords();
    ExpectTheStartsLine(kWindowLine);
    EXPECT_EQ(StampsUnder(UserFolder()), before);

    // The lock was let go: the next start has the folder to itself.
    StartAndQuit(server.Display(), c.renderer);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartWindowLostTest, ::testing::ValuesIn(kStartLossCases),
                         LabelName<StartLossCase>);

// How many moments one run tries, from the environment (bounded).
int RunsWanted()
{
    const char* runs = std::getenv("RZ_START_LOSS_RUNS");
    const int wanted = runs && *runs ? std::atoi(runs) : 3;
    return std::clamp(wanted, 1, 10000);
}

class StartDisplayLossTest : public StartLossRun
{
};

TEST_F(StartDisplayLossTest, TheServerEndedAtARandomMomentAfterTheWindowIsMade)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    const char* seeded = std::getenv("RZ_START_LOSS_SEED");
    const unsigned seed = seeded && *seeded ? static_cast<unsigned>(std::strtoul(seeded, nullptr, 10))
                                            : std::random_device()();
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 moments(seed);
    std::uniform_int_distribution<int> afterMs(0, 300);
    const int runs = RunsWanted();
    int endedTheStart = 0;
    for (int run = 0; run < runs && !HasFailure(); ++run) {
        const HangGuard guard("StartDisplayLossTest", std::chrono::minutes(10));
        const int moment = afterMs(moments);
        SCOPED_TRACE("run " + std::to_string(run + 1) + " of " + std::to_string(runs) + ", seed " +
                     std::to_string(seed) + ": the server ended " + std::to_string(moment) +
                     " ms after the window was made");
        const std::map<std::string, std::string> before = StampsUnder(UserFolder());
        // Each start writes its log afresh; none is left of the run before.
        std::filesystem::remove(LogPath());
        VirtualXServer server;
        ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
        StartOn(server.Display(), "");
        ASSERT_TRUE(WaitForLog("create window ")) << Output() << "\nthe server said: " << server.Log();
        std::this_thread::sleep_for(std::chrono::milliseconds(moment));
        server.Stop();
        const int code = mPid > 0 ? WaitForEnd() : ExitCode(mStatus);
        ASSERT_NE(code, -1) << "the game waits for ever: " << Output();
        ExpectOnlyTheGamesWords();
        const std::string log = ReadTextFile(LogPath());
        if (code == 1) {
            ++endedTheStart;
            ExpectTheStartsLine(kConnectionLine);
            if (!before.empty()) {
                EXPECT_EQ(StampsUnder(UserFolder()), before);
            }
        } else {
            // The start was done: a quit like any other.
            EXPECT_EQ(code, 0) << Output();
            EXPECT_EQ(Occurrences(log, kConnectionQuitLine), 1u) << log;
            EXPECT_EQ(log.find(kConnectionLine), std::string::npos) << log;
        }
        EXPECT_EQ(log.find("in use by another copy"), std::string::npos) << log;
    }
    RecordProperty("startsEnded", std::to_string(endedTheStart));
    std::printf("%d of %d runs ended in the start (seed %u)\n", endedTheStart, runs, seed);
}

} // namespace
