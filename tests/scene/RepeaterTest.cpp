// Repeaters: restart timing with fixed steps, restarts at every update,
// saved state, and clones that each get a repeater of their own.
#include "EffectorFixtures.h"

#include "engine/files/BufferBin.h"
#include "scene/Repeater.h"

#include <cstdlib>

namespace {

constexpr float kRepeaterStep = 0.125f;

// Times (in steps of kRepeaterStep) at which the effector was started.
std::vector<int> StartSteps(TEffector& e, CountingListener& listener, int steps)
{
    std::vector<int> at;
    for (int i = 1; i <= steps; ++i) {
        const int before = listener.started;
        e.Update(kRepeaterStep);
        if (listener.started != before)
            at.push_back(i);
    }
    return at;
}

const char* const kBlink =
    R"(<effector name="b" loop="1"><key id="o" time="0" value="0"/><key id="o" time="0.5" value="1"/>)"
    R"(<repeater type="vartime" stime="2" soffset="0" time="5" offset="1"/></effector>)";

TEST(Repeater, FirstAfterStartTimeThenEveryTimeAndOffset)
{
    std::srand(11);
    std::unique_ptr<TEffector> e = LoadEffector(kBlink);
    ASSERT_TRUE(e->GetRepeater());
    CountingListener listener;
    e->mListener = &listener;
    CentredTarget target(0, 0);
    target.alpha = 0.3f;
    e->SetTarget(&target);
    EXPECT_EQ(listener.started, 0); // a repeater holds the first start back
    const std::vector<int> at = StartSteps(*e, listener, 400);
    ASSERT_GE(at.size(), 6u);
    EXPECT_EQ(at[0], 16); // 2 s of play
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 32); // 4 to 6 s
        EXPECT_LE(at[i] - at[i - 1], 48);
    }
    EXPECT_FLOAT_EQ(target.alpha, 1.0f);
}

TEST(Repeater, TimingTable)
{
    struct Case
    {
        const char* name;
        const char* repeater;
        std::vector<int> at;
    };
    const Case cases[] = {
        {"StartTimeZeroStartsAtOnce", R"(stime="0" time="1")", {1, 9, 17}},
        {"NoPauseRestartsEveryUpdate", R"(stime="0.3" time="0")", {3, 4, 5, 6, 7}},
        {"NegativePausesCountAsNone", R"(stime="-1" time="-2")", {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TEffector> e = LoadEffector(
            std::string(R"(<effector name="e"><key id="x" time="0" value="0"/><key id="x" time="1" value="10"/><repeater )") +
            c.repeater + "/></effector>");
        CountingListener listener;
        e->mListener = &listener;
        CentredTarget target(0, 0);
        e->SetTarget(&target);
        const std::vector<int> at = StartSteps(*e, listener, static_cast<int>(c.at.back()));
        EXPECT_EQ(at, c.at);
    }
}

TEST(Repeater, OtherTypesGiveNone)
{
    std::unique_ptr<TEffector> e = LoadEffector(
        R"(<effector name="e"><key id="x" time="0" value="0"/><key id="x" time="1" value="10"/><repeater type="fixed" time="1"/></effector>)");
    EXPECT_EQ(e->GetRepeater(), nullptr);
    EXPECT_TRUE(e->IsPlaying());
    EXPECT_TRUE(e->Channel(kChannelX).running); // started at load
}

// A repeater unbound or stopped does not count: its time passes only in the
// updates of a playing, bound effector.
TEST(Repeater, CountsOnlyPlayingTime)
{
    std::unique_ptr<TEffector> e = LoadEffector(kBlink);
    CountingListener listener;
    e->mListener = &listener;
    Step(*e, 40, kRepeaterStep); // unbound
    CentredTarget target(0, 0);
    e->SetTarget(&target);
    EXPECT_EQ(StartSteps(*e, listener, 20), std::vector<int>{16});
}

// Clones get a repeater of their own: every clone is restarted and animates,
// not only the effector the element was read for.
TEST(Repeater, EveryCloneAnimates)
{
    std::unique_ptr<TEffector> e = LoadEffector(kBlink);
    std::unique_ptr<TEffector> c2 = e->Clone();
    std::unique_ptr<TEffector> c3 = e->Clone();
    ASSERT_TRUE(c2->GetRepeater());
    EXPECT_NE(c2->GetRepeater(), e->GetRepeater());
    EXPECT_NE(c3->GetRepeater(), c2->GetRepeater());
    CountingListener l1, l2, l3;
    e->mListener = &l1;
    c2->mListener = &l2;
    c3->mListener = &l3;
    CentredTarget a(0, 0), b(0, 0), c(0, 0);
    a.alpha = b.alpha = c.alpha = 0.3f;
    e->SetTarget(&a);
    c2->SetTarget(&b);
    c3->SetTarget(&c);
    for (int i = 0; i < 30; ++i) { // 3.75 s
        e->Update(kRepeaterStep);
        c2->Update(kRepeaterStep);
        c3->Update(kRepeaterStep);
    }
    // Each started once after its own 2 s, not three times as fast.
    EXPECT_EQ(l1.started, 1);
    EXPECT_EQ(l2.started, 1);
    EXPECT_EQ(l3.started, 1);
    EXPECT_FLOAT_EQ(a.alpha, 1.0f);
    EXPECT_FLOAT_EQ(b.alpha, 1.0f);
    EXPECT_FLOAT_EQ(c.alpha, 1.0f);
    // The clones outlive the effector they were copied from.
    e.reset();
    Step(*c2, 100, kRepeaterStep);
    EXPECT_GE(l2.started, 2);
}

TEST(Repeater, SavesPauseAndRunningFlag)
{
    std::unique_ptr<TEffector> e = LoadEffector(kBlink);
    TBufferBin buffer;
    e->GetRepeater()->SaveState(buffer);
    ASSERT_EQ(buffer.Size(), 5u);
    EXPECT_EQ(buffer.ReadInt(), 2000);
    EXPECT_TRUE(buffer.ReadBool());

    TBufferBin state;
    state.WriteInt(500);
    state.WriteBool(true);
    e->GetRepeater()->LoadState(state);
    CountingListener listener;
    e->mListener = &listener;
    CentredTarget target(0, 0);
    e->SetTarget(&target);
    EXPECT_EQ(StartSteps(*e, listener, 10), std::vector<int>{4});
}

} // namespace
