#pragma once
// Time keeping: TTimer, a one-shot countdown advanced by its owner with the
// frame's time step, and TMyTask, a periodic task on the millisecond tick
// count.
#include <cstdint>
#include <limits>

class TBaseBuffer;

// The seconds until something is due when nothing is.
constexpr float kNothingDue = std::numeric_limits<float>::infinity();

class TTimerListener
{
public:
    virtual ~TTimerListener() = default;
    // The timer was started (TTimer::Start).
    virtual void OnTimerStarted() {}
    // The timer has run out in the update of dt seconds.
    virtual void OnTimerTick(float dt) { (void)dt; }
    // Sent right after OnTimerTick; implementors act here.
    virtual void OnTimerFinished() {}
};

// Owners embed a timer by value and start it by setting the fields:
// duration, elapsed 0, active true.
class TTimer
{
public:
    virtual ~TTimer() = default;

    // Duration seconds from now, active; tells the listener.
    void Start(float seconds);
    // Adds dt while active; on running out the timer becomes inactive and
    // the listener hears about it. True when run out (or not active).
    bool Update(float dt);
    // Seconds of updates until the timer runs out; kNothingDue while it is
    // not active.
    float SecondsLeft() const;
    // Reads the duration (32-bit milliseconds) and the active flag (a byte);
    // answers the active flag. The elapsed time is not stored.
    bool Load(TBaseBuffer& buffer);

    float mDuration = 0.0f;
    float mElapsed = 0.0f;
    bool mActive = false;
    TTimerListener* mListener = nullptr; // not owned
};

class TMyTask
{
public:
    // The due time that means stopped.
    static constexpr uint32_t kStopped = 0xFFFFFFFFu;

    // Due at once, interval 0, both flags off.
    TMyTask();
    virtual ~TMyTask() = default;

    // The work; the base answers true.
    virtual bool Run();
    // Reschedules and runs the task (again while catching up); answers the
    // result of the last run.
    virtual bool Tick();
    // True when scheduled and the due time has come.
    virtual bool IsDue();

    uint32_t mDueTime;
    int mInterval = 0;
    bool mFromNow = false;  // next due time counted from the run, not the schedule
    bool mCatchUp = false;  // after a late run, run again until on schedule

protected:
    // The millisecond tick count.
    virtual uint32_t Now() const;
};
