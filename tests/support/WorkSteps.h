#pragma once
// Counts the steps of work under a stop (engine/work/WorkStop.h) through the step
// hook, and asks a stop for at a chosen step. The hook is the process's: one
// counter at a time.
#include "engine/work/WorkStop.h"

class WorkStepCounter
{
public:
    WorkStepCounter();
    ~WorkStepCounter();
    WorkStepCounter(const WorkStepCounter&) = delete;
    WorkStepCounter& operator=(const WorkStepCounter&) = delete;

    // Counts from zero again and asks stop for at step stopAt (a null stop
    // or step 0: never). The stop must outlive the steps or a later Restart.
    void Restart(TWorkStop* stop = nullptr, long stopAt = 0);
    // Asks no stop for from now on; the counts go on.
    void ForgetStop();
    // Steps since the last Restart, and those of them taken once the stop
    // was asked for.
    long Steps() const;
    long StepsAfterStop() const;
};
