// The game's one page opener: an opening under way keeps it busy until its
// end is seen; the end is told once, to whoever listens then, and an
// opening that ended before it was handed over is not kept.
#include "engine/process/LinkOpener.h"
#include "support/FakeOpener.h"
#include "support/LogLines.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using Outcome = TLinkOpening::Outcome;
using namespace std::chrono_literals;

// Only keeps a broken build from hanging.
constexpr auto kPatience = 60s;

TEST(LinkOpenerTest, AnOpeningThatEndedIsNotKept)
{
    for (Outcome known : {Outcome::Opened, Outcome::Failed}) {
        TLinkOpener opener;
        std::vector<Outcome> told;
        opener.Listen(&told, [&](Outcome outcome) { told.push_back(outcome); });
        EXPECT_EQ(opener.Adopt(std::make_shared<TLinkOpening>(known)), known);
        EXPECT_FALSE(opener.Busy());
        opener.Check();
        EXPECT_TRUE(told.empty());
    }
}

// The listener of the moment hears the end once; one that stopped, or was
// replaced, hears nothing; a listener's owner that is not the one listening
// stops nobody.
TEST(LinkOpenerTest, TheEndIsToldOnceToWhoeverListensThen)
{
    TempDataHome home;
    const struct
    {
        const char* label;
        bool secondListens; // a second listener replaces the first
        bool firstStops;    // the first owner stops listening
        int toldFirst;
        int toldSecond;
    } cases[] = {
        {"TheOneListening", false, false, 1, 0},
        {"NobodyListening", false, true, 0, 0},
        {"TheNewerListener", true, false, 0, 1},
        {"TheNewerListenerAfterTheOlderStopped", true, true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        OpenerGate gate(home.Path());
        FakeOpener script(OpenerGate::Body(3).c_str());
        LogLines log;
        TLinkOpener opener;
        int first = 0;
        int second = 0;
        const int firstOwner = 0;
        const int secondOwner = 0;
        opener.Listen(&firstOwner, [&](Outcome outcome) { first += outcome == Outcome::Failed; });
        ASSERT_EQ(opener.Adopt(TLinkOpening::Start("https://rizurude.example.org/")), Outcome::Waiting);
        EXPECT_TRUE(opener.Busy());
        if (c.secondListens)
            opener.Listen(&secondOwner, [&](Outcome outcome) { second += outcome == Outcome::Failed; });
        if (c.firstStops)
            opener.StopListening(&firstOwner);
        opener.Check();
        EXPECT_TRUE(opener.Busy());
        gate.Open();
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (opener.Busy() && std::chrono::steady_clock::now() < until) {
            opener.Check();
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_FALSE(opener.Busy());
        opener.Check();
        opener.Check();
        EXPECT_EQ(first, c.toldFirst);
        EXPECT_EQ(second, c.toldSecond);
        EXPECT_EQ(log.Count("no web browser answered for"), 1);
    }
}

} // namespace
