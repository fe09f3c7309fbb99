/*
 * Runs a ball through a small state machine: out to an end point, a short pause, back towards its
 * start, and a ride on a barrier if it lands on one. Start leaves the idle state, and Update does
 * the rest, one case per state, moving the ball with a single shared tween that each leg restarts.
 * The barrier is another object, found by id and not owned, and the ball reacts to its position
 * each frame. Delivery locks the barrier, and its end unlocks it, hides the ball and reports.
 */
#include "scene/objects/GunBallObject.h"

#include "engine/files/BufferBin.h"
#include "engine/files/SaveStream.h"
#include "engine/files/Xml.h"
#include "scene/GameSpace.h"
#include "scene/objects/Placement.h"

#include <cmath>

namespace {

// Used for the way out and the way back alike, so a ball turned back early by the barrier returns
// more slowly, having less distance to cover in the same time.
constexpr float kFlightTime = 1.2f;
constexpr float kPauseTime = 0.07f;
constexpr float kDeliveryTime = 0.5f;
// Greatest gap, in design pixels, at which the ball meets the barrier.
constexpr int kBarrierContact = 7;

} // namespace

void TGunBallObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    if (!element)
        return;
    mEndY = XmlGetInt(element, "endY", mEndY);
    mEndX = XmlGetInt(element, "endX", mEndX);
    mDeliveryY = XmlGetInt(element, "deliveredY", mDeliveryY);
    mDeliveryX = XmlGetInt(element, "deliveredX", mDeliveryX);
    mBarrierId = XmlGetString(element, "barrier", mBarrierId);
    // The barrier may not be in the space yet at this point; Update repeats the search until it is
    // found.
    FindBarrier();
    mOffBoardX = XmlGetInt(element, "offBoardX", mOffBoardX);
    // The start point is the place the base class loaded, so it has to be read after the base
    // load.
    mStartX = Left(*this);
    mStartY = Top(*this);
}

void TGunBallObject::FindBarrier()
{
    TGameSpace* top = TopSpace();
    TObject* barrier = top && !mBarrierId.empty() ? top->FindObjectById(mBarrierId) : nullptr;
    // The ball never rides itself or one of its own children.
    mBarrier = barrier && barrier != this && !ContainsChild(barrier) ? barrier : nullptr;
}

void TGunBallObject::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
    // The base Start runs on every call, but a new shot begins only from idle. A ball in flight,
    // riding or done is left alone.
    if (mState != kIdle)
        return;
    mState = kFlyingOut;
    mFlight.Start(static_cast<float>(mStartX), static_cast<float>(mStartY), static_cast<float>(mEndX),
                  static_cast<float>(mEndY), kFlightTime, 0.0f, 0, false);
}

// Starts a leg from where the ball is now, unlike Start, which shoots from the stored start point.
void TGunBallObject::Fly(float toX, float toY, float seconds)
{
    mFlight.Start(static_cast<float>(Left(*this)), static_cast<float>(Top(*this)), toX, toY, seconds, 0.0f, 0, false);
}

bool TGunBallObject::OverlapsBarrier() const
{
    if (!mBarrier)
        return false;
    const float ax = GetX(), ay = GetY(), aw = static_cast<float>(GetWidth()), ah = static_cast<float>(GetHeight());
    float b[4];
    mBarrier->GetRect(b);
    // The comparisons are strict, so edges that only touch do not overlap: a ball whose bottom is
    // at 120 misses a barrier whose top is at 120.
    return ax < b[0] + b[2] && b[0] < ax + aw && ay < b[1] + b[3] && b[1] < ay + ah;
}

bool TGunBallObject::Update(float dt)
{
    TObject::Update(dt);
    if (!mBarrier && !mBarrierId.empty())
        FindBarrier();
    switch (mState) {
    case kFlyingOut:
        mFlight.Update(dt);
        PlaceAnchor(*this, mFlight.currentX, mFlight.currentY);
        if (!mFlight.running) {
            mState = kPausing;
            mPause = kPauseTime;
        }
        // Hitting the barrier from below sends the ball back: a ball top at 195 against a barrier
        // bottom at 200 is a gap of 5, within 7. This comes after the end-of-flight test, so a hit
        // on the last step wins over the pause. OverlapsBarrier is false without a barrier, which
        // guards the pointer.
        if (OverlapsBarrier() && std::abs(Top(*this) - (Top(*mBarrier) + mBarrier->GetHeight())) <= kBarrierContact) {
            mState = kFallingBack;
            Fly(static_cast<float>(mStartX), static_cast<float>(mStartY), kFlightTime);
        }
        break;
    case kFallingBack:
        mFlight.Update(dt);
        PlaceAnchor(*this, mFlight.currentX, mFlight.currentY);
        // Landing compares the ball's bottom with the barrier's top. A ball 30 high with its top
        // at 150 ends at 180; against a barrier top of 178 the gap is 2, so it is set down at 148
        // and the ride offset in y becomes -30.
        if (OverlapsBarrier() && std::abs(Top(*this) + GetHeight() - Top(*mBarrier)) <= kBarrierContact) {
            mState = kRiding;
            PlaceAnchor(*this, static_cast<float>(Left(*this)), static_cast<float>(Top(*mBarrier) - GetHeight()));
            mRideX = Left(*this) - Left(*mBarrier);
            mRideY = Top(*this) - Top(*mBarrier);
        }
        if (!mFlight.running)
            mState = kIdle;
        break;
    case kPausing:
        mPause -= dt;
        if (mPause <= 0.0f) {
            mState = kFallingBack;
            Fly(static_cast<float>(mStartX), static_cast<float>(mStartY), kFlightTime);
        }
        break;
    case kRiding:
        if (!mBarrier) {
            mState = kIdle;
        } else if (Left(*mBarrier) == mOffBoardX) {
            mState = kDelivering;
            Fly(static_cast<float>(mDeliveryX), static_cast<float>(mDeliveryY), kDeliveryTime);
            // Held until the delivery flight ends, where Unlock pairs with it.
            mBarrier->Lock();
        } else {
            // The ball keeps the offsets taken on landing, so it follows the barrier in both
            // directions.
            PlaceAnchor(*this, static_cast<float>(Left(*mBarrier) + mRideX),
                        static_cast<float>(Top(*mBarrier) + mRideY));
        }
        break;
    case kDelivering:
        mFlight.Update(dt);
        PlaceAnchor(*this, mFlight.currentX, mFlight.currentY);
        if (!mFlight.running) {
            // The done state has no case here and Start ignores it, so a delivered ball stays
            // finished.
            mState = kDone;
            if (mBarrier)
                mBarrier->Unlock();
            SetVisible(false);
            ReportEventReactions(0);
        }
        break;
    default:
        break;
    }
    return false;
}

// Where the ball is in its shot is the player's progress (a ball riding the
// barrier is half the puzzle): the state, the ball's place, its flight, the
// pause and the ride are kept after the base state.
void TGunBallObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveInt32(buffer, mState);
    SaveScaled(buffer, RawX());
    SaveScaled(buffer, RawY());
    mFlight.Save(buffer);
    SaveScaled(buffer, mPause);
    SaveInt32(buffer, mRideX);
    SaveInt32(buffer, mRideY);
}

void TGunBallObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    // Everything is read into locals before the state is checked. A rejected state then changes
    // nothing, yet the buffer still stands past this object's data for whatever is read next.
    const int32_t state = LoadInt32(buffer);
    const float px = LoadScaled(buffer);
    const float py = LoadScaled(buffer);
    MoveTween flight;
    flight.Load(buffer);
    const float pause = LoadScaled(buffer);
    const int32_t rideX = LoadInt32(buffer);
    const int32_t rideY = LoadInt32(buffer);
    // A state the ball doesn't have (a damaged save) leaves it as it is.
    if (state < kIdle || state > kDone)
        return;
    mState = state;
    mFlight = flight;
    mPause = pause;
    mRideX = rideX;
    mRideY = rideY;
    SetPosition(px, py, true);
}
