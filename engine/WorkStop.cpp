#include "engine/WorkStop.h"

namespace {
thread_local const TWorkStop* tStop = nullptr;
std::atomic<WorkStepHook> gHook{nullptr};
} // namespace

TWorkStopScope::TWorkStopScope(const TWorkStop& stop) : mOuter(tStop)
{
    tStop = &stop;
}

TWorkStopScope::~TWorkStopScope()
{
    tStop = mOuter;
}

bool WorkStopRequested()
{
    const TWorkStop* stop = tStop;
    if (!stop)
        return false;
    const WorkStepHook hook = gHook.load(std::memory_order_relaxed);
    if (!hook)
        return stop->Requested();
    // The hook may wait (a test holding the worker at a step): the answer is
    // the stop as it is when the hook returns.
    hook(stop->Requested());
    return stop->Requested();
}

void SetWorkStepHook(WorkStepHook hook)
{
    gHook.store(hook);
}
