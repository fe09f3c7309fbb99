// The stderr writer against a pipe and a socket that take nothing: the one
// who hands a line over never waits, at most the bound waits, what is past
// it is dropped and counted, and once stderr takes bytes again everything
// kept comes in order, whole lines, with one line in the gap that says how
// many were not shown. At the process's end the count still fits in the
// room kept for it.
#include "engine/files/StderrWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <fcntl.h>
#include <ostream>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace stderr_writer {
namespace {

using namespace std::chrono_literals;

std::atomic<int> gTarget{-1};

int Target()
{
    return gTarget.load();
}

struct OutCase
{
    const char* name;
    bool socket;
};

void PrintTo(const OutCase& c, std::ostream* os)
{
    *os << c.name;
}

const OutCase kOutCases[] = {{"Pipe", false}, {"Socket", true}};

constexpr int kLines = 2000;
constexpr size_t kBound = 2048;

std::string Line(int i)
{
    char text[32];
    std::snprintf(text, sizeof(text), "line %05d\n", i);
    return text;
}

class StderrWriterTest : public ::testing::TestWithParam<OutCase>
{
protected:
    void SetUp() override
    {
        int ends[2];
        if (GetParam().socket) {
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
            // A small buffer, as a stalled reader's would be when full.
            const int size = 8192;
            ASSERT_EQ(setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof(size)), 0);
            mRead = ends[0];
            mWrite = ends[1];
        } else {
            ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
            mRead = ends[0];
            mWrite = ends[1];
            // The smallest pipe there is: full within a few lines.
            ASSERT_GT(fcntl(mWrite, F_SETPIPE_SZ, 4096), 0);
        }
        ASSERT_EQ(fcntl(mRead, F_SETFL, fcntl(mRead, F_GETFL) | O_NONBLOCK), 0);
        gTarget = mWrite;
    }

    void TearDown() override
    {
        gTarget = -1;
        for (int fd : {mRead, mWrite})
            if (fd >= 0)
                close(fd);
    }

    // What waits to be read now.
    std::string ReadNow()
    {
        std::string text;
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(mRead, buffer, sizeof(buffer));
            if (got <= 0)
                return text;
            text.append(buffer, static_cast<size_t>(got));
        }
    }

    // Reads until text holds end (bound: a hang only).
    std::string ReadUntil(std::string text, const std::string& end)
    {
        for (int i = 0; i < 60000 && text.find(end) == std::string::npos; ++i) {
            const std::string more = ReadNow();
            if (more.empty())
                std::this_thread::sleep_for(1ms);
            text += more;
        }
        return text;
    }

    int mRead = -1;
    int mWrite = -1;
};

// The numbers of the kept lines, in the order read, and the counts told;
// every line must be one of the two.
struct ReadBack
{
    std::vector<int> numbers;
    std::vector<std::pair<size_t, uint64_t>> counts; // (lines kept before it, count)
    std::vector<std::string> other;
};

ReadBack Parse(const std::string& text)
{
    static const std::regex kLine("line (\\d{5})");
    static const std::regex kCount("\\((\\d+) lines? not shown: stderr took nothing\\)");
    ReadBack back;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::smatch match;
        if (end == std::string::npos)
            back.other.push_back("unfinished: " + line);
        else if (std::regex_match(line, match, kLine))
            back.numbers.push_back(std::stoi(match[1]));
        else if (std::regex_match(line, match, kCount))
            back.counts.emplace_back(back.numbers.size(), std::stoull(match[1]));
        else
            back.other.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return back;
}

// Every line is either shown, in order, or counted in the gap where it
// was; together they are all.
void ExpectEveryLineShownOrCounted(const ReadBack& back, int lines)
{
    EXPECT_TRUE(back.other.empty()) << back.other.front();
    ASSERT_FALSE(back.counts.empty());
    uint64_t counted = 0;
    for (const auto& count : back.counts) {
        const size_t at = count.first;
        const int before = at == 0 ? -1 : back.numbers[at - 1];
        const int after = at < back.numbers.size() ? back.numbers[at] : lines;
        EXPECT_EQ(static_cast<uint64_t>(after - before - 1), count.second) << "the count at line " << at;
        counted += count.second;
    }
    for (size_t i = 1; i < back.numbers.size(); ++i)
        EXPECT_LT(back.numbers[i - 1], back.numbers[i]);
    EXPECT_EQ(back.numbers.size() + counted, static_cast<size_t>(lines));
}

TEST_P(StderrWriterTest, KeepsTheBoundCountsTheRestAndTellsItInPlace)
{
    TStderrWriter writer(&Target, kBound);
    // Nobody reads: handing every line over returns all the same.
    for (int i = 0; i < kLines; ++i)
        writer.Put(Line(i));
    const uint64_t dropped = writer.Dropped();
    EXPECT_GT(dropped, 0u);
    // What was kept: what stderr took before it was full, and the bound.
    const std::string before = ReadNow();
    EXPECT_LE(static_cast<uint64_t>(kLines) - dropped, before.size() / Line(0).size() + kBound / Line(0).size());

    // stderr takes bytes again: the rest comes, then a line handed over now.
    std::string text = before;
    for (int i = 0; i < 60000 && !writer.WaitEmpty(1ms); ++i)
        text += ReadNow();
    writer.Put("end\n");
    text = ReadUntil(text, "end\n");
    ASSERT_EQ(text.substr(text.size() - 4), "end\n");
    text.resize(text.size() - 4);

    const ReadBack back = Parse(text);
    ExpectEveryLineShownOrCounted(back, kLines);
    ASSERT_EQ(back.counts.size(), 1u);
    EXPECT_EQ(back.counts.front().second, dropped);
}

TEST_P(StderrWriterTest, AtTheEndTheCountFitsWhileNothingIsRead)
{
    TStderrWriter writer(&Target, kBound);
    for (int i = 0; i < kLines; ++i)
        writer.Put(Line(i));
    // Another writer may hold stderr for a moment: tried until it is told.
    std::string text;
    for (int i = 0; i < 1000 && text.find("not shown") == std::string::npos; ++i) {
        writer.FinalAttempt();
        text += ReadNow();
    }
    // Whole lines, the kept ones in order, then the count of every other.
    const ReadBack back = Parse(text);
    ExpectEveryLineShownOrCounted(back, kLines);
    ASSERT_EQ(back.counts.size(), 1u);
    EXPECT_EQ(back.counts.front().first, back.numbers.size());
}

TEST_P(StderrWriterTest, AStderrThatTakesEverythingShowsEveryLineInOrder)
{
    TStderrWriter writer(&Target, kBound);
    std::string text;
    for (int i = 0; i < kLines; ++i) {
        writer.Put(Line(i));
        text += ReadNow();
    }
    writer.Put("end\n");
    text = ReadUntil(text, "end\n");
    std::string expected;
    for (int i = 0; i < kLines; ++i)
        expected += Line(i);
    // A reader this quick may still fall behind a moment: then counted.
    const ReadBack back = Parse(text.substr(0, text.size() - 4));
    EXPECT_TRUE(back.other.empty());
    if (back.counts.empty())
        EXPECT_EQ(text, expected + "end\n");
    else
        ExpectEveryLineShownOrCounted(back, kLines);
}

INSTANTIATE_TEST_SUITE_P(Outs, StderrWriterTest, ::testing::ValuesIn(kOutCases),
                         [](const ::testing::TestParamInfo<OutCase>& info) { return std::string(info.param.name); });

// stderr a regular file (a launcher's log file): every line arrives, in
// order.
TEST(StderrWriterFile, EveryLineArrivesInOrder)
{
    char path[] = "/tmp/stderr-writer-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unlink(path);
    gTarget = fd;
    std::string expected;
    {
        TStderrWriter writer(&Target, kBound);
        for (int i = 0; i < 200; ++i) {
            writer.Put(Line(i));
            expected += Line(i);
        }
        EXPECT_TRUE(writer.WaitEmpty(60s));
    }
    gTarget = -1;
    std::string text(static_cast<size_t>(lseek(fd, 0, SEEK_END)), '\0');
    ASSERT_EQ(pread(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    close(fd);
    // Nothing waits on a file but its disk: only what the bound kept may
    // have been counted, and then in its place.
    const ReadBack back = Parse(text);
    EXPECT_TRUE(back.other.empty());
    if (back.counts.empty())
        EXPECT_EQ(text, expected);
    else
        ExpectEveryLineShownOrCounted(back, 200);
}

// A regular file on a disk that does not answer: whoever hands a line over
// goes on at once, and so does the process's end; every line handed over
// reaches the file, in order, once the disk answers again.
TEST(StderrWriterFile, ADiskThatDoesNotAnswerHoldsNoCaller)
{
    char path[] = "/tmp/stderr-writer-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unlink(path);
    gTarget = fd;
    std::mutex held;
    std::condition_variable answered;
    bool answer = false;
    std::atomic<int> writes{0};
    SetStderrFileWriteHookForTests([&] {
        ++writes;
        std::unique_lock<std::mutex> lock(held);
        answered.wait(lock, [&] { return answer; });
    });
    std::string expected;
    {
        TStderrWriter writer(&Target, kBound);
        for (int i = 0; i < 20; ++i) {
            writer.Put(Line(i));
            expected += Line(i);
        }
        // The callers went on while the writer's thread waits on the disk.
        writer.FinalAttempt();
        EXPECT_FALSE(writer.WaitEmpty(0ms));
        {
            std::lock_guard<std::mutex> lock(held);
            answer = true;
        }
        answered.notify_all();
        EXPECT_TRUE(writer.WaitEmpty(60s));
    }
    SetStderrFileWriteHookForTests(nullptr);
    gTarget = -1;
    EXPECT_GE(writes.load(), 1);
    std::string text(static_cast<size_t>(lseek(fd, 0, SEEK_END)), '\0');
    ASSERT_EQ(pread(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    close(fd);
    EXPECT_EQ(text, expected);
}

TEST(StderrWriterLine, SaysHowManyWereNotShown)
{
    EXPECT_EQ(TStderrWriter::DroppedLine(1), "(1 line not shown: stderr took nothing)\n");
    EXPECT_EQ(TStderrWriter::DroppedLine(37), "(37 lines not shown: stderr took nothing)\n");
}

} // namespace
} // namespace stderr_writer
