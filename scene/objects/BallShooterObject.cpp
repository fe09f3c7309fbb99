/*
 * Runs a spring launcher as a chain of states: ready, flying, riding on the target, finishing and
 * then locked. OnShow finds the four parts by the ids read from XML, and Update does nothing
 * unless all of them are there. A mouse release fires the shot with a speed taken from the handle,
 * TBallShot moves the projectile in flight, and Update reacts to the outcome it returns. A
 * projectile that falls back makes the launcher ready for another try.
 */
#include "scene/objects/BallShooterObject.h"

#include "engine/files/BufferBin.h"
#include "engine/files/SaveStream.h"
#include "engine/files/Xml.h"
#include "scene/objects/AnimObjects.h"
#include "scene/objects/Placement.h"
#include "scene/objects/SliderObject.h"
#include "sound/SoundManager.h"

#include <algorithm>

namespace {

// Speed, in design units per step, of a fully pulled handle.
constexpr float kFullPull = 33.0f;
// Speed lost every step.
constexpr float kSlowdown = 1.06f;
// The spring never shrinks below this share of its height.
constexpr float kLeastStretch = 0.2f;
constexpr float kFinalFlight = 0.3f;

void PlaySoundNamed(const std::string& sound)
{
    if (!sound.empty())
        TSoundManager::Instance()->PlaySound(sound);
}

} // namespace

void TBallShooterObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    if (!element)
        return;
    // The attribute "ball" names the target and "bar" the projectile that is shot. Present values
    // serve as defaults, so an attribute left out changes nothing.
    mTargetId = XmlGetString(element, "ball", mTargetId);
    mProjectileId = XmlGetString(element, "bar", mProjectileId);
    mHandleId = XmlGetString(element, "handle", mHandleId);
    mSpringId = XmlGetString(element, "spring", mSpringId);
    mReleaseX = XmlGetInt(element, "del_pos", mReleaseX);
    mFinalY = XmlGetInt(element, "ach_py", mFinalY);
    mFinalX = XmlGetInt(element, "ach_px", mFinalX);
    mShotSound = XmlGetString(element, "shot_sound", mShotSound);
    mKickSound = XmlGetString(element, "kick_sound", mKickSound);
}

void TBallShooterObject::OnShow()
{
    TObject::OnShow();
    mTarget = mTargetId.empty() ? nullptr : FindChild(mTargetId);
    mProjectile = mProjectileId.empty() ? nullptr : FindChild(mProjectileId);
    mSpring = mSpringId.empty() ? nullptr : dynamic_cast<TUDFlexibleObject*>(FindChild(mSpringId));
    mHandle = mHandleId.empty() ? nullptr : dynamic_cast<TSpringedObject*>(FindChild(mHandleId));
    // An object cannot be shot at itself. Dropping the projectile makes IsComplete false, which
    // keeps the launcher idle.
    if (mTarget == mProjectile)
        mProjectile = nullptr;
}

bool TBallShooterObject::OnMouseDown(const TMouseRecord& mouse)
{
    TObject::OnMouseDown(mouse);
    if (!mLocked && mHandle)
        mHandle->OnMouseDown(mouse);
    return false;
}

bool TBallShooterObject::OnMouseMove(const TMouseRecord& mouse, bool& claimed)
{
    TObject::OnMouseMove(mouse, claimed);
    // The drag slider follows the pointer while it is dragged.
    if (!mLocked && mHandle)
        mHandle->OnMouseMove(mouse, claimed);
    return false;
}

bool TBallShooterObject::AcceptsDrop(int arg)
{
    return !mLocked && mHandle && mHandle->AcceptsDrop(arg);
}

bool TBallShooterObject::OnMouseUp(const TMouseRecord& mouse)
{
    TObject::OnMouseUp(mouse);
    if (!mHandle)
        return false;
    // Passed on even when locked, unlike presses and moves, so a drag already begun can end.
    mHandle->OnMouseUp(mouse);
    if (mState == kReady && IsComplete()) {
        // A handle value of 1 gives a speed of 33 units per step, and 0.5 gives 16.5. Losing 1.06
        // each step, the full shot turns downwards at the 32nd step unless it meets the target
        // first.
        mShot.Fire(mHandle->Value() * kFullPull, kSlowdown);
        mProjectile->Activate();
        mState = kFlying;
        PlaySoundNamed(mShotSound);
    }
    return false;
}

void TBallShooterObject::OnEffectorDone(int channel)
{
    (void)channel;
    // The effector is detached because from now on Update places the projectile itself.
    if (mProjectile) {
        mProjectile->Deactivate();
        mProjectile->mEffector = nullptr;
    }
    // This is what takes the launcher out of kWaiting; until then, unless a later state is
    // restored, a release fires nothing.
    mState = kReady;
}

// The projectile rests sunk into the spring by a fifth of its height: with the spring's top at 500
// and a height of 50 its top is at 460. Both parts must exist, so callers check IsComplete first.
int TBallShooterObject::RestTop() const
{
    return static_cast<int>(static_cast<float>(mSpring->mCurrentRect[1]) -
                            0.8f * static_cast<float>(mProjectile->GetHeight()));
}

bool TBallShooterObject::Update(float dt)
{
    TObject::Update(dt);
    if (mLocked || !IsComplete())
        return false;
    // A handle value of 0.3 leaves the spring at 0.7 of its height, while 0.9 is held at 0.2. This
    // comes before the states because RestTop reads the spring's rectangle.
    mSpring->ApplyFlex(std::max(1.0f - mHandle->Value(), kLeastStretch));
    TObject& p = *mProjectile;
    TObject& t = *mTarget;
    switch (mState) {
    case kReady:
        PlaceAnchor(p, static_cast<float>(Left(p)), static_cast<float>(RestTop()));
        break;
    case kFlying:
        switch (mShot.Advance(dt, p, t, RestTop())) {
        // A kick has already turned the projectile downwards inside TBallShot, so the state stays
        // kFlying and only the sound is due.
        case TBallShot::kKicked:
            PlaySoundNamed(mKickSound);
            break;
        case TBallShot::kLanded:
            mState = kRiding;
            p.Deactivate();
            // Taken after the shot has set the projectile down. If it lies at 120 and the target
            // at 100, the offset is 20, and a target that has moved to 60 carries it at 80.
            mRideX = Left(p) - Left(t);
            mRideY = Top(p) - Top(t);
            break;
        case TBallShot::kFellBack:
            p.Deactivate();
            mState = kReady;
            break;
        default:
            break;
        }
        break;
    case kRiding:
        PlaceAnchor(p, static_cast<float>(Left(t) + mRideX), static_cast<float>(Top(t) + mRideY));
        // The target has to move left for this: the ride ends once its left edge is below the
        // release x, and the final flight sets out from the projectile's present place.
        if (Left(t) < mReleaseX) {
            mState = kFinishing;
            mFinal.Start(static_cast<float>(Left(p)), static_cast<float>(Top(p)), static_cast<float>(mFinalX),
                         static_cast<float>(mFinalY), kFinalFlight, 0.0f, 0, false);
        }
        break;
    case kFinishing:
        mFinal.Update(dt);
        // Placed before the end is tested, so the last position of the flight is shown too.
        PlaceAnchor(p, mFinal.currentX, mFinal.currentY);
        if (!mFinal.running) {
            ReportEventReactions(0);
            // Locking comes after the report and makes later updates return early, so the solved
            // game is reported once.
            Lock();
        }
        break;
    default:
        break;
    }
    return false;
}

void TBallShooterObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    // Low byte first, as LoadState puts them together.
    buffer.WriteByte(mState & 255);
    buffer.WriteByte((mState >> 8) & 255);
    // Rounded to thousandths, so a state read back is saved unchanged.
    SaveScaled(buffer, mShot.speed);
    SaveScaled(buffer, mShot.slowdown);
    mFinal.Save(buffer);
    // Where the projectile rides on the target: without it a restored ride
    // would put the projectile on the target's corner.
    SaveInt32(buffer, mRideX);
    SaveInt32(buffer, mRideY);
}

void TBallShooterObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    const int low = buffer.ReadByte();
    const int high = buffer.ReadByte();
    const int state = low | (high << 8);
    // A number outside the known states falls back to kWaiting, so the switch in Update never
    // meets a state without a case of its own but that one.
    mState = state >= kWaiting && state <= kFinishing ? state : kWaiting;
    mShot.speed = LoadScaled(buffer);
    mShot.slowdown = LoadScaled(buffer);
    mFinal.Load(buffer);
    // A restored shot goes on from a whole step.
    mShot.carry = 0.0f;
    mRideX = LoadInt32(buffer);
    mRideY = LoadInt32(buffer);
}
