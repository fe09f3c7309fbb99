// Nothing the game writes holds it or costs a save. On the board, with a
// stroke held and a setting changed, SIGTERM: the settings and the stroke's
// progress reach the disk, nothing is left half written (no ".tmp"), the
// exit code is 0 and no line of the quit's end watch says what is not true,
// while
// - stderr is a pipe, or a socket, that is full and never read (a launcher
//   that stopped reading the game's output): before the quit the game plays
//   on, frame after frame with every click taken and every line in its
//   log, and afterwards stderr holds whole lines, the last of them saying
//   how many were not shown;
// - each write of log.txt takes three seconds (a slow disk under the user
//   folder);
// - every call of a save takes three and a half seconds, or its temporary
//   file's open, truncation and the folder's fsync take six each;
// - stderr is a regular file (a session's error file in the home folder)
//   whose every write takes three seconds, or never comes back: the quit's
//   lines reach log.txt too;
// - log.txt's writes never come back: the game still ends, its saves made;
// - the folder's fsync after a save's rename never comes back: the watch
//   ends the quit, and its line calls the renamed file written, its folder
//   not flushed, never not written.
// The game runs in a copy of this process that goes to the board with the
// frames of the tests, with the end watch as the program runs it, then runs
// the frames in real time as the program does; the disk's slowness comes
// from the hooks for tests of the log, the stderr writer and the save
// writer (a hook "never" coming back holds its thread to the process's
// end).
#include "BoardCopy.h"
#include "engine/app/App.h"
#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"
#include "engine/files/SaveWriter.h"
#include "engine/files/StderrWriter.h"
#include "game/RoadSupport.h"
#include "game/Settings.h"
#include "support/QuitWatch.h"
#include "support/VirtualXServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <ostream>
#include <poll.h>
#include <regex>
#include <set>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <linux/sockios.h>

namespace output_quit {
namespace {

using namespace std::chrono_literals;

// What the copy ends with when it could not reach the board.
constexpr int kCopyNotReached = 3;
// Frames played with stderr full, each with a line in the log.
constexpr int kPlayFrames = 400;

enum class Stderr { File, FullPipe, FullSocket };

struct OutputCase
{
    const char* name;
    Stderr stderrIs = Stderr::File;
    // Each write of log.txt takes this long from the quit on.
    std::chrono::milliseconds slowLog{0};
    // These calls of a save take this long each from the quit on.
    std::set<SaveCall> slowCalls;
    std::chrono::milliseconds slowCall{0};
    // Each write to stderr's file takes this long from the quit on.
    std::chrono::milliseconds slowStderr{0};
};

// A call that never comes back.
constexpr std::chrono::milliseconds kNever = std::chrono::hours(24 * 365);

void PrintTo(const OutputCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<OutputCase> OutputCases()
{
    const std::set<SaveCall> every = {SaveCall::Open,  SaveCall::Truncate,   SaveCall::Write,      SaveCall::Fsync,
                                      SaveCall::Rename, SaveCall::FolderOpen, SaveCall::FolderFsync};
    OutputCase pipe{"StderrAFullPipe", Stderr::FullPipe, 0ms, {}, 0ms};
    OutputCase socket{"StderrAFullSocket", Stderr::FullSocket, 0ms, {}, 0ms};
    OutputCase log{"LogWritesThreeSeconds", Stderr::File, 3000ms, {}, 0ms};
    OutputCase calls{"EverySaveCallThreeAndAHalfSeconds", Stderr::File, 0ms, every, 3500ms};
    OutputCase some{"OpenTruncateFolderFsyncSixSeconds", Stderr::File, 0ms,
                    {SaveCall::Open, SaveCall::Truncate, SaveCall::FolderFsync}, 6000ms};
    OutputCase fileSlow{"StderrAFileThreeSecondsAWrite", Stderr::File, 0ms, {}, 0ms, 3000ms};
    OutputCase fileNever{"StderrAFileNeverTakingAWrite", Stderr::File, 0ms, {}, 0ms, kNever};
    OutputCase logNever{"LogWritesNeverReturn", Stderr::File, kNever, {}, 0ms};
    OutputCase folderNever{"FolderFsyncNeverReturns", Stderr::File, 0ms, {SaveCall::FolderFsync}, kNever};
    return {pipe, socket, log, calls, some, fileSlow, fileNever, logNever, folderNever};
}

// Set before fork, read by the copy's hooks.
OutputCase gCase;

int SlowCalls(SaveCall call, const std::string&)
{
    if (gCase.slowCalls.count(call))
        std::this_thread::sleep_for(gCase.slowCall);
    return 0;
}

void SlowLog()
{
    std::this_thread::sleep_for(gCase.slowLog);
}

void SlowStderr()
{
    std::this_thread::sleep_for(gCase.slowStderr);
}

// A line the test puts in stderr itself before the game.
std::string Filler(int i)
{
    char text[32];
    std::snprintf(text, sizeof(text), "filler %04d\n", i);
    return text;
}

class OutputQuitTest : public BoardCopyFixture, public ::testing::WithParamInterface<OutputCase>
{
protected:
    // stderr for the copy: a pipe or a socket nearly full of the test's own
    // lines, which nobody reads until the copy ended.
    void MakeFullStderr(Stderr kind)
    {
        int ends[2];
        if (kind == Stderr::FullPipe) {
            ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
            mOutRead = ends[0];
            mOutWrite = ends[1];
            // The smallest pipe, a page, with room for a few lines.
            ASSERT_GT(fcntl(mOutWrite, F_SETPIPE_SZ, 4096), 0);
            int queued = 0;
            for (int i = 0; ioctl(mOutWrite, FIONREAD, &queued) == 0 && queued < 3400; ++i)
                ASSERT_EQ(write(mOutWrite, Filler(i).data(), Filler(i).size()), 12);
        } else {
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
            mOutRead = ends[0];
            mOutWrite = ends[1];
            const int size = 16384;
            ASSERT_EQ(setsockopt(mOutWrite, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size)), 0);
            int buffer = 0;
            socklen_t length = sizeof(buffer);
            ASSERT_EQ(getsockopt(mOutWrite, SOL_SOCKET, SO_SNDBUF, &buffer, &length), 0);
            // Full but for room for a few lines' bookkeeping.
            int queued = 0;
            for (int i = 0; ioctl(mOutWrite, SIOCOUTQ, &queued) == 0 && queued + 8192 < buffer; ++i)
                ASSERT_EQ(send(mOutWrite, Filler(i).data(), Filler(i).size(), MSG_DONTWAIT), 12);
        }
    }

    // In the copy: the board; stderr full from here on, the game plays on
    // (frames, a line in the log for each, then a click that paints a
    // region, whose progress is written); a stroke held, a setting
    // changed, the hooks in; then it tells the test and runs the frames in
    // real time until the quit, and the shutdown, as the program does.
    [[noreturn]] void RunCopy(int tell, const std::string& display)
    {
        CopyWatches watches;
        if (!CopyToBoard(display, watches))
            _exit(kCopyNotReached);
        if (mOutWrite >= 0) {
            dup2(mOutWrite, 2);
            close(mOutWrite);
            close(mOutRead);
            for (int frame = 0; frame < kPlayFrames; ++frame) {
                TLog::Instance()->Printf("play frame %d", frame);
                Frames(1);
            }
        }
        // A click still paints, and its progress is written.
        PaintRegions(1);
        DrainSaves();
        if (HasFailure() || PaintedRegions().empty())
            _exit(kCopyNotReached);
        HeldStroke stroke;
        HoldStroke(stroke);
        if (HasFailure())
            _exit(kCopyNotReached);
        GetSettings()->SetCustomCursor(!GetSettings()->IsCustomCursor());
        // What was queued so far is on disk; the quit meets the hooks.
        DrainSaves();
        SetSaveCallHookForTests(&SlowCalls);
        if (gCase.slowLog.count() > 0)
            SetLogWriteHookForTests(&SlowLog);
        if (gCase.slowStderr.count() > 0)
            SetStderrFileWriteHookForTests(&SlowStderr);
        char word = 1;
        if (write(tell, &word, 1) != 1)
            _exit(kCopyNotReached);
        SetFixedFrameStep(0);
        while (!Globals().mQuit)
            RunFrame();
        ShutdownProgram();
        watches.deadline.reset();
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

    // What stderr holds now.
    std::string ReadStderr()
    {
        std::string text;
        char buffer[4096];
        fcntl(mOutRead, F_SETFL, fcntl(mOutRead, F_GETFL) | O_NONBLOCK);
        for (;;) {
            const ssize_t got = read(mOutRead, buffer, sizeof(buffer));
            if (got <= 0)
                return text;
            text.append(buffer, static_cast<size_t>(got));
        }
    }

    void TearDown() override
    {
        if (mCopy > 0) {
            kill(mCopy, SIGKILL);
            waitpid(mCopy, nullptr, 0);
        }
        for (int fd : {mOutRead, mOutWrite})
            if (fd >= 0)
                close(fd);
        BoardCopyFixture::TearDown();
    }

    pid_t mCopy = -1;
    int mOutRead = -1;
    int mOutWrite = -1;
};

// The names a watch line gives after "label: " (up to the next "; " or the
// line's closing parenthesis).
std::vector<std::string> NamesAfter(const std::string& line, const std::string& label)
{
    std::vector<std::string> names;
    const size_t at = line.find(label + ": ");
    if (at == std::string::npos)
        return names;
    const size_t from = at + label.size() + 2;
    size_t end = line.find("; ", from);
    if (end == std::string::npos)
        end = line.rfind(')');
    std::string list = line.substr(from, end == std::string::npos ? std::string::npos : end - from);
    for (size_t comma = list.find(", "); !list.empty(); comma = list.find(", ")) {
        names.push_back(list.substr(0, comma));
        if (comma == std::string::npos)
            break;
        list.erase(0, comma + 2);
    }
    return names;
}

// The folder's fsync after a rename never came back: the watch ended the
// quit; its line names the file renamed into place as written, its folder
// not flushed, and that file is on disk with its new content.
void ExpectRenamedFileCalledWritten(const std::string& log, const std::map<std::string, std::string>& before,
                                    const std::map<std::string, std::string>& after)
{
    const std::vector<std::string> lines = WatchLines(log);
    ASSERT_EQ(lines.size(), 1u) << log;
    const std::string& line = lines[0];
    const std::vector<std::string> unflushed = NamesAfter(line, "written, its folder not flushed");
    const std::vector<std::string> notWritten = NamesAfter(line, "not written");
    ASSERT_FALSE(unflushed.empty()) << line;
    for (const std::string& name : unflushed) {
        EXPECT_EQ(std::find(notWritten.begin(), notWritten.end(), name), notWritten.end()) << line;
        // The save's name is the path scheme's; the file is the last part.
        const std::string file = name.substr(name.find(':') + 1);
        bool changed = false;
        for (const auto& entry : after)
            if (entry.first.size() >= file.size() &&
                entry.first.compare(entry.first.size() - file.size(), file.size(), file) == 0)
                changed = changed || before.count(entry.first) == 0 || before.at(entry.first) != entry.second;
        EXPECT_TRUE(changed) << name << " is not on the disk with its new content: " << line;
    }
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

bool AnyTemporary(const std::map<std::string, std::string>& files)
{
    for (const auto& file : files)
        if (file.first.size() >= 4 && file.first.compare(file.first.size() - 4, 4, ".tmp") == 0)
            return true;
    return false;
}

TEST_P(OutputQuitTest, TheQuitKeepsEverySave)
{
    const OutputCase& c = GetParam();
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    if (std::filesystem::exists("/dev/dri"))
        GTEST_SKIP() << "this machine has a display of its own (/dev/dri)";
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty()) << server.Log();
    if (c.stderrIs != Stderr::File)
        MakeFullStderr(c.stderrIs);
    ASSERT_FALSE(HasFailure());

    gCase = c;
    int tell[2];
    ASSERT_EQ(pipe2(tell, O_CLOEXEC), 0);
    std::fflush(nullptr);
    mCopy = fork();
    ASSERT_GE(mCopy, 0);
    if (mCopy == 0) {
        close(tell[0]);
        RunCopy(tell[1], server.Display());
    }
    close(tell[1]);
    if (mOutWrite >= 0) {
        close(mOutWrite);
        mOutWrite = -1;
    }
    // Only a copy that hangs takes the bound (five minutes).
    pollfd told{tell[0], POLLIN, 0};
    char word = 0;
    const bool onTheBoard = poll(&told, 1, 300000) == 1 && read(tell[0], &word, 1) == 1;
    close(tell[0]);
    if (!onTheBoard) {
        kill(mCopy, SIGKILL);
        FAIL() << "the copy did not get to the quit (exit " << WaitForCopy() << "): " << Output()
               << ReadTextFile(LogPath());
    }

    const std::string folder = mHome.UserFolder();
    const std::map<std::string, std::string> before = PlayerFilesUnder(folder);
    ASSERT_TRUE(before.count("settings.dat")) << Output();
    ASSERT_FALSE(PictureProgress(before).empty()) << "no picture progress saved: " << Output();

    kill(mCopy, SIGTERM);
    const int code = WaitForCopy();
    ASSERT_NE(code, -1) << "the game did not end: " << Output();
    EXPECT_EQ(code, 0) << Output();

    const std::map<std::string, std::string> after = PlayerFilesUnder(folder);
    const std::string log = ReadTextFile(LogPath());
    if (c.slowCalls.count(SaveCall::FolderFsync) && c.slowCall == kNever) {
        ExpectRenamedFileCalledWritten(log, before, after);
        return;
    }
    // The changed setting and the held stroke's regions are written, whole.
    EXPECT_FALSE(AnyTemporary(after)) << log << Output();
    ASSERT_TRUE(after.count("settings.dat")) << log << Output();
    EXPECT_NE(after.at("settings.dat"), before.at("settings.dat")) << log << Output();
    EXPECT_NE(PictureProgress(after), PictureProgress(before)) << log << Output();
    // A log that never takes its lines is given up on after the saves.
    if (c.slowLog == kNever)
        return;
    // Nothing ended the quit: no line of the watch's.
    EXPECT_TRUE(WatchLines(log).empty()) << log << Output();
    EXPECT_TRUE(WatchLines(Output()).empty()) << Output();
    // The quit's lines are in the log, whatever stderr did with them.
    EXPECT_NE(log.find("quit: SIGTERM"), std::string::npos) << log << Output();

    if (c.stderrIs == Stderr::File)
        return;
    // The log keeps every line stderr did not take.
    for (int frame = 0; frame < kPlayFrames; ++frame)
        ASSERT_NE(log.find("play frame " + std::to_string(frame) + "\n"), std::string::npos) << frame << log;
    // stderr: the test's lines, whole lines of the game's, and last the
    // count of those not shown.
    const std::string said = ReadStderr();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), '\n') << said;
    const std::vector<std::string> lines = TextLines(said);
    ASSERT_FALSE(lines.empty());
    static const std::regex kCount("\\((\\d+) lines? not shown: stderr took nothing\\)");
    std::smatch count;
    ASSERT_TRUE(std::regex_match(lines.back(), count, kCount)) << said;
    EXPECT_GE(std::stoi(count[1]), 1);
    static const std::regex kWhole("filler \\d{4}|[A-Z]+: .*");
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], kWhole)) << "line " << i << ": " << lines[i];
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputQuitTest, ::testing::ValuesIn(OutputCases()),
                         [](const ::testing::TestParamInfo<OutputCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace output_quit
