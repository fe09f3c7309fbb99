#include "engine/app/Timer.h"

#include "engine/files/BufferBin.h"

#include <SDL.h>

namespace {
// now - then as a signed difference, right across the wrap of the counter.
int32_t TicksSince(uint32_t now, uint32_t then)
{
    return static_cast<int32_t>(now - then);
}
} // namespace

void TTimer::Start(float seconds)
{
    mDuration = seconds;
    mElapsed = 0.0f;
    mActive = true;
    if (mListener)
        mListener->OnTimerStarted();
}

bool TTimer::Update(float dt)
{
    if (!mActive)
        return true;
    mElapsed += dt;
    const bool runOut = mElapsed >= mDuration;
    if (runOut) {
        mActive = false;
        if (mListener) {
            mListener->OnTimerTick(dt);
            mListener->OnTimerFinished();
        }
    }
    return runOut;
}

float TTimer::SecondsLeft() const
{
    if (!mActive)
        return kNothingDue;
    return mDuration > mElapsed ? mDuration - mElapsed : 0.0f;
}

TMyTask::TMyTask()
    : mDueTime(SDL_GetTicks())
{
}

uint32_t TMyTask::Now() const
{
    return SDL_GetTicks();
}

bool TMyTask::Run()
{
    return true;
}

bool TMyTask::IsDue()
{
    if (mDueTime == kStopped)
        return false;
    return TicksSince(Now(), mDueTime) >= 0;
}

bool TMyTask::Tick()
{
    const uint32_t now = Now();
    if (TicksSince(now, mDueTime) > 1000)
        mDueTime = now; // give up the runs missed while far behind
    bool result;
    for (;;) {
        mDueTime = mFromNow ? now + mInterval : mDueTime + mInterval;
        result = Run();
        // Catching up needs a positive interval, or it would never end; a
        // task that stopped itself in Run stays stopped.
        if (!result || !mCatchUp || mInterval <= 0 || mDueTime == kStopped ||
            TicksSince(now, mDueTime) <= 0)
            break;
    }
    return result;
}

bool TTimer::Load(TBaseBuffer& buffer)
{
    mDuration = static_cast<float>(buffer.ReadInt()) / 1000.0f;
    mActive = buffer.ReadByte() != 0;
    return mActive;
}
