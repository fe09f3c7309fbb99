// Key-frame effectors stepped with a fixed dt: keys, loops, holds, stop and
// start, single keys, raw positions, clones and saved state.
#include "EffectorFixtures.h"

#include "engine/files/BufferBin.h"

#include <cmath>
#include <typeinfo>

namespace {

// A quarter second is exact in binary, so four steps add up to exactly 1.0 and the steps land on
// key times such as 0.5 and 1 without rounding.
constexpr float kEffectorStep = 0.25f;

// One row of the track table. The length of expected also sets how many steps the row runs, so
// entries past the end of a track check that the final value stays put.
struct TrackCase
{
    const char* name;
    const char* xml;
    int channel;
    std::vector<float> expected; // value after each step of kEffectorStep
    std::vector<int> finished;   // channels reported ended, in order
};

// Reads back the target field that a channel writes, so one loop can check rows for different
// channels.
float ChannelValue(const CentredTarget& t, int channel)
{
    switch (channel) {
    case kChannelX: return t.x;
    case kChannelY: return t.y;
    case kChannelAngle: return t.angle;
    case kChannelAlpha: return t.alpha;
    case kChannelScaleX: return t.scaleX;
    case kChannelScaleY: return t.scaleY;
    // kChannelScale ends up here: uniform scale writes both axes, so reading scaleX is enough as
    // long as the row has no sx keys of its own.
    default: return t.scaleX;
    }
}

TEST(Effector, KeyTracksAgainstTables)
{
    // Two rows are easy to misread. In LeftOverTimeIsNotCarried the first step gives 1 + 0.25 /
    // 0.3 = 1.8333; the second passes the key at 0.3, lands on 2 and drops the surplus 0.2, so the
    // third is 0.25 into a 0.5 long segment, 2.5. In ThreeLoopsReportOnce a pass that will repeat
    // ends on the first key's value, 0, and only the last pass ends on 1.
    const TrackCase cases[] = {
        {"OnceLandsOnTheLastKey",
         R"(<effector name="e" loop="1"><key id="x" time="0" value="0"/><key id="x" time="1" value="100"/></effector>)",
         kChannelX, {25, 50, 75, 100, 100, 100}, {kChannelX}},
        {"LoopZeroPlaysOnce",
         R"(<effector name="e" loop="0"><key id="y" time="0" value="0"/><key id="y" time="0.5" value="10"/></effector>)",
         kChannelY, {5, 10, 10}, {kChannelY}},
        {"EndlessSwingNeverEnds",
         R"(<effector name="e"><key id="x" time="0" value="0"/><key id="x" time="1" value="100"/><key id="x" time="2" value="0"/></effector>)",
         kChannelX, {25, 50, 75, 100, 75, 50, 25, 0, 25, 50, 75, 100}, {}},
        {"HoldThenFade",
         R"(<effector name="e" loop="1"><key id="o" time="0" value="1"/><key id="o" time="1" value="1"/><key id="o" time="2" value="0"/></effector>)",
         kChannelAlpha, {1, 1, 1, 1, 0.75f, 0.5f, 0.25f, 0, 0}, {kChannelAlpha}},
        {"TimesNeedNotIncrease",
         R"(<effector name="e" loop="1"><key id="a" time="1" value="0"/><key id="a" time="0" value="1"/></effector>)",
         kChannelAngle, {0.25f, 0.5f, 0.75f, 1, 1}, {kChannelAngle}},
        {"LeftOverTimeIsNotCarried",
         R"(<effector name="e" loop="1"><key id="sx" time="0" value="1"/><key id="sx" time="0.3" value="2"/><key id="sx" time="0.8" value="3"/></effector>)",
         kChannelScaleX, {1.8333333f, 2, 2.5f, 3, 3}, {kChannelScaleX}},
        {"ThreeLoopsReportOnce",
         R"(<effector name="e" loop="3"><key id="sy" time="0" value="0"/><key id="sy" time="0.5" value="1"/></effector>)",
         kChannelScaleY, {0.5f, 0, 0.5f, 0, 0.5f, 1, 1, 1}, {kChannelScaleY}},
        {"UnknownIdIgnored",
         R"(<effector name="e" loop="1"><key id="z" time="0" value="9"/><key id="z" time="1" value="9"/><key id="x" time="0" value="3"/><key id="x" time="0.25" value="4"/></effector>)",
         kChannelX, {4, 4}, {kChannelX}},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TEffector> e = LoadEffector(c.xml);
        ASSERT_TRUE(e);
        CountingListener listener;
        e->mListener = &listener;
        CentredTarget target(7, 9);
        e->SetTarget(&target);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            e->Update(kEffectorStep);
            // The tolerance is needed for values such as 1.8333333, which have no exact float
            // form.
            EXPECT_NEAR(ChannelValue(target, c.channel), c.expected[i], 1e-4) << "step " << i + 1;
        }
        // Compared after the surplus steps, so a channel that reported its end again on a later
        // update would fail here. The list covers all channels, not just the one being read.
        EXPECT_EQ(listener.finished, c.finished);
    }
}

// The sx keys come first in the XML, yet scaleX must end at 3: the order of writing is fixed by
// channel, not by the file. Uniform scale puts 2 on both axes, then sx replaces the x axis alone.
TEST(Effector, UniformScaleWritesBeforeScaleX)
{
    std::unique_ptr<TEffector> e = LoadEffector(
        R"(<effector name="e" loop="1"><key id="sx" time="0" value="3"/><key id="sx" time="1" value="3"/>)"
        R"(<key id="s" time="0" value="2"/><key id="s" time="1" value="2"/></effector>)");
    CentredTarget target(0, 0);
    e->SetTarget(&target);
    e->Update(kEffectorStep);
    EXPECT_FLOAT_EQ(target.scaleX, 3.0f);
    EXPECT_FLOAT_EQ(target.scaleY, 2.0f);
}

TEST(Effector, NotPlayingWaitsForStartAndOnlyKeyedChannelsWrite)
{
    std::unique_ptr<TEffector> e = LoadEffector(
        R"(<effector name="e" play="0" loop="1"><key id="x" time="0" value="10"/><key id="x" time="1" value="20"/></effector>)");
    CountingListener listener;
    e->mListener = &listener;
    CentredTarget target(5, 6);
    // Distinctive values, so that a channel without keys writing some default of its own would
    // show up in the checks at the end.
    target.alpha = 0.4f;
    target.angle = 0.3f;
    e->SetTarget(&target);
    Step(*e, 4, kEffectorStep);
    EXPECT_FLOAT_EQ(target.x, 5.0f);
    // An unchanged x could also come from writing 5 again; the call count rules that out.
    EXPECT_EQ(target.positionCalls, 0);

    e->Start();
    EXPECT_EQ(listener.started, 1);
    e->Update(kEffectorStep);
    // One step into the track: 10 + 0.25 * (20 - 10) = 12.5.
    EXPECT_FLOAT_EQ(target.x, 12.5f);
    e->Stop();
    EXPECT_EQ(listener.stopped, 1);
    EXPECT_FALSE(e->IsPlaying());
    Step(*e, 4, kEffectorStep);
    EXPECT_FLOAT_EQ(target.x, 12.5f);

    // A new start replays from the first key.
    e->Start();
    e->Update(kEffectorStep);
    // Resuming from where it was stopped would give 15 here instead.
    EXPECT_FLOAT_EQ(target.x, 12.5f);
    Step(*e, 3, kEffectorStep);
    EXPECT_FLOAT_EQ(target.x, 20.0f);
    EXPECT_FLOAT_EQ(target.alpha, 0.4f);
    EXPECT_FLOAT_EQ(target.angle, 0.3f);
    EXPECT_FLOAT_EQ(target.y, 6.0f);
}

TEST(Effector, UnboundDoesNothing)
{
    std::unique_ptr<TEffector> e = LoadEffector(
        R"(<effector name="e"><key id="x" time="0" value="10"/><key id="x" time="1" value="20"/></effector>)");
    // Ten steps would be two full loops and a half. Had time run on while unbound, the first bound
    // step below would write 17.5 and not 12.5.
    Step(*e, 10, kEffectorStep); // no target: no crash, nothing advances
    CentredTarget target(0, 0);
    e->SetTarget(&target);
    e->Update(kEffectorStep);
    EXPECT_FLOAT_EQ(target.x, 12.5f);
}

// A channel with a single key holds that value: alpha and scale keep it
// instead of dropping to 0.
TEST(Effector, SingleKeyHoldsItsValue)
{
    struct Case
    {
        const char* id;
        int channel;
        float value;
    };
    const Case cases[] = {
        {"o", kChannelAlpha, 0.5f}, {"s", kChannelScale, 1.5f}, {"sy", kChannelScaleY, 0.8f},
        {"x", kChannelX, 30.0f},    {"a", kChannelAngle, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The single key sits at time 2, but the test runs only 0.75 s before checking: the value
        // applies without waiting for the key's time.
        std::unique_ptr<TEffector> e = LoadEffector(std::string(R"(<effector name="e"><key id=")") + c.id +
                                                    R"(" time="2" value=")" + std::to_string(c.value) +
                                                    R"("/></effector>)");
        CountingListener listener;
        e->mListener = &listener;
        CentredTarget target(10, 20);
        e->SetTarget(&target);
        Step(*e, 3, kEffectorStep);
        EXPECT_NEAR(ChannelValue(target, c.channel), c.value, 1e-5);
        // One entry, although the effector has no loop attribute: with two or more keys that means
        // endless play, while a single-key channel ends and reports it once.
        EXPECT_EQ(listener.finished, std::vector<int>{c.channel});
        EXPECT_FALSE(e->Channel(c.channel).running);
        e->Start(); // again: the value holds, nothing else moves
        Step(*e, 2, kEffectorStep);
        EXPECT_NEAR(ChannelValue(target, c.channel), c.value, 1e-5);
        // The x row is left out because there x is the keyed value. The y check below holds for
        // every row, the x row included, as a position write must hand back the current y.
        if (c.channel != kChannelX) {
            EXPECT_FLOAT_EQ(target.x, 10.0f);
        }
        EXPECT_FLOAT_EQ(target.y, 20.0f);
    }
}

// The x and y keys are raw positions (what SetPosition takes): an object
// whose drawn left and top differ from them stays where it is on the other
// axis and lands exactly on the keyed value.
TEST(Effector, PositionChannelsWriteRawPositions)
{
    std::unique_ptr<TEffector> e = LoadEffector(
        R"(<effector name="e"><key id="x" time="0" value="100"/><key id="x" time="1" value="100"/></effector>)");
    CentredTarget target(100, 50, 40, 20);
    target.SetScale(2.0f);
    e->SetTarget(&target);
    // Many steps make a feedback error pile up. The drawn top is 50 - 20 * 2 / 2 = 30; if that
    // were written back as the raw y, the target would climb by 20 on each step.
    Step(*e, 40, kEffectorStep);
    EXPECT_FLOAT_EQ(target.x, 100.0f);
    EXPECT_FLOAT_EQ(target.y, 50.0f);
    EXPECT_FLOAT_EQ(target.GetY(), 30.0f);

    std::unique_ptr<TEffector> ey = LoadEffector(
        R"(<effector name="e" loop="1"><key id="y" time="0" value="0"/><key id="y" time="1" value="80"/></effector>)");
    CentredTarget other(60, 0, 40, 20);
    ey->SetTarget(&other);
    // Four steps finish the track; the other four would reveal an axis that still moves after the
    // end.
    Step(*ey, 8, kEffectorStep);
    EXPECT_FLOAT_EQ(other.x, 60.0f);
    EXPECT_FLOAT_EQ(other.y, 80.0f);
}

// Clones named N_k each animate their own object from the same keys.
TEST(Effector, ClonesAnimateTheirOwnTargets)
{
    std::unique_ptr<TEffector> e = LoadEffector(
        R"(<effector name="N" loop="1"><key id="x" time="0" value="0"/><key id="x" time="1" value="100"/></effector>)");
    e->Update(kEffectorStep); // unbound: nothing
    std::unique_ptr<TEffector> c2 = e->Clone();
    c2->mName = "N_2";
    // A clone of a clone must still carry the keys. Both copies are taken before any target is
    // set, so each effector gets its own binding below.
    std::unique_ptr<TEffector> c3 = c2->Clone();
    c3->mName = "N_3";
    CentredTarget a(0, 1), b(0, 2), c(0, 3);
    e->SetTarget(&a);
    c2->SetTarget(&b);
    c3->SetTarget(&c);
    // Different step counts would expose a shared play position: 0.5 s gives 50, 0.75 s gives 75,
    // and 1.25 s is past the single pass, so it holds 100.
    Step(*e, 2, kEffectorStep);
    Step(*c2, 3, kEffectorStep);
    Step(*c3, 5, kEffectorStep);
    EXPECT_FLOAT_EQ(a.x, 50.0f);
    EXPECT_FLOAT_EQ(b.x, 75.0f);
    EXPECT_FLOAT_EQ(c.x, 100.0f);
    EXPECT_EQ(c3->mName, "N_3");
    EXPECT_EQ(e->mName, "N");
}

TEST(Effector, ResetDropsKeysAndHolds)
{
    std::unique_ptr<TEffector> e = LoadEffector(
        R"(<effector name="e"><key id="o" time="0" value="1"/><key id="o" time="1" value="0"/></effector>)");
    CentredTarget target(0, 0);
    e->SetTarget(&target);
    Step(*e, 2, kEffectorStep);
    e->Reset();
    EXPECT_FALSE(e->Channel(kChannelAlpha).keyed);
    EXPECT_TRUE(e->Channel(kChannelAlpha).track.values.empty());
    e->Start();
    Step(*e, 3, kEffectorStep);
    // Two steps brought alpha down to 0.5 and nothing may write it after the reset. Had the keys
    // survived, the restart and three steps would give 0.25.
    EXPECT_FLOAT_EQ(target.alpha, 0.5f);
}

// The saved state restores the channels exactly: a restored effector goes on
// mid-segment.
TEST(Effector, SavedStateContinuesMidSegment)
{
    const char* xml =
        R"(<effector name="e"><key id="x" time="0" value="0"/><key id="x" time="1" value="100"/><key id="x" time="2" value="0"/>)"
        R"(<key id="s" time="0" value="1"/><key id="s" time="1" value="2"/></effector>)";
    std::unique_ptr<TEffector> e = LoadEffector(xml);
    CentredTarget target(0, 0);
    e->SetTarget(&target);
    // Each channel loops on its own length: x is on the way back at 75, while the 1 s scale track
    // has wrapped and stands at 1.25.
    Step(*e, 5, kEffectorStep); // 1.25 s
    TBufferBin saved;
    e->SaveState(saved);

    std::unique_ptr<TEffector> restored = LoadEffector(xml);
    restored->LoadState(saved);
    EXPECT_FALSE(saved.ReadFailed());
    // Loading must consume exactly what saving wrote; a field added to only one of the two breaks
    // this or the check above.
    EXPECT_TRUE(saved.IsReadAtEnd());
    CentredTarget other(0, 0);
    restored->SetTarget(&other);
    e->Update(kEffectorStep);
    restored->Update(kEffectorStep);
    // A restored effector that began again from its first keys would give x 25 and scale 1.25
    // here.
    EXPECT_FLOAT_EQ(other.x, 50.0f);
    EXPECT_FLOAT_EQ(other.x, target.x);
    EXPECT_FLOAT_EQ(other.scaleX, 1.5f); // second pass of its own loop
    EXPECT_FLOAT_EQ(other.scaleX, target.scaleX);
}

// A damaged state never crashes: short and garbage buffers leave an effector
// that still updates.
TEST(Effector, DamagedStateIsSafe)
{
    const char* xml = R"(<effector name="e"><key id="x" time="0" value="0"/><key id="x" time="1" value="100"/></effector>)";
    // An empty buffer, one that ends early, and one long enough to supply bad values: four 0xFF
    // bytes read as a float are NaN, which is why the result is tested with isfinite.
    std::vector<std::vector<uint8_t>> damaged = {{}, {1, 1, 1}, std::vector<uint8_t>(300, 0xFF)};
    for (const auto& bytes : damaged) {
        std::unique_ptr<TEffector> e = LoadEffector(xml);
        TBufferBin buffer;
        for (uint8_t b : bytes)
            buffer.WriteByte(b);
        e->LoadState(buffer);
        CentredTarget target(0, 0);
        e->SetTarget(&target);
        Step(*e, 10, kEffectorStep);
        // The restart runs the effector a second time from whatever the load left behind. Only a
        // finite x is required, not a particular value.
        e->Start();
        Step(*e, 10, kEffectorStep);
        EXPECT_TRUE(std::isfinite(target.x));
    }
}

TEST(EffectorsFactory, MakesEveryKindByItsExactType)
{
    struct Case
    {
        const char* type;
        bool made;
    };
    // The refused names show that matching is exact: "Random" differs in case and "shake " has a
    // trailing space.
    const Case cases[] = {{"", true},          {"cadr", true},       {"parent_signal", true}, {"random", true},
                          {"randomsv", true},  {"trajectory", true}, {"showpocket", true},    {"shake", true},
                          {"Random", false},   {"vartime", false},   {"shake ", false}};
    TEffectorsFactory factory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The factory returns a raw pointer, null for an unknown type, and the caller owns it.
        std::unique_ptr<TEffector> e(factory.MakeEffector(c.type));
        EXPECT_EQ(e != nullptr, c.made);
        if (e) {
            const std::unique_ptr<TEffector> clone = e->Clone();
            const TEffector& copy = *clone;
            const TEffector& original = *e;
            // Through references to a polymorphic class typeid gives the dynamic type, so a kind
            // that inherits Clone from its base, and so copies itself as that base, fails here.
            EXPECT_EQ(typeid(copy), typeid(original));
        }
    }
}

} // namespace
