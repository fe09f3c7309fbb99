/*
 * Loads groups of sounds from XML and drives their delays, repeats and music fades. LoadFromXml
 * makes the list the owner of each sound, so a sound that ends for good calls the list's
 * OnSoundFinished from inside its own Update. A sound list ignores that call; a music list answers
 * it with the next track. The music calls share three things: mCurrent is the track being played,
 * mNext waits, and mFade decides when Update swaps them.
 */
#include "sound/Playlist.h"

#include "engine/files/Log.h"
#include "engine/files/Xml.h"
#include "sound/SoundBackend.h"

#include <algorithm>
#include <cstdlib>

// ---- TPlayList ----

TPlayList::~TPlayList()
{
    // A sound that somebody else still holds must not call back a dead list.
    for (auto& sound : mSounds) {
        if (sound && sound->mOwner == this)
            sound->mOwner = nullptr;
    }
}

void TPlayList::Update(float dt)
{
    for (auto& sound : mSounds)
        sound->Update(dt);
}

float TPlayList::SecondsUntilDue() const
{
    float due = kNothingDue;
    for (const auto& sound : mSounds)
        due = std::min(due, sound->SecondsUntilDue());
    return due;
}

void TPlayList::LoadFromXml(const TiXmlElement* element, const std::string& childName, bool loadNow)
{
    std::vector<TiXmlElement*> children;
    XmlGetChildren(element, childName.c_str(), children);
    // The inner min keeps the unsigned subtraction from wrapping. With 120 sounds already in the
    // list, 8 more fit.
    const size_t room = kMaxSounds - std::min(mSounds.size(), kMaxSounds);
    if (children.size() > room) {
        TLog::Instance()->Printf("sound list \"%s\": %zu entries, only the first %zu kept", childName.c_str(),
                                 children.size(), room);
        children.resize(room);
    }
    for (const TiXmlElement* child : children) {
        SharedPtr<TAlSoundInfo> sound = TAlSoundInfo::Create(child, loadNow);
        sound->mOwner = this;
        mSounds.push_back(sound);
    }
    mLoaded = loadNow;
}

void TPlayList::LoadSounds()
{
    for (auto& sound : mSounds)
        sound->LoadStream();
    mLoaded = true;
}

void TPlayList::UnloadSounds()
{
    for (auto& sound : mSounds)
        sound->Unload();
    mLoaded = false;
}

SharedPtr<TAlSoundInfo> TPlayList::FindSound(const std::string& id) const
{
    for (const auto& sound : mSounds) {
        if (sound->mId == id)
            return sound;
    }
    return SharedPtr<TAlSoundInfo>();
}

// ---- TSoundPlayList ----

TSoundPlayList::TSoundPlayList(const TiXmlElement* element, const std::string& childName, bool loadNow,
                               int channel)
    : mChannel(channel)
{
    LoadFromXml(element, childName, loadNow);
}

// True means the id was found, not that it is heard: a sound without a stream only logs, and the
// caller still stops searching.
bool TSoundPlayList::Play(const std::string& id)
{
    SharedPtr<TAlSoundInfo> sound = FindSound(id);
    if (!sound)
        return false;
    sound->Play();
    return true;
}

void TSoundPlayList::Pause(bool pause)
{
    mPaused = pause;
    for (auto& sound : mSounds) {
        if (sound->mSource != 0)
            SoundBackend()->Pause(sound->mSource, pause);
    }
}

void TSoundPlayList::Stop()
{
    for (auto& sound : mSounds)
        sound->Stop();
}

bool TSoundPlayList::IsPlaying(const std::string& id)
{
    SharedPtr<TAlSoundInfo> sound = FindSound(id);
    return sound && sound->IsPlaying();
}

void TSoundPlayList::Update(float dt)
{
    // While paused neither delays nor repeats advance.
    if (mPaused)
        return;
    TPlayList::Update(dt);
}

float TSoundPlayList::SecondsUntilDue() const
{
    return mPaused ? kNothingDue : TPlayList::SecondsUntilDue();
}

void TSoundPlayList::SetVolume(float level)
{
    mVolume = ClampVolume(level, std::string());
    for (auto& sound : mSounds)
        sound->SetVolume(mVolume);
}

// ---- TMusicPlayList ----

TMusicPlayList::TMusicPlayList(const TiXmlElement* element, const std::string& childName)
{
    LoadFromXml(element, childName, true);
}

TMusicPlayList::~TMusicPlayList()
{
    mNext.Reset();
    mCurrent.Reset();
}

bool TMusicPlayList::Play(const std::string& id)
{
    return SwitchTo(id);
}

void TMusicPlayList::PlayList(bool random)
{
    // An empty list would make the remainder below divide by zero and leave no first track to
    // take.
    if (mSounds.empty())
        return;
    size_t index = 0;
    if (random)
        index = static_cast<size_t>(std::rand()) % mSounds.size();
    SwitchTo(mSounds[index]->mId);
}

bool TMusicPlayList::SwitchTo(const std::string& id)
{
    SharedPtr<TAlSoundInfo> track = FindSound(id);
    if (!track)
        return false;
    // Asking for the current track again drops the waiting one and turns a fade-out back up from
    // where it stands. At level 0.4 the rest takes 0.6 * 5 = 3 seconds.
    if (mCurrent && mCurrent == track) {
        mNext.Reset();
        const float level = mFade.Level();
        mFade.Start(1.0f, level >= 1.0f ? kShortFadeTime : (1.0f - level) * kFadeTime);
    } else if (!mCurrent) {
        StartTrack(track);
    } else {
        // A later request replaces an earlier one: asking for B and then C during A's fade-out
        // starts only C.
        mNext = track;
        FadeOut();
    }
    return true;
}

void TMusicPlayList::StartTrack(const SharedPtr<TAlSoundInfo>& track)
{
    mCurrent = track;
    // Silent from the first sample on; the fade brings it up.
    mCurrent->SetVolume(0.0f);
    if (mCurrent->mStreamKey == 0) {
        LogDebug(TLog::Instance(), "Cannot play sound %s", mCurrent->mId.c_str());
    } else {
        mCurrent->Play();
    }
    mFade.SetLevel(0.0f);
    mFade.Start(1.0f, kFadeTime);
}

void TMusicPlayList::FadeOut()
{
    const float level = mFade.Level();
    // Scaling by the level keeps the speed of a full fade: from 0.5 it takes 2.5 seconds. At 0 a
    // short fade still runs, because Update swaps tracks only when a running fade gets to 0.
    mFade.Start(0.0f, level <= 0.0f ? kShortFadeTime : level * kFadeTime);
}

void TMusicPlayList::Stop()
{
    if (!mCurrent)
        return;
    mNext.Reset();
    FadeOut();
}

void TMusicPlayList::Pause(bool pause)
{
    if (!mCurrent)
        return;
    mPaused = pause;
    if (mCurrent->mSource != 0)
        SoundBackend()->Pause(mCurrent->mSource, pause);
}

bool TMusicPlayList::IsPlaying(const std::string& id)
{
    return mCurrent && mCurrent->mId == id && mCurrent->IsPlaying();
}

bool TMusicPlayList::IsAnyPlaying() const
{
    return mCurrent && mCurrent->IsPlaying();
}

void TMusicPlayList::SetVolume(float level)
{
    mVolume = ClampVolume(level, mCurrent ? mCurrent->mId : std::string());
    // The fade level is a factor of its own: halfway through a fade, a volume of 0.8 gives the
    // track 0.4.
    if (mCurrent)
        mCurrent->SetVolume(mFade.Level() * mVolume);
}

void TMusicPlayList::Update(float dt)
{
    if (mPaused)
        return;
    // Only a fade that has come down to 0 swaps tracks; one that ends at 1 leaves the current
    // track alone.
    if (mFade.IsRunning() && mFade.Update(dt) && mFade.Level() <= 0.0f) {
        if (mCurrent) {
            mCurrent->Stop();
            mCurrent.Reset();
        }
        if (mNext) {
            SharedPtr<TAlSoundInfo> next = mNext;
            mNext.Reset();
            StartTrack(next);
        }
    }
    if (mCurrent) {
        mCurrent->SetVolume(mVolume * mFade.Level());
        // This may call OnSoundFinished, which resets mCurrent while the sound's Update is still
        // running. The handle in mSounds keeps the sound alive until it returns.
        mCurrent->Update(dt);
    }
}

float TMusicPlayList::SecondsUntilDue() const
{
    if (mPaused)
        return kNothingDue;
    float due = mFade.IsRunning() ? kFadeStepTime : kNothingDue;
    if (mCurrent) {
        due = std::min(due, mCurrent->SecondsUntilDue());
        // The sound itself asks for polling only while repeats are left, but here its last end
        // matters too, as the next track follows.
        if (mCurrent->PlaysToAnEnd())
            due = std::min(due, kTrackEndPollTime);
    }
    return due;
}

void TMusicPlayList::OnSoundFinished()
{
    size_t index = 0;
    for (size_t i = 0; i < mSounds.size(); ++i) {
        if (mSounds[i] == mCurrent) {
            index = i;
            break;
        }
    }
    // Emptied so that SwitchTo below starts the next track at once instead of fading out one that
    // has ended. A list of one track depends on this to start again.
    mCurrent.Reset();
    if (mNext) {
        // A track was asked for while this one faded out: it comes next.
        SharedPtr<TAlSoundInfo> next = mNext;
        mNext.Reset();
        StartTrack(next);
        return;
    }
    if (mSounds.empty())
        return;
    const size_t next = index + 1 < mSounds.size() ? index + 1 : 0;
    SwitchTo(mSounds[next]->mId);
}
