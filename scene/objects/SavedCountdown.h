#pragma once
// A countdown in a saved state: the time it has left (thousandths) and
// whether it runs, in the timer's own saved form. Read back, it runs the
// time left from nothing elapsed.
#include "engine/files/SaveStream.h"
#include "engine/app/Timer.h"

inline void SaveCountdown(TBaseBuffer& buffer, const TTimer& timer)
{
    SaveScaled(buffer, timer.mActive ? timer.mDuration - timer.mElapsed : timer.mDuration);
    SaveBool(buffer, timer.mActive);
}

inline void LoadCountdown(TBaseBuffer& buffer, TTimer& timer)
{
    timer.Load(buffer);
    timer.mElapsed = 0.0f;
}
