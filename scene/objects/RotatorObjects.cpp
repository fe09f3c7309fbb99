/*
 * Images are turned by running a Tween and copying its current value into a StaticImage's angle.
 * TAsterixObject starts its tween again each time it ends, while TRotatorObject holds one named
 * TRotationEffect at a time, advances it from Update and reports the event when the effect calls
 * OnRotationDone. An effect points at its image and listener without owning them, so both must
 * outlive it. Across a save the asterix keeps only whether it spins, but the rotator keeps its
 * angle and the running tween.
 */
#include "scene/objects/RotatorObjects.h"

#include "engine/draw/Angles.h"
#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"
#include "engine/app/Messages.h"
#include "engine/files/SaveStream.h"
#include "engine/work/WorkerWait.h"
#include "engine/files/Xml.h"
#include <tinyxml.h>

#include <cmath>

// ---- TAsterixObject --------------------------------------------------------

TAsterixObject::TAsterixObject()
{
    mSpin.done = true;
}

void TAsterixObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mRotationTime = XmlGetFloat(element, "rot_time", mRotationTime);
    mClockwise = XmlGetBool(element, "clockwise", mClockwise);
}

void TAsterixObject::LoadResources()
{
    TObject::LoadResources();
    CenterDrawType();
}

// The spinning image turns about its middle: without a centre pair of its
// own it is placed by its middle, which unturned covers the same pixels as
// placing it by its top-left corner.
void TAsterixObject::SyncImage()
{
    TObject::SyncImage();
    // Without an image there is nothing to place, and a dummy or an object with its own centre
    // pair keeps the placement the base has just made.
    if (mDummy || !mImage || textureCentreX != 0 || textureCentreY != 0)
        return;
    // An unscaled 100 by 60 image at (20, 30) is placed at (70, 60), its middle.
    mImage->SetPosition(GetX() + scaleX * static_cast<float>(mImage->GetWidth()) * 0.5f,
                        GetY() + scaleY * static_cast<float>(mImage->GetHeight()) * 0.5f, true);
}

void TAsterixObject::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
    // This is the flag that is saved. A spin begun through Play alone leaves it unset and does not
    // resume after loading.
    mSpinning = true;
    Play();
}

void TAsterixObject::Play()
{
    // The absolute value makes a rot_time of -3 a three second turn like 3; direction comes from
    // mClockwise alone.
    mSpin.Start(0.0f, 360.0f, std::fabs(mRotationTime), true);
}

bool TAsterixObject::Update(float dt)
{
    TObject::Update(dt);
    if (mSpin.running) {
        mSpin.Update(dt);
        // Counter-clockwise runs the same tween backwards: at 90 the image stands at 270 degrees.
        const float degrees = mClockwise ? mSpin.current : 360.0f - mSpin.current;
        angle = degrees * kDegToRad;
        if (mImage)
            mImage->SetAngle(angle);
        if (mSpin.done)
            Play();
    }
    return false;
}

void TAsterixObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    buffer.WriteByte(mSpinning ? 1 : 0);
}

void TAsterixObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mSpinning = buffer.ReadByte() != 0;
    // The angle is not part of the saved state, so a restored spin begins again from 0 degrees.
    if (mSpinning)
        Start(0, 0, 0);
}

// ---- Rotation effects --------------------------------------------------------

TRotationEffect::TRotationEffect(float targetAngle, float time, StaticImage* image, const std::string& name,
                                 TRotationEffectListener* listener)
    : mImage(image), mListener(listener)
{
    mName = name;
    mAngle.snapEqual = true;
    // The turn starts from where the image stands now, so it does not jump; without an image it
    // starts from 0.
    mAngle.Start(image ? image->GetAngle() : 0.0f, targetAngle, std::fabs(time), true);
}

void TRotationEffect::Update(float dt)
{
    const bool done = mAngle.Update(dt);
    if (mImage)
        mImage->SetAngle(mAngle.current);
    if (!done)
        return;
    mFinished = true;
    if (!mMessage.empty())
        TMessageManager::Instance()->Post(mMessage, 0.0f);
    // The effect is still in its owner's list during this call, so IsTurning is still true and a
    // StartRotation made from the callback returns without adding a turn.
    if (mListener)
        mListener->OnRotationDone(mName);
}

TRotationEffect* FindRotationEffect(const TRotationEffectList& list, const std::string& name)
{
    for (const auto& effect : list)
        if (effect->mName == name)
            return effect.get();
    return nullptr;
}

void UpdateRotationEffects(TRotationEffectList& list, float dt)
{
    // Effects are stepped from a copy because a listener may add to the list meanwhile, which
    // would invalidate an iterator over it. An added effect gets its first step on the next call.
    // Nothing may be removed during the stepping, since the copy holds plain pointers; finished
    // effects are erased afterwards.
    std::vector<TRotationEffect*> copy;
    for (const auto& effect : list)
        copy.push_back(effect.get());
    for (TRotationEffect* effect : copy)
        effect->Update(dt);
    for (auto it = list.begin(); it != list.end();)
        it = (*it)->mFinished ? list.erase(it) : std::next(it);
}

void ClearRotationEffects(TRotationEffectList& list)
{
    list.clear();
}

// ---- TRotatorObject --------------------------------------------------------

TRotatorObject::TRotatorObject() : mTurned(std::make_unique<StaticImage>()) {}

TRotatorObject::~TRotatorObject()
{
    // The effects point at mTurned and at this object, so they go while both are still whole.
    ClearRotationEffects(mEffects);
}

void TRotatorObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mTurns = XmlGetFloat(element, "turns", mTurns);
    mTime = XmlGetFloat(element, "time", mTime);
    const TiXmlElement* img = element ? element->FirstChildElement("img") : nullptr;
    mHasImage = img != nullptr;
    if (img)
        LoadStaticImageXml(img, *mTurned, folder);
}

void TRotatorObject::LoadResources()
{
    TObject::LoadResources();
    if (!mHasImage)
        return;
    mTurned->SetImage(mTurned->imageName);
    if (!mTurned->GetTexture() && !QuitGaveUpLoads())
        TLog::Instance()->Printf("rotator \"%s\": image \"%s\" not found, nothing turned", name.c_str(),
                                 mTurned->imageName.c_str());
}

void TRotatorObject::UnloadResources()
{
    TObject::UnloadResources();
    mTurned->FreeImage();
}

void TRotatorObject::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
    StartRotation();
}

void TRotatorObject::StartRotation()
{
    // A start during a turn is neither queued nor added to it.
    if (IsTurning())
        return;
    // The target is relative to the present angle, so repeated starts add up: with turns 0.5 each
    // start goes half a turn further, and a negative value turns back. The default time of -1
    // becomes one second, because the effect takes its absolute value.
    mEffects.push_back(std::make_unique<TRotationEffect>(mTurned->GetAngle() + mTurns * kFullTurn, mTime,
                                                         mTurned.get(), kEffectName, this));
}

bool TRotatorObject::Update(float dt)
{
    TObject::Update(dt);
    UpdateRotationEffects(mEffects, dt);
    if (mReportPending) {
        mReportPending = false;
        ReportEventReactions(0);
    }
    return false;
}

void TRotatorObject::OnRotationDone(const std::string& effectName)
{
    (void)effectName;
    ReportEventReactions(0);
}

void TRotatorObject::Draw(float parentAlpha)
{
    (void)parentAlpha;
    DrawImage();
}

void TRotatorObject::DrawImage()
{
    TObject::Draw(1.0f);
    if (visible && mTurned->GetTexture())
        mTurned->Draw(1.0f);
}

// The image's angle is kept, and a turn under way is kept with its progress
// so that it goes on after loading and reports when it is done.
void TRotatorObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    const TRotationEffect* turn = FindRotationEffect(mEffects, kEffectName);
    // This byte tells LoadState whether a tween follows the angle; the two methods must keep the
    // order flag, angle, tween.
    buffer.WriteByte(turn ? 1 : 0);
    SaveScaled(buffer, mTurned->GetAngle());
    if (turn)
        turn->mAngle.Save(buffer);
}

void TRotatorObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    const bool turning = buffer.ReadByte() != 0;
    mTurned->SetAngle(LoadScaled(buffer));
    // A turn from before the load would otherwise go on driving the restored image and report its
    // end.
    ClearRotationEffects(mEffects);
    mReportPending = false;
    if (!turning)
        return;
    // Target and time are only placeholders here, as the tween is read from the buffer next.
    auto turn = std::make_unique<TRotationEffect>(mTurned->GetAngle(), 0.0f, mTurned.get(), kEffectName, this);
    turn->mAngle.Load(buffer);
    // Broken numbers from the buffer must not reach the image, so the tween is put at the restored
    // angle instead.
    if (!std::isfinite(turn->mAngle.current) || !std::isfinite(turn->mAngle.to))
        turn->mAngle.SetValue(mTurned->GetAngle());
    // The flags are forced whatever was read, so that Update carries the turn to its end and the
    // report is made.
    turn->mAngle.done = false;
    turn->mAngle.running = true;
    mEffects.push_back(std::move(turn));
}
