// A quit never costs a save. On the board with a stroke held and a setting
// changed, SIGTERM: the settings and the stroke's progress reach the disk,
// nothing is left half written (no ".tmp"), the exit code is 0, and no line
// of the quit's end watch says what is not true. Around the quit: the
// disk takes each write, fsync and rename slowly (a network home folder, an
// SD card waking up), or fails them; the game is stopped (SIGSTOP, as Ctrl+Z
// or a debugger stops it) for six seconds just after the signal; the X
// server's every reply comes a second late (a proxy between them); a second
// SIGTERM comes during the shutdown and at the process's end. The game runs
// in a copy of this process that goes to the board with the frames of the
// tests, with the end watch as the program runs it, then runs the frames in
// real time as the program does; the disk's slowness and faults come from
// the save writer's hook for tests.
#include "BoardCopy.h"
#include "engine/app/App.h"
#include "engine/files/BufferBin.h"
#include "engine/files/SaveWriter.h"
#include "game/RoadSupport.h"
#include "game/Settings.h"
#include "support/QuitWatch.h"
#include "support/VirtualXServer.h"
#include "support/XProxy.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// What the copy ends with when it could not reach the board.
constexpr int kSavesCopyNotReached = 3;

struct QuitSavesCase
{
    const char* name;
    // Each write, fsync and rename of a save takes this long.
    std::chrono::milliseconds slowDisk{0};
    // Each of them fails with this error (0: none).
    int fault = 0;
    // The game is stopped this long just after the signal.
    std::chrono::seconds stopped{0};
    // Every reply of the X server comes this much late from the quit on.
    std::chrono::milliseconds lateReplies{0};
    // A second SIGTERM during the shutdown and at the process's end.
    bool secondSignal = false;
};

void PrintTo(const QuitSavesCase& c, std::ostream* os)
{
    *os << c.name;
}

QuitSavesCase NamedCase(const char* name)
{
    QuitSavesCase c;
    c.name = name;
    return c;
}

std::vector<QuitSavesCase> QuitSavesCases()
{
    QuitSavesCase slow1 = NamedCase("EachSaveCallOneSecond");
    slow1.slowDisk = 1s;
    QuitSavesCase slow3 = NamedCase("EachSaveCallThreeSeconds");
    slow3.slowDisk = 3s;
    QuitSavesCase stopped = NamedCase("StoppedSixSecondsAfterTheSignal");
    stopped.stopped = 6s;
    QuitSavesCase late = NamedCase("EveryReplyOneSecondLate");
    late.lateReplies = 1s;
    QuitSavesCase failing = NamedCase("SavesFailWithEIO");
    failing.fault = EIO;
    QuitSavesCase second = NamedCase("SecondSignalInTheShutdown");
    second.secondSignal = true;
    return {slow1, slow3, stopped, late, failing, second};
}

// Set before fork, read by the copy's save hook.
QuitSavesCase gSavesCase;
std::atomic<bool> gSavesSecondSent{false};

int SlowOrFailingDisk(SaveCall, const std::string&)
{
    if (gSavesCase.secondSignal && !gSavesSecondSent.exchange(true))
        ::kill(::getpid(), SIGTERM);
    std::this_thread::sleep_for(gSavesCase.slowDisk);
    return gSavesCase.fault;
}

class QuitSavesTest : public BoardCopyFixture, public ::testing::WithParamInterface<QuitSavesCase>
{
protected:
    // In the copy: the board with a region painted and its progress
    // written, a stroke held over more regions, a setting changed, the
    // disk's hook in; then it tells the test (tell) and runs the frames in
    // real time until the quit, and the shutdown, as the program does. When
    // the game is to be stopped between the quit and its saves, it tells the
    // test once the quit is taken and waits for its word (go) before the
    // shutdown.
    [[noreturn]] void RunCopy(int tell, int go, const std::string& display)
    {
        CopyWatches watches;
        if (!CopyToBoard(display, watches))
            _exit(kSavesCopyNotReached);
        PaintRegions(1);
        if (HasFailure())
            _exit(kSavesCopyNotReached);
        HeldStroke stroke;
        HoldStroke(stroke);
        if (HasFailure())
            _exit(kSavesCopyNotReached);
        GetSettings()->SetCustomCursor(!GetSettings()->IsCustomCursor());
        // What was queued so far is on disk; the quit's saves meet the hook.
        DrainSaves();
        SetSaveCallHookForTests(&SlowOrFailingDisk);
        char word = 1;
        if (write(tell, &word, 1) != 1)
            _exit(kSavesCopyNotReached);
        SetFixedFrameStep(0);
        while (!Globals().mQuit)
            RunFrame();
        if (gSavesCase.stopped.count() > 0 && (write(tell, &word, 1) != 1 || read(go, &word, 1) != 1))
            _exit(kSavesCopyNotReached);
        ShutdownProgram();
        watches.deadline.reset();
        // As at the process's end after RunProgram.
        if (gSavesCase.secondSignal)
            ::kill(::getpid(), SIGTERM);
        std::fflush(nullptr);
        _exit(0);
    }

    // Waits for the copy's end: its exit code, 128 + the signal that ended
    // it, or -1 when it did not end (it is killed then). The bound (five
    // minutes, where the slowest disk here takes well under a minute) only
    // stops a copy that never ends.
    int WaitForCopy()
    {
        return WaitForCopyEnd(mCopy, std::chrono::seconds(300));
    }

    void TearDown() override
    {
        if (mCopy > 0) {
            kill(mCopy, SIGKILL);
            waitpid(mCopy, nullptr, 0);
        }
        BoardCopyFixture::TearDown();
    }

    pid_t mCopy = -1;
};

// The files under folder whose names end so.
std::vector<std::string> FilesNamedWithEnd(const std::map<std::string, std::string>& files, const std::string& end)
{
    std::vector<std::string> found;
    for (const auto& file : files)
        if (file.first.size() >= end.size() && file.first.compare(file.first.size() - end.size(), end.size(), end) == 0)
            found.push_back(file.first);
    return found;
}

// The picture progress files (in the player's folder below the user folder).
std::map<std::string, std::string> PictureProgress(const std::map<std::string, std::string>& files)
{
    std::map<std::string, std::string> progress;
    for (const auto& file : files)
        if (file.first.find('/') != std::string::npos)
            progress.insert(file);
    return progress;
}

TEST_P(QuitSavesTest, TheQuitKeepsEverySave)
{
    const QuitSavesCase& c = GetParam();
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    if (std::filesystem::exists("/dev/dri"))
        GTEST_SKIP() << "this machine has a display of its own (/dev/dri)";
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty()) << server.Log();
    XProxy proxy(server.Display(), XProxy::Rule());
    ASSERT_FALSE(proxy.Display().empty()) << "no free port for a display";

    gSavesCase = c;
    int tell[2];
    int go[2];
    ASSERT_EQ(pipe(tell), 0);
    ASSERT_EQ(pipe(go), 0);
    std::fflush(nullptr);
    mCopy = fork();
    ASSERT_GE(mCopy, 0);
    if (mCopy == 0) {
        close(tell[0]);
        close(go[1]);
        RunCopy(tell[1], go[0], proxy.Display());
    }
    close(tell[1]);
    close(go[0]);
    char word = 0;
    const bool onTheBoard = read(tell[0], &word, 1) == 1;
    if (!onTheBoard)
        FAIL() << "the copy did not reach the board (exit " << WaitForCopy() << "): " << Output();

    const std::string folder = mHome.UserFolder();
    const std::map<std::string, std::string> before = PlayerFilesUnder(folder);
    ASSERT_TRUE(before.count("settings.dat")) << Output();
    ASSERT_FALSE(PictureProgress(before).empty()) << "no picture progress saved: " << Output();

    if (c.lateReplies.count() > 0)
        proxy.SetLate(c.lateReplies);
    kill(mCopy, SIGTERM);
    if (c.stopped.count() > 0) {
        // The quit is taken; its saves are not made yet.
        ASSERT_EQ(read(tell[0], &word, 1), 1) << "the copy ended before its saves: " << Output();
        StopProcess(mCopy);
        std::this_thread::sleep_for(c.stopped);
        kill(mCopy, SIGCONT);
        EXPECT_EQ(write(go[1], &word, 1), 1);
    }
    close(tell[0]);
    close(go[1]);
    const int code = WaitForCopy();
    ASSERT_NE(code, -1) << "the game did not end: " << Output();
    EXPECT_EQ(code, 0) << Output();

    const std::map<std::string, std::string> after = PlayerFilesUnder(folder);
    const std::string log = ReadTextFile(LogPath());
    EXPECT_TRUE(FilesNamedWithEnd(after, ".tmp").empty()) << log << Output();
    ASSERT_TRUE(after.count("settings.dat")) << log << Output();
    if (c.fault != 0) {
        // The previous files are kept whole, and the failures are told in
        // the log as on the terminal.
        EXPECT_EQ(after.at("settings.dat"), before.at("settings.dat")) << log;
        EXPECT_EQ(PictureProgress(after), PictureProgress(before)) << log;
        const std::string failed = "save failed for user:settings.dat (Input/output error)";
        EXPECT_NE(log.find(failed), std::string::npos) << log << Output();
        EXPECT_NE(Output().find(failed), std::string::npos) << Output();
    } else {
        // The changed setting and the held stroke's regions are written.
        EXPECT_NE(after.at("settings.dat"), before.at("settings.dat")) << log << Output();
        EXPECT_NE(PictureProgress(after), PictureProgress(before)) << log << Output();
    }

    // The watch ends a quit only for the display, and then says so; what it
    // says was saved is what the disk has.
    const std::vector<std::string> lines = WatchLines(log);
    if (c.lateReplies.count() == 0) {
        EXPECT_TRUE(lines.empty()) << log << Output();
    }
    for (const std::string& line : lines) {
        EXPECT_NE(line.find("the display"), std::string::npos) << line;
        EXPECT_EQ(line.find("the main thread"), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, QuitSavesTest, ::testing::ValuesIn(QuitSavesCases()),
                         [](const ::testing::TestParamInfo<QuitSavesCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
