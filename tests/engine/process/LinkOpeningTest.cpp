// A page handed to the desktop's opener: what the opener's own end says
// decides whether a browser took it, the text reaches it untouched as its one
// argument, none of the game's files go with it, and its process is reaped.
#include "engine/process/LinkOpening.h"
#include "support/FakeOpener.h"
#include "support/LogLines.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Outcome = TLinkOpening::Outcome;
using namespace std::chrono_literals;

// Only keeps a broken build from hanging.
constexpr auto kOpenerPatience = 60s;

template <class Condition>
bool WaitFor(Condition condition)
{
    const auto until = std::chrono::steady_clock::now() + kOpenerPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

Outcome Settled(TLinkOpening& opening)
{
    WaitFor([&] { return opening.Check() != Outcome::Waiting; });
    return opening.Check();
}

// No process of that id is left, not even a zombie.
bool Reaped(pid_t pid)
{
    return WaitFor([pid] { return ::kill(pid, 0) != 0 && errno == ESRCH; });
}

struct OpenerCase
{
    const char* label;
    const char* body; // null: no opener in PATH
    mode_t mode;      // of the opener
    Outcome outcome;
};

class LinkOpeningTest : public ::testing::Test
{
protected:
    TempDataHome mHome;
};

TEST_F(LinkOpeningTest, TheOpenersOwnEndSaysWhetherABrowserTookThePage)
{
    const OpenerCase cases[] = {
        {"NoOpenerInPath", nullptr, 0755, Outcome::Failed},
        {"NoMethodAvailable", "exit 3", 0755, Outcome::Failed},
        {"ActionFailed", "exit 4", 0755, Outcome::Failed},
        {"KilledBySignal", "kill -KILL $$", 0755, Outcome::Failed},
        {"NotExecutable", "exit 0", 0644, Outcome::Failed},
        {"BrowserTookIt", "exit 0", 0755, Outcome::Opened},
    };
    for (const OpenerCase& c : cases) {
        SCOPED_TRACE(c.label);
        FakeOpener opener(c.body);
        if (c.body) {
            ASSERT_EQ(chmod(opener.Script().c_str(), c.mode), 0);
        }
        auto opening = TLinkOpening::Start("https://rizurude.example.org/");
        ASSERT_NE(opening, nullptr);
        EXPECT_EQ(Settled(*opening), c.outcome);
        if (opening->Pid() != 0) {
            EXPECT_TRUE(Reaped(opening->Pid()));
        }
    }
}

// The opener gets the text as its one argument, whatever a shell would make
// of it, and nothing the game holds open: its standard streams are
// /dev/null and a descriptor the game left inheritable is closed. It leads
// a session of its own, out of reach of the game's terminal.
TEST_F(LinkOpeningTest, TheOpenerGetsTheTextAloneAndNoneOfTheGamesFiles)
{
    int leaky[2] = {-1, -1};
    ASSERT_EQ(::pipe(leaky), 0); // no close-on-exec
    const std::string report = mHome.Path() + "/report";
    setenv("RZ_LEAKY_FD", std::to_string(leaky[1]).c_str(), 1);
    setenv("RZ_REPORT", report.c_str(), 1);
    FakeOpener opener("count=$#; text=$1; leak=closed; [ -e /proc/$$/fd/$RZ_LEAKY_FD ] && leak=leaked;"
                      " in=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1); err=$(readlink /proc/$$/fd/2);"
                      " set -- $(cat /proc/$$/stat); session=other; [ \"$6\" = \"$$\" ] && session=own;"
                      " printf '%s\\n' \"$count\" \"$text\" $leak $in $out $err $session > \"$RZ_REPORT.part\";"
                      " mv \"$RZ_REPORT.part\" \"$RZ_REPORT\"");
    const std::string link = "https://example.org/?a=$(touch${IFS}owned)&b=`id`;c='d'|e>f";
    auto opening = TLinkOpening::Start(link);
    EXPECT_EQ(Settled(*opening), Outcome::Opened);
    EXPECT_TRUE(Reaped(opening->Pid()));
    EXPECT_EQ(ReadTextFile(report), "1\n" + link + "\nclosed\n/dev/null\n/dev/null\n/dev/null\nown\n");
    ::close(leaky[0]);
    ::close(leaky[1]);
    unsetenv("RZ_LEAKY_FD");
    unsetenv("RZ_REPORT");
}

// Whenever the opener ends, its end decides, and the log says only what is
// known: "opened" of an opener that ended well, a failure of one that ended
// with one, before or after its answer time; one that outlives its answer
// time is said to run on, and is still watched until it ends.
TEST_F(LinkOpeningTest, TheOpenersEndDecidesWheneverItComes)
{
    const struct
    {
        const char* label;
        int status;
        bool late; // ends after its answer time
        Outcome outcome;
        const char* verdict; // what the log says of the link at the end
    } cases[] = {
        {"FailsAfterADelay", 3, false, Outcome::Failed, "no web browser answered for"},
        {"FailsAfterItsAnswerTime", 4, true, Outcome::Failed, "no web browser answered for"},
        {"EndsWellAfterADelay", 0, false, Outcome::Opened, "opened"},
        {"RunsOnWithABrowserThenEndsWell", 0, true, Outcome::Opened, "opened"},
    };
    const std::string link = "https://rizurude.example.org/";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        OpenerGate gate(mHome.Path());
        FakeOpener opener(OpenerGate::Body(c.status).c_str());
        LogLines log;
        auto opening =
            TLinkOpening::Start(link, "xdg-open", c.late ? std::chrono::milliseconds(1) : kOpenerPatience);
        ASSERT_GT(opening->Pid(), 0);
        ASSERT_TRUE(WaitFor([&] { return gate.Starts() == 1; }));
        if (c.late)
            std::this_thread::sleep_for(5ms); // its answer time is over
        // Held at the gate: neither opened nor failed, however long it runs.
        EXPECT_EQ(opening->Check(), Outcome::Waiting);
        EXPECT_EQ(opening->Check(), Outcome::Waiting);
        EXPECT_EQ(log.Count("still opening \"" + link + "\": xdg-open runs on"), c.late ? 1 : 0);
        EXPECT_EQ(log.Count("opened"), 0);
        EXPECT_EQ(log.Count("no web browser"), 0);
        gate.Open();
        EXPECT_EQ(Settled(*opening), c.outcome);
        EXPECT_TRUE(Reaped(opening->Pid()));
        EXPECT_EQ(log.Count(std::string(c.verdict) + " \"" + link + "\": xdg-open ended with status " +
                            std::to_string(c.status) + " after "),
                  1);
        EXPECT_EQ(log.Count(c.outcome == Outcome::Opened ? "no web browser" : "opened"), 0);
        EXPECT_EQ(opening->Check(), c.outcome);
        EXPECT_EQ(log.lines.size(), c.late ? 2u : 1u);
    }
}

// The screen that started an opener may be left before the opener ends:
// nobody asks after it any more, and it is reaped all the same.
TEST_F(LinkOpeningTest, AnOpenerNobodyAsksAfterIsReapedAllTheSame)
{
    FakeOpener opener("sleep 0.2; exit 4");
    pid_t pid = 0;
    {
        auto opening = TLinkOpening::Start("https://rizurude.example.org/");
        pid = opening->Pid();
    }
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Reaped(pid));
}

// An opener whose status the game can't read (SIGCHLD ignored: the system
// reaps it as it ends and throws the status away) is never said to have
// opened the page, nor to have failed: the log says that it is not known.
TEST_F(LinkOpeningTest, AnEndWhoseStatusCantBeReadIsNotCalledOpened)
{
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before{};
    ASSERT_EQ(sigaction(SIGCHLD, &ignore, &before), 0);
    const std::string link = "https://rizurude.example.org/";
    for (const char* body : {"exit 0", "exit 3"}) {
        SCOPED_TRACE(body);
        FakeOpener opener(body);
        LogLines log;
        auto opening = TLinkOpening::Start(link);
        ASSERT_GT(opening->Pid(), 0);
        EXPECT_EQ(Settled(*opening), Outcome::Unknown);
        EXPECT_TRUE(Reaped(opening->Pid()));
        EXPECT_EQ(log.Count("not known whether a web browser took \"" + link + "\": xdg-open ended"), 1);
        EXPECT_EQ(log.Count("opened"), 0);
        EXPECT_EQ(log.Count("no web browser"), 0);
    }
    sigaction(SIGCHLD, &before, nullptr);
}

// The game's quit signals, held back while the waiting thread starts, reach
// the game as before.
TEST_F(LinkOpeningTest, OpeningLeavesTheGamesSignalMaskAsItWas)
{
    FakeOpener opener("exit 0");
    sigset_t before;
    sigset_t after;
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);
    auto opening = TLinkOpening::Start("https://rizurude.example.org/");
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD})
        EXPECT_EQ(sigismember(&before, signal), sigismember(&after, signal)) << signal;
    EXPECT_EQ(Settled(*opening), Outcome::Opened);
}

} // namespace
