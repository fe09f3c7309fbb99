// The start's watch, in a child process of its own each (a quit signal ends
// the process): a quit signal ends the start at once with exit code 0, also
// one that came before the watch began; a file made under the end's hold is
// gone first; once the watch is done the signal waits for the start's
// steps; a wait not answered in time is told on stderr.
#include "engine/process/QuitSignals.h"
#include "engine/process/StartWatch.h"
#include "support/QuitSignalCases.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What a child that was not ended does.
constexpr int kNotEnded = 99;

class StartWatchChild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "rzwatch-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        mRoot = templ;
    }
    void TearDown() override { RemoveTree(mRoot); }

    // Runs body in a child whose stderr is ErrorsPath(); its exit code (or
    // 128 + the signal that ended it). A child still running after the
    // bound (two minutes, only to stop a hang) is killed: -1.
    template <class Body>
    int RunChild(Body body)
    {
        const std::string errors = ErrorsPath();
        const pid_t pid = fork();
        if (pid == 0) {
            const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err < 0 || dup2(err, 2) < 0)
                _exit(125);
            CatchQuitSignals();
            body();
            _exit(kNotEnded);
        }
        if (pid < 0)
            return -2;
        for (int i = 0; i < 2400; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }

    std::string ErrorsPath() const { return mRoot + "/errors.txt"; }

    std::string mRoot;
};

// Sleeps until the watch's end comes; a child that sees this end on its own
// was not ended.
void WaitToBeEnded()
{
    for (int i = 0; i < 600; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

class QuitDuringTheStartTest : public StartWatchChild, public ::testing::WithParamInterface<QuitSignalCase>
{
};

TEST_P(QuitDuringTheStartTest, EndsTheStartOnceTheHeldFileIsGone)
{
    const int signal = GetParam().signal;
    const std::string probe = mRoot + "/probe";
    const int code = RunChild([&] {
        TStartWatch watch;
        {
            const TStartEndHold hold;
            const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            close(fd);
            kill(getpid(), signal);
            // The watch has all the time it wants to end the process here.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            unlink(probe.c_str());
        }
        WaitToBeEnded();
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(fs::exists(probe)) << "the held file stayed behind";
    EXPECT_EQ(ReadTextFile(ErrorsPath()), "") << "nothing is said";
}

TEST_P(QuitDuringTheStartTest, ASignalFromBeforeTheWatchEndsTheStartAsItBegins)
{
    const int signal = GetParam().signal;
    EXPECT_EQ(RunChild([&] {
                  kill(getpid(), signal);
                  TStartWatch watch;
                  WaitToBeEnded();
              }),
              0);
}

TEST_P(QuitDuringTheStartTest, OnceDoneTheSignalWaitsForTheStartsSteps)
{
    const int signal = GetParam().signal;
    // 7: the signal waits to be taken; 8: it was lost.
    EXPECT_EQ(RunChild([&] {
                  TStartWatch watch;
                  watch.Done();
                  kill(getpid(), signal);
                  std::this_thread::sleep_for(std::chrono::milliseconds(300));
                  _exit(QuitSignalWaiting() ? 7 : 8);
              }),
              7);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitDuringTheStartTest, ::testing::ValuesIn(kQuitSignalCases),
                         [](const ::testing::TestParamInfo<QuitSignalCase>& info) { return std::string(info.param.name); });

class StartWaitTest : public StartWatchChild
{
};

TEST_F(StartWaitTest, AWaitNotAnsweredInTimeIsToldOnceAndGoesOn)
{
    const std::string errors = ErrorsPath();
    const int code = RunChild([&] {
        TStartWatch watch;
        watch.WarnIfStillWaiting(std::chrono::milliseconds(100), "still waiting");
        // Told once, however long the wait goes on.
        for (int i = 0; i < 1200 && ReadTextFile(errors).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        watch.Answered();
        watch.Done();
        _exit(3);
    });
    EXPECT_EQ(code, 3);
    EXPECT_EQ(ReadTextFile(errors), "still waiting\n");
}

} // namespace
