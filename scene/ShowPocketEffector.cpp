/*
 * Zooms the target between two scales while placing it so that it seems to grow from, or shrink
 * towards, a point. Start sets up the tweens, and Update applies them and tells the listener at
 * the end.
 */
#include "scene/ShowPocketEffector.h"

#include "engine/draw/DrawObject.h"
#include "scene/EffectorListener.h"

#include <cmath>

std::unique_ptr<TEffector> TShowPocketEffector::Clone() const
{
    return std::unique_ptr<TEffector>(new TShowPocketEffector(*this));
}

void TShowPocketEffector::Start()
{
    mMove.segments.clear();
    mMove.startDelay = 0.0f;
    mMove.Start(mStartX, mStartY, mEndX, mEndY, mDuration, 0.0f, 0, false);
    mScaleX.Start(mStartScaleX, mEndScaleX, std::fabs(mDuration), true);
    mScaleY.Start(mStartScaleY, mEndScaleY, std::fabs(mDuration), true);
    mDone = false;
}

// Only the tweens jump to their end values here; the target follows at the next Update.
void TShowPocketEffector::Stop()
{
    mMove.currentX = mMove.toX = mEndX;
    mMove.currentY = mMove.toY = mEndY;
    mMove.running = false;
    mMove.finished = true;
    mScaleX.SetValue(mEndScaleX);
    mScaleY.SetValue(mEndScaleY);
    mDone = true;
}

void TShowPocketEffector::Update(float dt)
{
    if (!mTarget)
        return;
    mMove.Update(dt);
    mScaleX.Update(dt);
    mScaleY.Update(dt);
    mTarget->SetScaleXY(mScaleX.current, mScaleY.current);
    const float px = mMove.currentX;
    const float py = mMove.currentY;
    const float sx = mTarget->GetScaleX();
    const float sy = mTarget->GetScaleY();
    // Opening to scale 1 with px = 100, a scale of 0.2 gives x = 80 and a scale of 1 gives 0, so x
    // + sx * px stays at 100.
    const float x = ((mClosing ? mStartScaleX : mEndScaleX) - sx) * px;
    const float y = ((mClosing ? mStartScaleY : mEndScaleY) - sy) * py;
    mTarget->SetPosition(x, y, true);
    mDone = mScaleY.done;
    if (mDone && mShowListener)
        mShowListener->OnShowPocket(this);
}
