/*
 * Reads one sound from XML and plays it through the back end, with its own volume, delay and
 * repeats. LoadStream fills mStreamKey, without which Play does nothing but log. Play starts a
 * playback at once or arms the delay timer, whose end calls PlayNow. Nothing reports the end of a
 * playback, so Update has to be called regularly to notice it and then restart the sound or tell
 * mOwner.
 */
#include "sound/SoundEntry.h"

#include "engine/files/Files.h"
#include "engine/files/Log.h"
#include "engine/files/Xml.h"
#include "sound/SoundBackend.h"

#include <algorithm>
#include <cmath>

TAlSoundInfo::~TAlSoundInfo()
{
    Unload();
}

SharedPtr<TAlSoundInfo> TAlSoundInfo::Create(const TiXmlElement* element, bool loadNow)
{
    SharedPtr<TAlSoundInfo> sound(new TAlSoundInfo());
    sound->Load(element, loadNow);
    return sound;
}

void TAlSoundInfo::Load(const TiXmlElement* element, bool loadNow)
{
    mId = XmlGetString(element, "id");
    mLoopCount = XmlGetInt(element, "loop", 1);
    mRepeatsLeft = mLoopCount;
    mVolume = XmlGetFloat(element, "volume", 1.0f);
    mDelay = XmlGetFloat(element, "delay", 0.0f);
    // Numbers from data must not turn every later gain into NaN.
    if (!std::isfinite(mVolume))
        mVolume = 1.0f;
    if (!std::isfinite(mDelay))
        mDelay = 0.0f;
    mStreamed = XmlGetBool(element, "streamed", true);
    const std::string name = XmlGetString(element, "name");
    // The name comes from data: it must stay inside the assets folder.
    mPath.clear();
    // A refused name leaves mPath empty, so LoadStream opens nothing and the key stays 0.
    if (!name.empty() && IsSafeRelativeName(name))
        mPath = "assets/" + name + ".ogg";
    else if (!name.empty())
        TLog::Instance()->Printf("refused sound name %s", name.c_str());
    mDelayTimer.mListener = this;
    if (loadNow)
        LoadStream();
}

void TAlSoundInfo::LoadStream()
{
    if (mStreamKey == 0 && !mPath.empty())
        mStreamKey = SoundBackend()->OpenStream(mPath);
}

void TAlSoundInfo::Unload()
{
    // A delay left running would call PlayNow with a freed stream.
    mDelayTimer.mActive = false;
    if (mStreamKey != 0)
        SoundBackend()->FreeStream(mStreamKey);
    mStreamKey = 0;
    mSource = 0;
}

void TAlSoundInfo::Play()
{
    if (mStreamKey == 0) {
        LogDebug(TLog::Instance(), "Cannot play sound %s", mId.c_str());
        return;
    }
    mRepeatsLeft = mLoopCount;
    if (mDelay > 0.0f) {
        mDelayTimer.mListener = this;
        mDelayTimer.mDuration = mDelay;
        mDelayTimer.mElapsed = 0.0f;
        mDelayTimer.mActive = true;
        OnTimerStarted();
    } else {
        PlayNow();
    }
}

void TAlSoundInfo::PlayNow()
{
    mSource = SoundBackend()->Play(mStreamKey, mLoopCount == -1, mGain);
    // Counts playbacks, the first included: with a loop count of 3 the count goes 3, 2, 1, 0 and
    // the sound is played three times. The -1 of an endless loop is left as it is.
    if (mRepeatsLeft > 0)
        --mRepeatsLeft;
}

void TAlSoundInfo::OnTimerFinished()
{
    PlayNow();
}

void TAlSoundInfo::Stop()
{
    mDelayTimer.mActive = false;
    if (mSource != 0)
        SoundBackend()->Stop(mSource);
    // With the number cleared, Update does not take the stop for an end, and the owner is not
    // told.
    mSource = 0;
}

float ClampVolume(float level, const std::string& soundId)
{
    if (level >= 0.0f && level <= 1.0f)
        return level;
    LogDebug(TLog::Instance(), "Wrong volume value(%f) on sound %s", static_cast<double>(level),
             soundId.c_str());
    return level > 1.0f ? 1.0f : 0.0f; // NaN lands on 0
}

void TAlSoundInfo::SetVolume(float level)
{
    level = ClampVolume(level, mId);
    // Kept even while nothing plays, since PlayNow hands it to the next playback.
    mGain = mVolume * level;
    if (mSource != 0 && SoundBackend()->IsPlaying(mSource))
        SoundBackend()->SetGain(mSource, mGain);
}

bool TAlSoundInfo::IsPlaying() const
{
    return mSource != 0 && SoundBackend()->IsPlaying(mSource);
}

bool TAlSoundInfo::IsPaused() const
{
    return mSource != 0 && SoundBackend()->IsPaused(mSource);
}

float TAlSoundInfo::SecondsUntilDue() const
{
    float due = mDelayTimer.SecondsLeft();
    if (PlaysToAnEnd() && mRepeatsLeft != 0)
        due = std::min(due, kPlaybackPollSeconds);
    return due;
}

void TAlSoundInfo::Update(float dt)
{
    if (mSource != 0) {
        TSoundBackend* backend = SoundBackend();
        if (!backend->IsPlaying(mSource) && !backend->IsPaused(mSource)) {
            if (mRepeatsLeft == 0) {
                // Cleared before the call, because a music list of one track starts this same
                // sound again inside it and sets a new number.
                mSource = 0;
                if (mOwner)
                    mOwner->OnSoundFinished();
            } else {
                PlayNow();
            }
        }
    }
    mDelayTimer.Update(dt);
}
