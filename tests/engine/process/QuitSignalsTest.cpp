// The quit signals: each one sent to the program while its handlers are in
// becomes one log line naming it and its sender and one quit event in SDL's
// queue, seen by the quit watch; SDL starting and ending leaves the handlers
// alone; once they are released the signals are handled as before; and a
// signal ignored before stays ignored.
#include "engine/process/QuitSignals.h"
#include "engine/process/QuitWatch.h"
#include "support/LogLines.h"
#include "support/QuitSignalCases.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

std::atomic<int> gBeforeSeen{0};

void CountBefore(int)
{
    gBeforeSeen.fetch_add(1);
}

int QuitEventsQueued()
{
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT);
}

// The game's handlers put in over a disposition of the test's for the
// signal, then SDL started, as the program does.
class SignalFixture : public ::testing::TestWithParam<QuitSignalCase>
{
protected:
    explicit SignalFixture(void (*before)(int)) : mBeforeHandler(before) {}

    void SetUp() override
    {
        struct sigaction before{};
        before.sa_handler = mBeforeHandler;
        sigemptyset(&before.sa_mask);
        ASSERT_EQ(sigaction(GetParam().signal, &before, &mBefore), 0);
        gBeforeSeen = 0;
        CatchQuitSignals();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ReleaseQuitSignals();
        sigaction(GetParam().signal, &mBefore, nullptr);
    }

    void (*mBeforeHandler)(int);
    struct sigaction mBefore{};
};

// What handled the signal before the game: a counter of the test's.
class QuitSignalsTest : public SignalFixture
{
protected:
    QuitSignalsTest() : SignalFixture(CountBefore) {}
};

TEST_P(QuitSignalsTest, TheFirstSignalIsToldOnceWithItsSenderAndQueuedAsAQuit)
{
    const std::string line = std::string("quit: ") + GetParam().name + " from process " + std::to_string(getpid());
    LogLines log;
    ASSERT_EQ(kill(getpid(), GetParam().signal), 0);
    // A second one before the main thread looks is not told over the first.
    ASSERT_EQ(kill(getpid(), GetParam().signal == SIGHUP ? SIGTERM : SIGHUP), 0);
    EXPECT_EQ(gBeforeSeen.load(), 0) << "the handler from before the game got the signal";
    EXPECT_TRUE(TQuitWatch::QuitQueued());
    EXPECT_TRUE(TQuitWatch::QuitQueued());
    EXPECT_EQ(QuitEventsQueued(), 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind(line, 0), 0u) << log.lines[0];

    // A signal after the first was taken is told as well.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ASSERT_EQ(kill(getpid(), GetParam().signal), 0);
    EXPECT_TRUE(TakeQuitSignal());
    EXPECT_FALSE(TakeQuitSignal());
    EXPECT_EQ(QuitEventsQueued(), 1);
    EXPECT_EQ(log.Count(line), 2);
}

TEST_P(QuitSignalsTest, SdlEndingAndAStartAgainKeepTheHandlersAndTheReleaseGivesBackTheOldOne)
{
    // A start of its own in the same process (the tests start the game many
    // times) and SDL ended and started again: the handler stays the game's.
    CatchQuitSignals();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(kill(getpid(), GetParam().signal), 0);
    EXPECT_EQ(gBeforeSeen.load(), 0);
    EXPECT_TRUE(TakeQuitSignal());

    ReleaseQuitSignals();
    ASSERT_EQ(kill(getpid(), GetParam().signal), 0);
    EXPECT_EQ(gBeforeSeen.load(), 1);
    EXPECT_FALSE(TakeQuitSignal());
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalsTest, ::testing::ValuesIn(kQuitSignalCases),
                         [](const ::testing::TestParamInfo<QuitSignalCase>& info) { return std::string(info.param.name); });

bool Ignored(int signal)
{
    struct sigaction now{};
    return sigaction(signal, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN;
}

// The game started with one quit signal ignored (nohup; a background job of a
// shell script): that one stays ignored while the game runs and after it, the
// others are quits as ever.
class IgnoredQuitSignalTest : public SignalFixture
{
protected:
    IgnoredQuitSignalTest() : SignalFixture(SIG_IGN) {}
};

TEST_P(IgnoredQuitSignalTest, StaysIgnoredAndTheOthersStillQuit)
{
    const int signal = GetParam().signal;
    LogLines log;
    EXPECT_TRUE(Ignored(signal));
    ASSERT_EQ(kill(getpid(), signal), 0);
    EXPECT_FALSE(TakeQuitSignal());
    EXPECT_FALSE(TQuitWatch::QuitQueued());
    EXPECT_EQ(QuitEventsQueued(), 0);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();

    const int other = signal == SIGTERM ? SIGHUP : SIGTERM;
    ASSERT_EQ(kill(getpid(), other), 0);
    EXPECT_TRUE(TakeQuitSignal());
    EXPECT_EQ(QuitEventsQueued(), 1);
    EXPECT_EQ(log.lines.size(), 1u);

    ReleaseQuitSignals();
    EXPECT_TRUE(Ignored(signal));
    EXPECT_FALSE(Ignored(other));
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredQuitSignalTest, ::testing::ValuesIn(kQuitSignalCases),
                         [](const ::testing::TestParamInfo<QuitSignalCase>& info) { return std::string(info.param.name); });

TEST(QuitSignalLineTest, AKernelSignalHasNoSenderAndAGoneSenderNoName)
{
    EXPECT_EQ(QuitSignalLine(SIGHUP, SI_KERNEL, 0), "quit: SIGHUP from the kernel (a terminal hung up, or a key typed in it)");
    // A process that ended is named by its id alone.
    EXPECT_EQ(QuitSignalLine(SIGTERM, SI_USER, -5), "quit: SIGTERM from process -5");
    EXPECT_EQ(QuitSignalLine(SIGINT, SI_USER, getpid()).rfind("quit: SIGINT from process " + std::to_string(getpid()) + " (", 0), 0u);
}

} // namespace
