#include "engine/work/WorkStop.h"

namespace {
thread_local TWorkStop* tStop = nullptr;
std::atomic<WorkStepHook> gHook{nullptr};
} // namespace

TWorkStopScope::TWorkStopScope(TWorkStop& stop) : mOuter(tStop)
{
    tStop = &stop;
}

TWorkStopScope::~TWorkStopScope()
{
    tStop = mOuter;
}

bool WorkStopRequested()
{
    TWorkStop* stop = tStop;
    if (!stop)
        return false;
    // The hook may wait (a test holding the worker at a step) or cause a
    // stop (a test quitting at a step): the answer is the stop as it is
    // after the hook and the stop's own look.
    if (const WorkStepHook hook = gHook.load(std::memory_order_relaxed))
        hook(stop->Requested());
    stop->Look();
    return stop->Requested();
}

bool InWorkStopScope()
{
    return tStop != nullptr;
}

void SetWorkStepHook(WorkStepHook hook)
{
    gHook.store(hook);
}
