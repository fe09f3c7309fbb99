/*
 * Moves a level in a straight line from where it stands to a target, so a fade restarted midway
 * continues without a jump.
 */
#include "sound/Fade.h"

void TFade::Start(float target, float duration)
{
    mFrom = mLevel;
    mTo = target;
    mDuration = duration > 0.0f ? duration : 0.0f;
    mElapsed = 0.0f;
    mRunning = true;
}

bool TFade::Update(float dt)
{
    if (!mRunning)
        return false;
    mElapsed += dt;
    if (mElapsed >= mDuration) {
        mLevel = mTo;
        mRunning = false;
        return true;
    }
    mLevel = mFrom + (mTo - mFrom) * (mElapsed / mDuration);
    return false;
}
