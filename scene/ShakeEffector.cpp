/*
 * Shakes the target along rounds of five short legs that begin and end at its origin. Start builds
 * a round, Update moves the target along it and calls Start again when it ends, and Stop swaps the
 * round for one leg home.
 */
#include "scene/ShakeEffector.h"

#include "engine/draw/DrawObject.h"
#include "engine/text/StringUtils.h"
#include "engine/motion/Trajectory.h"
#include "scene/EffectorTarget.h"

#include <cmath>

std::unique_ptr<TEffector> TShakeEffector::Clone() const
{
    return std::unique_ptr<TEffector>(new TShakeEffector(*this));
}

void TShakeEffector::SetTarget(DrawObject* target)
{
    TEffector::SetTarget(target);
    if (mTarget && mWaitingForTarget)
        Start();
}

// Legs last 0.2 to 0.3 seconds each, so a round takes 1 to 1.5 seconds.
void TShakeEffector::Start()
{
    mStopped = false;
    // Playing marks a shake under way, which is what a saved state keeps.
    mPlaying = true;
    // Shaking about (0, 0) would throw the object into the corner.
    mWaitingForTarget = !mTarget;
    if (!mTarget)
        return;
    // The raw position, which SetPosition takes back unchanged.
    mOriginX = TargetRawX(*mTarget);
    mOriginY = TargetRawY(*mTarget);
    float px[6], py[6];
    px[0] = px[5] = mOriginX;
    py[0] = py[5] = mOriginY;
    float reach = 10.0f;
    for (int i = 1; i <= 4; ++i) {
        // The four points lie at 180, 90, 300 and 45 degrees. For i = 3, origin (100, 50) and
        // reach 13, the point is (93, 61) after truncation.
        float degrees = (i % 2 == 1 ? -180.0f : 180.0f) / static_cast<float>(i);
        if (degrees < 0.0f)
            degrees += 360.0f;
        if (degrees >= 360.0f)
            degrees -= 360.0f;
        const float d = DegToRad(degrees);
        px[i] = std::trunc(mOriginX - std::cos(d) * reach);
        py[i] = std::trunc(mOriginY - std::sin(d) * reach);
        reach = RandomFloat(10.0f, 15.0f);
    }
    mMove.segments.clear();
    for (int i = 0; i < 5; ++i)
        mMove.segments.push_back(
            MoveTween::Segment{px[i], py[i], px[i + 1], py[i + 1], RandomFloat(0.2f, 0.3f), 0.0f});
    const MoveTween::Segment& first = mMove.segments.front();
    mMove.Start(first.fromX, first.fromY, first.toX, first.toY, first.duration, 0.0f, 0, false);
}

void TShakeEffector::Stop()
{
    mStopped = true;
    mPlaying = false;
    mWaitingForTarget = false;
    if (!mMove.running)
        return; // between shakes the object is at its origin
    // The rest of the round is dropped so that only the leg home remains.
    mMove.segments.clear();
    mMove.Start(mMove.currentX, mMove.currentY, mOriginX, mOriginY, kReturnTime, 0.0f, 0, true);
}

void TShakeEffector::LoadState(TBaseBuffer& buffer)
{
    TEffector::LoadState(buffer);
    if (mPlaying)
        Start();
}

void TShakeEffector::Update(float dt)
{
    TEffector::Update(dt);
    if (!mTarget || !mMove.running)
        return;
    mMove.Update(dt);
    mTarget->SetPosition(mMove.currentX, mMove.currentY, true);
    // After Stop the flag keeps the end of the leg home from starting another round.
    if (!mMove.running && !mStopped)
        Start();
}
