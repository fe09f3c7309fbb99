// The measure of the display's silence: a wait outstanding with nothing
// back since it began (or since the last answer) is silence; a display that
// answers each wait late never is silent for longer than one wait. Its watch
// tells a silence once it is long enough, once per silence, past a tee that
// takes stderr.
#include "engine/display/DisplaySilence.h"
#include "engine/display/DisplaySilenceWatch.h"
#include "engine/display/StderrTee.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using Clock = TDisplaySilence::Clock;

TEST(DisplaySilenceTest, CountsFromTheLaterOfTheWaitAndTheLastAnswer)
{
    TDisplaySilence silence;
    const Clock::time_point t0 = Clock::now();
    EXPECT_FALSE(silence.Now().waiting);

    // A slow display: every wait answered 0.6 s after it began.
    for (int i = 0; i < 20; ++i) {
        const Clock::time_point asked = t0 + i * 700ms;
        silence.Asked(asked);
        EXPECT_TRUE(silence.Now().waiting);
        EXPECT_EQ(silence.Now().since, asked) << "an earlier answer made a new wait older";
        silence.Answered(asked + 600ms);
        EXPECT_FALSE(silence.Now().waiting);
    }

    // Two waits outstanding: the older one's beginning counts; an answer to
    // either starts the count afresh.
    const Clock::time_point t1 = t0 + 60s;
    silence.Asked(t1);
    silence.Asked(t1 + 2s);
    EXPECT_EQ(silence.Now().since, t1);
    silence.Answered(t1 + 3s);
    EXPECT_TRUE(silence.Now().waiting);
    EXPECT_EQ(silence.Now().since, t1 + 3s);
    silence.Answered(t1 + 4s);
    EXPECT_FALSE(silence.Now().waiting);
}

TEST(DisplaySilenceTest, AWaitForTheDisplayIsCountedWhileItLasts)
{
    const bool before = DisplaySilence().Now().waiting;
    {
        const TDisplayWait wait;
        EXPECT_TRUE(DisplaySilence().Now().waiting);
    }
    EXPECT_EQ(DisplaySilence().Now().waiting, before);
}

// The test's stderr goes to a file of its own while one lives.
class StderrToFile
{
public:
    explicit StderrToFile(const std::string& path)
    {
        std::fflush(stderr);
        mSaved = dup(2);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrToFile()
    {
        std::fflush(stderr);
        dup2(mSaved, 2);
        close(mSaved);
    }
    StderrToFile(const StderrToFile&) = delete;
    StderrToFile& operator=(const StderrToFile&) = delete;

private:
    int mSaved = -1;
};

class SilenceWatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "rzsilence-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        mRoot = templ;
    }
    void TearDown() override { RemoveTree(mRoot); }

    std::string Said() const { return ReadTextFile(mRoot + "/stderr.txt"); }

    // Waits until stderr holds that much text; the bound (a minute) only
    // stops a hang.
    void WaitForSaid(size_t size) const
    {
        for (int i = 0; i < 1200 && Said().size() < size; ++i)
            std::this_thread::sleep_for(50ms);
    }

    std::string mRoot;
};

TEST_F(SilenceWatchTest, TellsEachSilenceOnce)
{
    const std::string line = "silent\n";
    TDisplaySilence silence;
    {
        const StderrToFile quiet(mRoot + "/stderr.txt");
        // Everything else on stderr goes through a tee: the watch's line
        // goes past it, to the terminal, and is not taken for a library's.
        TStderrTee tee;
        {
            const TDisplaySilenceWatch watch(silence, 500ms, "silent");
            // A wait that began an hour ago: told, once, however long it
            // lasts.
            silence.Asked(Clock::now() - 1h);
            WaitForSaid(line.size());
            EXPECT_EQ(Said(), line);
            std::this_thread::sleep_for(300ms);
            EXPECT_EQ(Said(), line);
            // Answered, then silent again: told again.
            silence.Answered(Clock::now());
            silence.Asked(Clock::now() - 1h);
            WaitForSaid(2 * line.size());
            EXPECT_EQ(Said(), line + line);
            silence.Answered(Clock::now());
        }
        tee.End();
        EXPECT_EQ(tee.Kept(), "");
    }
}

} // namespace
