/*
 * Plays and stops sounds as objects change state. The first kind ties the sound named by its id to
 * being shown, hidden, locked and unlocked. The second runs a chain on one timer: Play starts the
 * first delay, and each time the timer finishes, OnTimerFinished plays the sound and starts the
 * next delay, begins again, or reports the end.
 */
#include "scene/objects/SoundObjects.h"

#include "engine/files/Xml.h"
#include "engine/files/SaveStream.h"
#include "scene/GameSpace.h"
#include "scene/objects/SavedCountdown.h"
#include "sound/SoundManager.h"

void PlayObjectSound(const TObject& object, const std::string& id)
{
    if (id.empty())
        return;
    if (TGameSpace* top = object.TopSpace())
        top->PlaySound(id);
    else
        TSoundManager::Instance()->PlaySound(id);
}

void StopObjectSound(const std::string& id)
{
    // Without a manager no sound can be playing, so there is nothing to stop and no need to ask
    // for the instance.
    if (!id.empty() && TSoundManager::HasInstance())
        TSoundManager::Instance()->StopSound(id);
}

// ---- TSoundObject ----------------------------------------------------------

void TSoundObject::OnShow()
{
    TObject::OnShow();
    // A locked object stays silent when shown; Unlock plays the sound later.
    if (!mLocked)
        PlayObjectSound(*this, name);
}

void TSoundObject::OnHide()
{
    TObject::OnHide();
    StopObjectSound(name);
}

void TSoundObject::Lock()
{
    TObject::Lock();
    StopObjectSound(name);
}

void TSoundObject::Unlock()
{
    TObject::Unlock();
    PlayObjectSound(*this, name);
}

// ---- TDelayLoopsSoundObject -----------------------------------------------

TDelayLoopsSoundObject::TDelayLoopsSoundObject()
{
    mDelayTimer.mListener = this;
}

void TDelayLoopsSoundObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mLoop = XmlGetInt(element, "loop", mLoop);
    mSoundId = XmlGetString(element, "sound", mSoundId);
    std::vector<std::string> entries;
    XmlGetList(element, "delays", ',', entries);
    for (const std::string& entry : entries)
        mDelays.push_back(XmlNumber(entry));
}

void TDelayLoopsSoundObject::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
    Play();
}

void TDelayLoopsSoundObject::Play()
{
    // The timer is stopped first, so a chain under way does not run on when the list is empty or
    // its first delay is not positive. The first delay is used here, hence the next place is 1.
    mDelayTimer.mActive = false;
    mNextDelay = 1;
    if (mDelays.empty() || mDelays.front() <= 0.0f)
        return;
    mDelayTimer.Start(mDelays.front());
}

bool TDelayLoopsSoundObject::Update(float dt)
{
    TObject::Update(dt);
    if (mDelayTimer.mActive)
        mDelayTimer.Update(dt);
    return false;
}

void TDelayLoopsSoundObject::OnTimerFinished()
{
    PlayObjectSound(*this, mSoundId);
    // With delays 2 and 5 the sound plays after 2 and again 5 later; the place is then 2, the
    // list's size, and the chain repeats or reports.
    if (mNextDelay >= mDelays.size()) {
        if (mLoop == -1)
            Play();
        else
            ReportEventReactions(0);
        return;
    }
    const float delay = mDelays[mNextDelay++];
    if (delay > 0.0f)
        mDelayTimer.Start(delay);
}

// A chain under way is kept after the base state: the place of the next
// delay and the time the current one has left, so that a chain saved between
// two sounds plays on and reports its end when it would have.
void TDelayLoopsSoundObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveInt32(buffer, static_cast<int32_t>(mNextDelay));
    SaveCountdown(buffer, mDelayTimer);
}

void TDelayLoopsSoundObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    const int32_t next = LoadInt32(buffer);
    // Read before the place is checked, so the buffer is read to the same point either way.
    LoadCountdown(buffer, mDelayTimer);
    // A place the delays don't have (a damaged save) ends the chain.
    if (next < 0 || static_cast<size_t>(next) > mDelays.size()) {
        mNextDelay = mDelays.size();
        mDelayTimer.mActive = false;
        return;
    }
    // A place equal to the number of delays is valid: the last delay is running and its sound is
    // still due.
    mNextDelay = static_cast<size_t>(next);
}
