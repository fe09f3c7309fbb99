/*
 * Drives tweens, moves, key tracks and blinks with fixed time steps instead of a clock, and
 * compares the resulting values, flags and listener calls. Options such as a delay, a hold or a
 * listener are set on the object before Start, and Update then carries the time. The save tests
 * write an object part-way through its run, load it into a fresh one and let that play on, or save
 * it again to compare bytes. The draw list tests let objects and listener append to one shared log
 * of strings, so the order of starting, removing and deleting is checked along with the events
 * themselves.
 */
#include "engine/motion/BlinkValue.h"
#include "engine/draw/DrawObject.h"
#include "engine/motion/MoveTween.h"
#include "engine/draw/TimedDrawList.h"
#include "engine/motion/Tween.h"
#include "engine/motion/ValueTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A byte stream with the save buffer's byte interface.
struct Bytes
{
    std::vector<uint8_t> data;
    size_t pos = 0;
    // The mask keeps the low eight bits, so the bytes of a negative number survive: -1 is stored
    // as 255.
    void WriteByte(int v) { data.push_back(static_cast<uint8_t>(v & 255)); }
    // Past the end it answers 0 and leaves pos where it is, so a stream that is too short loads as
    // zeros and pos never goes beyond data.size().
    int ReadByte() { return pos < data.size() ? data[pos++] : 0; }
};

struct Counter : IncValueListener
{
    int calls = 0;
    void OnTweenFinished(Tween&) override { ++calls; }
};

TEST(TweenTest, StepsLinearlyAndFinishesExactly)
{
    Counter counter;
    Tween t;
    t.listener = &counter;
    // Runs from 2 to 4 in 2 s, so 0.5 s gives 2 + 2 * 0.25 = 2.5. The 5 s step after it overshoots
    // by far and must land on 4 exactly, with one call to the listener.
    t.Start(2.0f, 4.0f, 2.0f, true);
    EXPECT_FALSE(t.Update(0.5f));
    EXPECT_FLOAT_EQ(t.current, 2.5f);
    EXPECT_TRUE(t.Update(5.0f));
    EXPECT_FLOAT_EQ(t.current, 4.0f);
    EXPECT_FALSE(t.running);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_TRUE(t.Update(1.0f)); // a done tween keeps answering true
    EXPECT_EQ(counter.calls, 1);

    Tween zero;
    // With no duration there is nothing to divide the elapsed time by; the first Update, even one
    // of 0 s, must finish on the target value.
    zero.Start(0.0f, 3.0f, 0.0f, true);
    EXPECT_TRUE(zero.Update(0.0f));
    EXPECT_FLOAT_EQ(zero.current, 3.0f);

    Tween negative;
    // The sign of a duration is dropped, so -2 is kept as 2.
    negative.Start(0.0f, 1.0f, -2.0f, true);
    EXPECT_FLOAT_EQ(negative.duration, 2.0f);
}

TEST(TweenTest, DelayThenFullStep)
{
    Tween t;
    // Start leaves a delay set before it in place. The first 0.3 s leaves 0.2 of it; the next 0.3
    // s uses it up and then counts in full, so the value is 0.3 and not the 0.1 that the time left
    // over would give.
    t.delay = 0.5f;
    t.Start(0.0f, 1.0f, 1.0f, true);
    EXPECT_FALSE(t.Update(0.3f));
    EXPECT_FLOAT_EQ(t.current, 0.0f);
    EXPECT_FALSE(t.Update(0.3f));
    EXPECT_NEAR(t.current, 0.3f, 1e-6);
    EXPECT_FLOAT_EQ(t.delay, 0.0f);
}

TEST(TweenTest, SnapAndPauseAndNotRun)
{
    Counter counter;
    Tween t;
    // With snapEqual a tween whose ends are equal is done within Start, and the listener is not
    // told: code that waits for the call has to look at done as well.
    t.snapEqual = true;
    t.listener = &counter;
    t.Start(1.0f, 1.0f, 2.0f, true);
    EXPECT_TRUE(t.done);
    EXPECT_FALSE(t.running);
    EXPECT_EQ(counter.calls, 0);

    Tween p;
    p.Start(0.0f, 1.0f, 1.0f, true);
    p.paused = true;
    EXPECT_FALSE(p.Update(0.5f));
    EXPECT_FLOAT_EQ(p.current, 0.0f);

    Tween idle;
    idle.done = true;
    idle.Start(0.0f, 1.0f, 1.0f, false); // flags stay as they were
    EXPECT_TRUE(idle.done);
    // Unlike the Start above, whose last argument was false, this call passes true and so clears
    // done again.
    idle.Retarget(3, 5, 1.0f, true);
    EXPECT_FLOAT_EQ(idle.from, 3.0f);
    EXPECT_FALSE(idle.done);

    idle.SetValue(7.0f);
    EXPECT_TRUE(idle.done);
    EXPECT_FLOAT_EQ(idle.to, 7.0f);
    // A negative argument gives its magnitude as the duration, here 3, and the tween runs towards
    // 1 whatever target it had before.
    idle.Init(-3.0f);
    EXPECT_FLOAT_EQ(idle.to, 1.0f);
    EXPECT_FLOAT_EQ(idle.duration, 3.0f);
    EXPECT_TRUE(idle.running);
}

TEST(TweenSaveTest, FormatAndRoundTrip)
{
    Tween t;
    t.Start(0.0005f, -2.5f, 1.25f, true);
    t.Update(0.5f);
    Bytes b;
    t.Save(b);
    // Five numbers of four bytes each, in thousandths, are followed by four single bytes for the
    // flags: 5 * 4 + 4 = 24.
    ASSERT_EQ(b.data.size(), 24u);
    // Puts the number together from its lowest byte up. After 0.5 s of 1.25 the value is 0.0005 -
    // 2.5005 * 0.4 = -0.9997, which is saved as -1000.
    const int32_t first = b.data[0] | b.data[1] << 8 | b.data[2] << 16 | b.data[3] << 24;
    EXPECT_EQ(first, std::lround(t.current * 1000));
    EXPECT_EQ(b.data[4], 1); // from 0.0005 is rounded to one thousandth
    EXPECT_EQ(b.data[20], 0);
    EXPECT_EQ(b.data[21], 1); // running

    Tween back;
    back.Load(b);
    EXPECT_NEAR(back.current, t.current, 0.001f);
    EXPECT_FLOAT_EQ(back.from, 0.001f);
    EXPECT_FLOAT_EQ(back.to, -2.5f);
    EXPECT_FLOAT_EQ(back.duration, 1.25f);
    EXPECT_FLOAT_EQ(back.elapsed, 0.5f);
    EXPECT_TRUE(back.running);
    EXPECT_FALSE(back.done);
    // The saved 0.5 s and these 0.75 s make up the whole 1.25 s, so the loaded tween must reach
    // its end exactly, even though its start value was rounded.
    back.Update(0.75f);
    EXPECT_FLOAT_EQ(back.current, -2.5f);
}

struct MoveCounter : TLineMoverListener
{
    int calls = 0;
    void OnMoveFinished(MoveTween&) override { ++calls; }
};

TEST(MoveTweenTest, SegmentsHoldsAndFinish)
{
    MoveCounter counter;
    MoveTween m;
    m.listener = &counter;
    // The last argument, true, makes Start record this stretch as the first segment. The one
    // pushed next is therefore the second, and Restart finds two. Both lead from one point to
    // another with a duration and then a hold.
    m.Start(0, 0, 10, 0, 1.0f, 1.0f, 0, true);
    m.segments.push_back({10, 0, 10, 20, 2.0f, 0.0f});
    EXPECT_FALSE(m.Update(0.5f));
    EXPECT_FLOAT_EQ(m.currentX, 5.0f);
    EXPECT_FALSE(m.Update(0.5f)); // arrived; the hold starts counting in this frame
    EXPECT_FLOAT_EQ(m.currentX, 10.0f);
    EXPECT_EQ(m.segmentIndex, 0u);
    EXPECT_FALSE(m.Update(0.5f)); // hold over: second segment starts
    EXPECT_EQ(m.segmentIndex, 1u);
    EXPECT_FALSE(m.Update(1.0f));
    EXPECT_FLOAT_EQ(m.currentY, 10.0f);
    EXPECT_TRUE(m.Update(1.0f));
    EXPECT_FLOAT_EQ(m.currentY, 20.0f);
    EXPECT_TRUE(m.finished);
    EXPECT_EQ(counter.calls, 1);
    // A finished move answers false from here on, whereas a finished Tween keeps answering true. A
    // caller that misses the one true answer has to look at finished.
    EXPECT_FALSE(m.Update(1.0f)); // no longer running
    EXPECT_TRUE(m.finished);

    m.Restart();
    EXPECT_TRUE(m.running);
    EXPECT_FLOAT_EQ(m.currentX, 0.0f);
    EXPECT_EQ(m.segments.size(), 2u);
}

TEST(MoveTweenTest, StartDelayAndSaveRoundTrip)
{
    MoveTween m;
    m.SetPosition(3, 4);
    EXPECT_FALSE(m.running);
    m.startDelay = 0.5f;
    m.Start(0, 0, 100, 50, 2.0f, 0.0f, 0, false);
    EXPECT_FALSE(m.Update(0.5f)); // the delay reaches exactly 0: still waiting
    EXPECT_FLOAT_EQ(m.currentX, 0.0f);
    m.Update(1.0f);
    EXPECT_FLOAT_EQ(m.currentX, 50.0f);

    Bytes b;
    // With false as the last argument Start recorded no segment, so the count is 0 and nothing
    // follows it: 90 bytes in all.
    m.Save(b);
    // Progress and hold tweens, point, flags, ends, duration, index, delay,
    // segment count.
    EXPECT_EQ(b.data.size(), 24u + 8u + 2u + 20u + 24u + 12u);
    MoveTween back;
    back.Load(b);
    EXPECT_FLOAT_EQ(back.currentX, 50.0f);
    EXPECT_FLOAT_EQ(back.toY, 50.0f);
    EXPECT_TRUE(back.running);
    EXPECT_TRUE(back.Update(1.0f));
    EXPECT_FLOAT_EQ(back.currentX, 100.0f);
}

// A move saved during the hold of its first recorded segment goes on with
// the second segment after loading.
TEST(MoveTweenTest, SaveKeepsSegmentsAndHolds)
{
    MoveTween m;
    m.Start(0, 0, 10, 0, 1.0f, 2.0f, 0, true);
    m.segments.push_back({10, 0, 10, 20, 2.0f, 0.0f});
    // The arriving frame counts towards the hold with its whole second. The next 0.5 s makes 1.5
    // of 2, which leaves 0.5 s for both moves to wait after loading.
    m.Update(1.0f); // arrived, holding (1 s of 2)
    m.Update(0.5f);
    Bytes b;
    m.Save(b);
    MoveTween back;
    back.Load(b);
    ASSERT_EQ(back.segments.size(), 2u);
    EXPECT_FLOAT_EQ(back.segments[1].toY, 20.0f);
    EXPECT_EQ(back.segmentIndex, m.segmentIndex);
    for (MoveTween* t : {&m, &back}) {
        t->Update(0.5f); // hold over: second segment
        t->Update(1.0f);
    }
    EXPECT_EQ(back.segmentIndex, 1u);
    EXPECT_FLOAT_EQ(back.currentY, m.currentY);
    EXPECT_FLOAT_EQ(back.currentY, 10.0f);
}

// Fills a track by hand, ready to play from its first key. SetSegment comes last because it builds
// the running segment from the keys stored just before.
ValueTrack MakeTrack(std::vector<float> values, std::vector<float> times, int loops)
{
    ValueTrack t;
    t.Clear();
    t.values = std::move(values);
    t.times = std::move(times);
    t.loops = loops;
    t.segmentIndex = 0;
    t.finished = false;
    t.SetSegment(0);
    return t;
}

struct LoopCase
{
    // 0 plays once, just as 1 does; only -1 goes on without end.
    int loops;
    int passesBeforeFinish; // -1: never finishes
};

class ValueTrackLoops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(ValueTrackLoops, PlaysThePassesItIsGiven)
{
    const LoopCase c = GetParam();
    ValueTrack t = MakeTrack({0.0f, 10.0f}, {0.0f, 1.0f}, c.loops);
    int passes = 0;
    for (int step = 0; step < 20; ++step) {
        // One step lasts as long as the whole track. A pass that is not the last wraps round
        // within the same Update, so the value reads 0 and not 10; only the last pass stays on 10.
        // With two loops the answers are false, then true.
        const bool done = t.Update(1.0f);
        if (done) {
            ++passes;
            break;
        }
        ++passes;
        EXPECT_FLOAT_EQ(t.Value(), 0.0f); // back at the first key
    }
    if (c.passesBeforeFinish < 0) {
        EXPECT_FALSE(t.finished);
        EXPECT_EQ(passes, 20);
    } else {
        EXPECT_TRUE(t.finished);
        EXPECT_EQ(passes, c.passesBeforeFinish);
        EXPECT_FLOAT_EQ(t.Value(), 10.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Loops, ValueTrackLoops,
                         ::testing::Values(LoopCase{1, 1}, LoopCase{2, 2}, LoopCase{0, 1}, LoopCase{-1, -1}));

TEST(ValueTrackTest, KeysAndSaveRoundTrip)
{
    // The keys lie 1, 2 and 2 s apart. Half a second into the first stretch gives 2 of 4, and
    // reaching the key at 1 s moves straight on to segment 1.
    ValueTrack t = MakeTrack({0.0f, 4.0f, 4.0f, 0.0f}, {0.0f, 1.0f, 3.0f, 5.0f}, 1);
    t.Update(0.5f);
    EXPECT_FLOAT_EQ(t.Value(), 2.0f);
    t.Update(0.5f);
    EXPECT_EQ(t.segmentIndex, 1);

    Bytes b;
    t.Save(b);
    ValueTrack back;
    back.Load(b);
    EXPECT_EQ(back.values, t.values);
    EXPECT_EQ(back.times, t.times);
    EXPECT_EQ(back.segmentIndex, 1);
    EXPECT_EQ(back.loops, 1);
    EXPECT_FALSE(back.finished);
    EXPECT_EQ(b.pos, b.data.size());

    // A corrupt count reads no items and keys of unequal number never index
    // past the shorter list.
    Bytes bad;
    // One count is negative and the other is far larger than the stream; neither may lead to an
    // allocation or to made-up keys.
    SaveInt32(bad, -5);
    SaveInt32(bad, 0x7FFFFFFF);
    ValueTrack broken;
    broken.Load(bad);
    EXPECT_TRUE(broken.values.empty());
    EXPECT_TRUE(broken.times.empty());
    broken.values = {1.0f, 2.0f, 3.0f};
    broken.times = {0.0f};
    // Segment 1 needs the second and third keys, but there is only one time, so no segment may
    // start.
    broken.SetSegment(1);
    EXPECT_FALSE(broken.segment.running);
}

TEST(BlinkValueTest, PulsesThroughItsFourPhases)
{
    BlinkValue b;
    EXPECT_TRUE(b.Update(0.1f)); // not started: finished
    b.Start(0.0f, 1.0f, 2.0f, 0.5f);
    // The value climbs from 0 over 1 to 2 and comes back the same way, 0.5 s for each phase; only
    // the fourth step reports the end.
    const float expected[] = {1.0f, 2.0f, 1.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        const bool done = b.Update(0.5f);
        EXPECT_FLOAT_EQ(b.Value(), expected[i]) << i;
        EXPECT_EQ(done, i == 3) << i;
    }
    EXPECT_FALSE(b.active);

    BlinkValue peak;
    // Stops after the second phase, at the top value 2, instead of coming back down.
    peak.stopAtPeak = true;
    peak.Start(0.0f, 1.0f, 2.0f, 0.5f);
    EXPECT_FALSE(peak.Update(0.5f));
    EXPECT_TRUE(peak.Update(0.5f));
    EXPECT_FLOAT_EQ(peak.Value(), 2.0f);
}

TEST(BlinkValueTest, HoldDelayAndSaveRoundTrip)
{
    BlinkValue b;
    b.hold = 0.25f;
    // Start without a loop count keeps the one set here: the saved pulse still has -1.
    b.loops = -1;
    b.startDelay = 0.1f;
    b.Start(0.0f, 1.0f, 2.0f, 1.0f);
    // A MoveTween whose delay reaches exactly 0 waits for one more frame; a blink already runs in
    // this one.
    EXPECT_FALSE(b.Update(0.1f)); // delay used up exactly; continues with the whole dt
    EXPECT_NEAR(b.Value(), 0.1f, 1e-6);
    b.Update(0.9f);
    EXPECT_EQ(b.state, 1); // holding after phase 0
    // The phase number moves on when the hold begins, not when it ends, so a pulse saved while
    // holding already names the phase to come.
    EXPECT_EQ(b.phase, 1);
    b.Update(0.25f);
    EXPECT_EQ(b.state, 0);
    b.Update(0.5f);
    EXPECT_NEAR(b.Value(), 1.5f, 1e-6);

    Bytes bytes;
    b.Save(bytes);
    BlinkValue back;
    back.Load(bytes);
    EXPECT_EQ(bytes.pos, bytes.data.size());
    EXPECT_EQ(back.phase, 1);
    EXPECT_EQ(back.loops, -1);
    EXPECT_EQ(back.phases.size(), 4u);
    EXPECT_FLOAT_EQ(back.phases[1].to, 2.0f);
    EXPECT_NEAR(back.Value(), 1.5f, 1e-3);
    // A loaded pulse goes on into its next phase with the saved duration.
    back.Update(0.5f);
    back.Update(0.25f); // hold
    back.Update(0.5f);
    EXPECT_NEAR(back.Value(), 1.5f, 1e-3); // half way from 2 down to 1
}

// Lives for a given number of seconds and logs its drawing and its deletion. The log is only
// pointed to, so it has to be declared before the objects and outlive them.
struct TrackedObject : DrawObject
{
    std::vector<std::string>* log;
    float life;
    TrackedObject(std::vector<std::string>* l, const char* n, float lifeSeconds) : log(l), life(lifeSeconds) { name = n; }
    ~TrackedObject() override { log->push_back("deleted " + name); }
    bool Update(float dt) override
    {
        life -= dt;
        finished = life <= 0.0f;
        return finished;
    }
    void Draw(float) override { log->push_back("draw " + name); }
};

struct ListLog : ObjectsManagerListener
{
    std::vector<std::string>* log;
    explicit ListLog(std::vector<std::string>* l) : log(l) {}
    void OnObjectAdded(DrawObject* o) override { log->push_back("added " + o->name); }
    void OnObjectRemoved(DrawObject* o) override { log->push_back("removed " + o->name); }
    void OnListEmpty(TimedDrawList*) override { log->push_back("empty"); }
    void OnObjectStarted(DrawObject* o) override { log->push_back("started " + o->name); }
};

TEST(TimedDrawListTest, StartsAfterDelayAndRemovesFinishedOwnedObjects)
{
    std::vector<std::string> log;
    ListLog listener(&log);
    {
        TimedDrawList list;
        list.ownsObjects = true;
        list.listener = &listener;
        // An object without a delay starts inside Add, so "started" is logged before "added". One
        // with a delay is only added, and is not drawn until it starts.
        list.Add(0.0f, new TrackedObject(&log, "a", 1.0f));
        list.Add(0.5f, new TrackedObject(&log, "b", 1.0f));
        EXPECT_EQ(log, (std::vector<std::string>{"started a", "added a", "added b"}));
        log.clear();
        list.Draw();
        EXPECT_EQ(log, (std::vector<std::string>{"draw a"}));
        log.clear();
        list.Update(0.5f); // a ages; b's delay runs out
        EXPECT_EQ(log, (std::vector<std::string>{"started b"}));
        log.clear();
        // b started in the last Update but did not age in it: it still had its full second, so 0.5
        // s is left after this step and only a goes.
        list.Update(0.5f); // a finishes and goes
        EXPECT_EQ(log, (std::vector<std::string>{"removed a", "deleted a"}));
        log.clear();
        list.Update(1.0f);
        EXPECT_EQ(log, (std::vector<std::string>{"removed b", "deleted b", "empty"}));
        log.clear();
    }
    EXPECT_TRUE(log.empty());

    {
        TimedDrawList list; // does not own: finished objects stay
        TrackedObject a(&log, "909090", 0.1f);
        TrackedObject b(&log, "x", 0.1f);
        list.Add(0.0f, &b);
        list.Add(0.0f, &a);
        list.Update(1.0f);
        EXPECT_EQ(list.Entries().size(), 2u);
        // Called without a name, the search looks for "909090". b was added first, so taking
        // simply the first entry would fail here.
        EXPECT_EQ(list.FindByName(), &a);
        EXPECT_TRUE(list.Remove(&a));
        EXPECT_FALSE(list.Remove(&a));
        EXPECT_EQ(list.FindByName(), nullptr);
        // The list is declared before the two objects and so is destroyed after them. Both are
        // taken out first, so that it holds no pointer to a dead object by then.
        list.Remove(&b);
    }

    {
        // An owning list frees what it removes (a room removing its show
        // effect must not leak it).
        TimedDrawList list;
        list.ownsObjects = true;
        list.Add(0.0f, new TrackedObject(&log, "909090", 5.0f));
        log.clear();
        EXPECT_TRUE(list.Remove(list.FindByName()));
        EXPECT_EQ(log, (std::vector<std::string>{"deleted 909090"}));
        EXPECT_TRUE(list.Entries().empty());
    }
}

// Clear empties the list; it deletes the objects only when the list owns
// them.
TEST(TimedDrawListTest, ClearDeletesOnlyOwnedObjects)
{
    std::vector<std::string> log;
    {
        TimedDrawList list;
        list.ownsObjects = true;
        list.Add(0.0f, new TrackedObject(&log, "a", 1.0f));
        list.Add(0.5f, new TrackedObject(&log, "b", 1.0f));
        log.clear();
        list.Clear();
        EXPECT_TRUE(list.Entries().empty());
        // b goes too, although its delay has not run out: waiting entries are owned just like
        // started ones.
        EXPECT_EQ(log, (std::vector<std::string>{"deleted a", "deleted b"}));
    }
    log.clear();
    {
        // Objects with an owner of their own, listed for a while.
        TrackedObject a(&log, "c", 1.0f);
        TrackedObject b(&log, "d", 1.0f);
        {
            TimedDrawList list;
            list.Add(0.0f, &a);
            list.Add(0.5f, &b);
            list.Clear();
            EXPECT_TRUE(list.Entries().empty());
        }
        // Neither Clear nor the end of the list may have touched the objects, which are still
        // alive here.
        EXPECT_TRUE(log.empty());
    }
    // Locals are destroyed in reverse order of declaration, hence d before c.
    EXPECT_EQ(log, (std::vector<std::string>{"deleted d", "deleted c"}));
}

} // namespace

#include "engine/files/BufferBin.h"
#include "support/TestEnv.h"

namespace {

// Saved, loaded and saved again, an animation writes the same bytes: floats
// are rounded to the nearest thousandth, never truncated (0.7 stays 0.7 and
// does not creep down to 0.699, 0.698 ...).
TEST(AnimationSaveTest, SaveLoadSaveIsStable)
{
    // Binary floats hold none of these exactly; 0.7f, for one, lies slightly below 0.7, which is
    // where cutting off instead of rounding would lose a thousandth. The negative ones check
    // rounding on the other side of zero.
    for (float value : {0.7f, 0.1f, -0.3f, 1.001f, 2.675f, -123.456f}) {
        SCOPED_TRACE(value);
        Tween tween;
        tween.Start(value, -value, value < 0 ? -value : value, true);
        tween.Update(0.05f);
        MoveTween move;
        move.Start(0, 0, 10, 10, 1.0f, 0.0f, 0, false);
        move.currentX = value;
        move.fromY = value;
        ValueTrack track = MakeTrack({value, 2 * value}, {0.0f, 0.7f}, 1);
        BlinkValue blink;
        blink.Start(value, 0.3f, 0.7f, 0.9f);

        // All four share one stream with nothing between them, so they have to be loaded in the
        // order they were saved, and one that reads a byte too many or too few spoils those after
        // it.
        Bytes first;
        tween.Save(first);
        move.Save(first);
        track.Save(first);
        blink.Save(first);
        Bytes bytes = first;
        for (int round = 0; round < 5; ++round) {
            Tween tween2;
            MoveTween move2;
            ValueTrack track2;
            BlinkValue blink2;
            bytes.pos = 0;
            tween2.Load(bytes);
            move2.Load(bytes);
            track2.Load(bytes);
            blink2.Load(bytes);
            Bytes again;
            tween2.Save(again);
            move2.Save(again);
            track2.Save(again);
            blink2.Save(again);
            ASSERT_EQ(again.data, first.data) << "round " << round;
            // The next round loads what this one wrote, so an error that needs several rounds to
            // show up is caught too.
            bytes = again;
        }
    }
}

TEST(AnimationSaveTest, AllFourRoundTripThroughASaveFile)
{
    TempDataHome home;
    // Each is saved part-way: the tween stands at 1.5 after 0.5 of 2 s, the move at x = 10 after 1
    // of 4 s.
    Tween tween;
    tween.Start(1.0f, 3.0f, 2.0f, true);
    tween.Update(0.5f);
    MoveTween move;
    move.Start(0, 0, 40, 20, 4.0f, 0.0f, 0, false);
    move.Update(1.0f);
    ValueTrack track = MakeTrack({0.0f, 2.0f, 1.0f}, {0.0f, 1.0f, 2.0f}, -1);
    track.Update(1.5f);
    BlinkValue blink;
    blink.Start(0.0f, 0.5f, 1.0f, 1.0f);
    blink.Update(1.25f);

    TBufferBin out;
    tween.Save(out);
    move.Save(out);
    track.Save(out);
    blink.Save(out);
    ASSERT_TRUE(out.Save("user:anim.dat", true, 0));

    TBufferBin in;
    ASSERT_TRUE(in.Load("user:anim.dat", true, 0));
    Tween tween2;
    MoveTween move2;
    ValueTrack track2;
    BlinkValue blink2;
    tween2.Load(in);
    move2.Load(in);
    track2.Load(in);
    blink2.Load(in);
    EXPECT_TRUE(in.IsReadAtEnd());
    EXPECT_FALSE(in.ReadFailed());

    // Each goes on exactly as the original does.
    for (int i = 0; i < 6; ++i) {
        // Both Updates run once within the check, which keeps the pair in step. The tween has 1.5
        // s left and the move 3 s, so each ends on the sixth step and the finishing answer is
        // compared as well.
        EXPECT_EQ(tween.Update(0.25f), tween2.Update(0.25f));
        EXPECT_NEAR(tween.current, tween2.current, 1e-3);
        EXPECT_EQ(move.Update(0.5f), move2.Update(0.5f));
        EXPECT_NEAR(move.currentX, move2.currentX, 1e-2);
        EXPECT_EQ(track.Update(0.5f), track2.Update(0.5f));
        EXPECT_NEAR(track.Value(), track2.Value(), 1e-3);
        EXPECT_EQ(blink.Update(0.5f), blink2.Update(0.5f));
        EXPECT_NEAR(blink.Value(), blink2.Value(), 1e-3);
    }
}

} // namespace

namespace {

// The loop count given to Start decides how many four-phase cycles play.
TEST(BlinkValueTest, StartWithLoopCount)
{
    struct Case
    {
        int loops;
        float finishedAfter; // seconds; 0: never within the run
    };
    // A cycle is four phases of 0.5 s, so one ends at 2 s and two at 4 s. The 100 steps cover 12.5
    // s, more than six cycles, before -1 counts as endless.
    const Case cases[] = {{1, 2.0f}, {2, 4.0f}, {-1, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops);
        BlinkValue blink;
        blink.Start(0.0f, 1.0f, 2.0f, 0.5f, c.loops);
        float t = 0.0f;
        float doneAt = 0.0f;
        for (int i = 0; i < 100 && doneAt == 0.0f; ++i) {
            // An eighth of a second is exact in binary, so the sum has no drift and the end falls
            // right on a step.
            t += 0.125f;
            if (blink.Update(0.125f))
                doneAt = t;
        }
        EXPECT_FLOAT_EQ(doneAt, c.finishedAfter);
    }
}

} // namespace

