#pragma once
// Stopping long work at its next step. A worker runs its work inside a
// TWorkStopScope; each long loop of that work (a region, a row of pixels, an
// XML element, a read of a file being decoded at a time) asks
// WorkStopRequested at every step and ends as soon as it answers true, and
// whoever started the work drops what it made so far: half-made work is
// never used. On a thread outside any scope the answer is always false, so
// such loads run to their end. The main thread runs a long load under a stop
// of its own that looks out for a quit (engine/process/QuitWatch.h).
#include <atomic>

class TWorkStop
{
public:
    TWorkStop() = default;
    virtual ~TWorkStop() = default;
    TWorkStop(const TWorkStop&) = delete;
    TWorkStop& operator=(const TWorkStop&) = delete;

    // From any thread: the work under this stop ends at its next step.
    void Request() { mRequested.store(true, std::memory_order_relaxed); }
    bool Requested() const { return mRequested.load(std::memory_order_relaxed); }

    // Called at every step of the work under this stop, on the thread doing
    // it, before the step answers: a stop that finds out by itself whether
    // the work is to end (by looking at something now and then) requests
    // itself here. Nothing for a stop that others request.
    virtual void Look() {}

private:
    std::atomic<bool> mRequested{false};
};

// While it lives, the calling thread's work answers to the stop.
class TWorkStopScope
{
public:
    explicit TWorkStopScope(TWorkStop& stop);
    ~TWorkStopScope();
    TWorkStopScope(const TWorkStopScope&) = delete;
    TWorkStopScope& operator=(const TWorkStopScope&) = delete;

private:
    TWorkStop* mOuter;
};

// One step of a long loop: true when the calling thread's work was asked to
// stop (it stays true from then on).
bool WorkStopRequested();
// True while the calling thread's work answers to a stop (inside a scope),
// without taking a step.
bool InWorkStopScope();

// Tests: called at every step of work under a scope, on the thread doing
// it, with whether the stop was requested by then (the step then answers
// the stop as it is when the hook returns); null for none.
using WorkStepHook = void (*)(bool stopRequested);
void SetWorkStepHook(WorkStepHook hook);
