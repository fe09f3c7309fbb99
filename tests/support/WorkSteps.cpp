/*
 * Counts work steps in process-wide atomics, because the hook is a plain function with no object
 * to reach. The counter's constructor zeroes them before it installs the hook.
 */
#include "support/WorkSteps.h"

#include <atomic>

namespace {

std::atomic<TWorkStop*> gStop{nullptr};
std::atomic<long> gSteps{0};
std::atomic<long> gStopAt{0};
std::atomic<long> gStepsAfterStop{0};

void CountStep(bool stopRequested)
{
    const long step = ++gSteps;
    if (stopRequested)
        ++gStepsAfterStop;
    TWorkStop* stop = gStop.load();
    // Equality makes one step ask for the stop, even when several threads count at once.
    if (stop && step == gStopAt.load())
        stop->Request();
}

} // namespace

WorkStepCounter::WorkStepCounter()
{
    Restart();
    SetWorkStepHook(CountStep);
}

WorkStepCounter::~WorkStepCounter()
{
    SetWorkStepHook(nullptr);
    Restart();
}

void WorkStepCounter::Restart(TWorkStop* stop, long stopAt)
{
    // The stop is taken away first and set last, so a step counted in between can't match it
    // against half-reset numbers.
    gStop = nullptr;
    gSteps = 0;
    gStepsAfterStop = 0;
    gStopAt = stopAt;
    gStop = stop;
}

void WorkStepCounter::ForgetStop()
{
    gStop = nullptr;
}

long WorkStepCounter::Steps() const
{
    return gSteps.load();
}

long WorkStepCounter::StepsAfterStop() const
{
    return gStepsAfterStop.load();
}
