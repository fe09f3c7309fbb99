#pragma once
// Stopping the work of worker threads at its next step. A worker runs its
// work inside a TWorkStopScope; each long loop of that work (a region, a row
// of pixels, a read of a file being decoded at a time) asks WorkStopRequested
// at every step and ends as soon as it answers true, and whoever started the
// work drops what it made so far: half-made work is never used. On a thread
// outside any scope (the main thread) the answer is always false, so its
// loads run to their end.
#include <atomic>

class TWorkStop
{
public:
    // From any thread: the work under this stop ends at its next step.
    void Request() { mRequested.store(true, std::memory_order_relaxed); }
    bool Requested() const { return mRequested.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> mRequested{false};
};

// While it lives, the calling thread's work answers to the stop.
class TWorkStopScope
{
public:
    explicit TWorkStopScope(const TWorkStop& stop);
    ~TWorkStopScope();
    TWorkStopScope(const TWorkStopScope&) = delete;
    TWorkStopScope& operator=(const TWorkStopScope&) = delete;

private:
    const TWorkStop* mOuter;
};

// One step of a long loop: true when the calling thread's work was asked to
// stop (it stays true from then on).
bool WorkStopRequested();

// Tests: called on the worker's thread at every step of work under a scope,
// with whether the stop was requested by then (the step then answers the
// stop as it is when the hook returns); null for none.
using WorkStepHook = void (*)(bool stopRequested);
void SetWorkStepHook(WorkStepHook hook);
