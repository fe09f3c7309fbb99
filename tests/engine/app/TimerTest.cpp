/*
 * Checks with hand-fed times how a countdown timer runs out and how a repeating task reschedules
 * itself. The timer tests pass dt values to Update and compare its answers, the timer's fields and
 * the event letters gathered by a recording listener. The task tests replace the clock behind the
 * due check, so lateness and counter wrap are exact numbers, and each run notes the due time it
 * saw.
 */
#include "engine/app/Timer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CountingListener : public TTimerListener
{
public:
    void OnTimerStarted() override { mEvents.push_back('s'); }
    void OnTimerTick(float dt) override
    {
        mEvents.push_back('r');
        mLastTick = dt;
    }
    void OnTimerFinished() override { mEvents.push_back('f'); }
    std::vector<char> mEvents;
    // Starts at -1 so that a tick with a dt of 0 can be told from no tick.
    float mLastTick = -1.0f;
};

// Sets the fields directly instead of calling Start, so no 's' event comes before the ones a test
// expects. The timer holds a raw pointer, so the listener must outlive it.
TTimer Started(float duration, TTimerListener* listener)
{
    TTimer t;
    t.mDuration = duration;
    t.mElapsed = 0.0f;
    t.mActive = true;
    t.mListener = listener;
    return t;
}

struct TimerCase {
    const char* what;
    float duration;
    std::vector<float> steps;     // dt of each update
    std::vector<bool> answers;    // what each update answers
    int runOutAtStep;             // index of the update that runs out, -1 for none
    float finalElapsed;
};

class TimerUpdateTest : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TimerUpdateTest, RunsOutOnceAndNotifiesInOrder)
{
    const TimerCase& c = GetParam();
    CountingListener listener;
    TTimer t = Started(c.duration, &listener);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        EXPECT_EQ(t.Update(c.steps[i]), c.answers[i]) << "step " << i;
        // From the run-out step on the event count stays at two: later updates still answer true
        // but send nothing and leave mElapsed alone. In the overshoot row 0.75 + 0.75 gives 1.5 at
        // step 1, and the third dt of 1.0 is not added.
        const bool shouldHaveRunOut = c.runOutAtStep >= 0 && static_cast<int>(i) >= c.runOutAtStep;
        EXPECT_EQ(t.mActive, !shouldHaveRunOut) << "step " << i;
        EXPECT_EQ(listener.mEvents.size(), shouldHaveRunOut ? 2u : 0u) << "step " << i;
    }
    if (c.runOutAtStep >= 0) {
        EXPECT_EQ(listener.mEvents, (std::vector<char>{'r', 'f'}));
    }
    EXPECT_FLOAT_EQ(t.mElapsed, c.finalElapsed);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimerUpdateTest, ::testing::Values(
    TimerCase{"zero duration, zero step", 0.0f, {0.0f, 0.5f}, {true, true}, 0, 0.0f},
    TimerCase{"zero duration, big step", 0.0f, {3.0f}, {true}, 0, 3.0f},
    TimerCase{"exact run out", 1.0f, {0.5f, 0.5f, 0.5f}, {false, true, true}, 1, 1.0f},
    TimerCase{"overshoot keeps elapsed", 1.0f, {0.75f, 0.75f, 1.0f}, {false, true, true}, 1, 1.5f},
    TimerCase{"not yet", 2.0f, {0.5f, 0.5f}, {false, false}, -1, 1.0f}),
    [](const auto& info) {
        // GoogleTest accepts just letters, digits and underscores in these names, so "zero
        // duration, big step" becomes zero_duration__big_step.
        std::string n = info.param.what;
        for (char& ch : n)
            if (ch == ' ' || ch == ',')
                ch = '_';
        return n;
    });

TEST(TimerTest, InactiveTimerAnswersTrueAndNotifiesNobody)
{
    CountingListener listener;
    TTimer t;
    t.mDuration = 5.0f;
    t.mListener = &listener;
    EXPECT_TRUE(t.Update(1.0f));
    EXPECT_EQ(t.mElapsed, 0.0f);
    EXPECT_TRUE(listener.mEvents.empty());
}

TEST(TimerTest, WithoutListenerJustRunsOut)
{
    TTimer t = Started(0.1f, nullptr);
    EXPECT_TRUE(t.Update(0.2f));
    EXPECT_FALSE(t.mActive);
}

// A task on a clock the test sets by hand.
class ManualTask : public TMyTask
{
public:
    explicit ManualTask(uint32_t now) : mNow(now) { mDueTime = now; }
    bool Run() override
    {
        // Noted before the stop below, so it shows that Tick had already moved the due time when
        // it called Run.
        mRunDueTimes.push_back(mDueTime);
        if (mStopInRun)
            mDueTime = kStopped;
        return mResult;
    }
    uint32_t mNow;
    bool mResult = true;
    bool mStopInRun = false;
    std::vector<uint32_t> mRunDueTimes; // due time seen by each run

protected:
    uint32_t Now() const override { return mNow; }
};

struct TaskCase {
    const char* what;
    uint32_t due;
    uint32_t now;
    int interval;
    bool fromNow;
    bool catchUp;
    std::vector<uint32_t> runs; // due time as each run sees it
};

class TaskTickTest : public ::testing::TestWithParam<TaskCase> {};

// Tick moves the due time first, then runs; catching up from the schedule, it repeats while the
// due time is still behind now. With now at +40 and an interval of 16 the runs see +16, +32 and
// +48; with now at +32 it ends at +32, since equal is not behind. Being 1500 late starts over from
// now, 1500 + 16 = 1516, while exactly 1000 still catches up. An interval of zero or less gets a
// single run, as it could never reach now.
TEST_P(TaskTickTest, Reschedules)
{
    const TaskCase& c = GetParam();
    ManualTask task(c.due);
    task.mNow = c.now;
    task.mInterval = c.interval;
    task.mFromNow = c.fromNow;
    task.mCatchUp = c.catchUp;
    EXPECT_TRUE(task.IsDue());
    EXPECT_TRUE(task.Tick());
    EXPECT_EQ(task.mRunDueTimes, c.runs);
    EXPECT_EQ(task.mDueTime, c.runs.back());
}

const uint32_t kBase = 100000;
// Sixteen below the 32-bit limit, so the wrap row's runs see due times 0, 16 and 32 against a
// clock at 24.
const uint32_t kNearWrap = 0xFFFFFFF0u;

INSTANTIATE_TEST_SUITE_P(Cases, TaskTickTest, ::testing::Values(
    TaskCase{"on time from schedule", kBase, kBase, 16, false, false, {kBase + 16}},
    TaskCase{"late from now runs once", kBase, kBase + 40, 16, true, false, {kBase + 56}},
    TaskCase{"late from now with catch up runs once", kBase, kBase + 40, 16, true, true, {kBase + 56}},
    TaskCase{"late from schedule without catch up", kBase, kBase + 40, 16, false, false, {kBase + 16}},
    TaskCase{"late from schedule catches up", kBase, kBase + 40, 16, false, true,
             {kBase + 16, kBase + 32, kBase + 48}},
    TaskCase{"exactly on schedule after catch up", kBase, kBase + 32, 16, false, true,
             {kBase + 16, kBase + 32}},
    TaskCase{"more than a second behind restarts", kBase, kBase + 1500, 16, false, true,
             {kBase + 1516}},
    TaskCase{"exactly one second behind still catches up", kBase, kBase + 1000, 500, false, true,
             {kBase + 500, kBase + 1000}},
    TaskCase{"zero interval with catch up ends", kBase, kBase + 40, 0, false, true, {kBase}},
    TaskCase{"negative interval with catch up ends", kBase, kBase + 40, -5, false, true, {kBase - 5}},
    TaskCase{"across the counter wrap", kNearWrap, kNearWrap + 40, 16, false, true,
             {kNearWrap + 16, kNearWrap + 32, kNearWrap + 48}}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

TEST(TaskTest, NewTaskIsDueAtOnceWithDefaults)
{
    TMyTask task;
    EXPECT_TRUE(task.IsDue());
    EXPECT_EQ(task.mInterval, 0);
    EXPECT_FALSE(task.mFromNow);
    EXPECT_FALSE(task.mCatchUp);
    EXPECT_TRUE(task.Run());
}

TEST(TaskTest, StoppedOrFutureTaskIsNotDue)
{
    ManualTask task(kBase);
    task.mDueTime = TMyTask::kStopped;
    EXPECT_FALSE(task.IsDue());
    task.mDueTime = kBase + 1;
    EXPECT_FALSE(task.IsDue());
    task.mNow = kBase + 1;
    EXPECT_TRUE(task.IsDue());
    // The clock will read 16 against a due time of 0xFFFFFFF0, so a plain now >= due would say not
    // due; the wrapped difference of 32 says it is.
    task.mDueTime = kNearWrap;
    task.mNow = kNearWrap + 32; // wrapped past zero
    EXPECT_TRUE(task.IsDue());
}

TEST(TaskTest, FailedRunEndsCatchUpAndIsAnswered)
{
    ManualTask task(kBase);
    task.mNow = kBase + 100;
    task.mInterval = 16;
    task.mCatchUp = true;
    task.mResult = false;
    // The due time has only reached +16 with the clock at +100, so it is the false result that
    // keeps Tick from running again.
    EXPECT_FALSE(task.Tick());
    EXPECT_EQ(task.mRunDueTimes.size(), 1u);
}

TEST(TaskTest, TaskStoppingItselfStaysStopped)
{
    ManualTask task(kBase);
    task.mNow = kBase + 100;
    task.mInterval = 16;
    task.mCatchUp = true;
    task.mStopInRun = true;
    // Run overwrites the due time Tick had set; Tick must neither run again nor write over
    // kStopped afterwards.
    task.Tick();
    EXPECT_EQ(task.mRunDueTimes.size(), 1u);
    EXPECT_EQ(task.mDueTime, TMyTask::kStopped);
    EXPECT_FALSE(task.IsDue());
}

} // namespace

namespace {

// Start tells the listener; the run-out tick carries the update's dt.
TEST(TimerTest, StartAndTickTellTheListener)
{
    CountingListener listener;
    TTimer t;
    t.mListener = &listener;
    // A leftover value, to show that Start sets the elapsed time back to zero.
    t.mElapsed = 5.0f;
    t.Start(1.0f);
    EXPECT_TRUE(t.mActive);
    EXPECT_FLOAT_EQ(t.mElapsed, 0.0f);
    EXPECT_FALSE(t.Update(0.5f));
    EXPECT_TRUE(t.Update(0.75f));
    EXPECT_EQ(listener.mEvents, (std::vector<char>{'s', 'r', 'f'}));
    EXPECT_FLOAT_EQ(listener.mLastTick, 0.75f);
}

} // namespace

