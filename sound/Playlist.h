#pragma once
// Named groups of sounds read from XML. Sound lists play any number of their
// sounds at once; music lists play one track at a time and fade between them.
#include "sound/Fade.h"
#include "sound/SoundEntry.h"
#include "engine/common/SharedPtr.h"

#include <cstddef>
#include <string>
#include <vector>

class TiXmlElement;

class TPlayList : public TSoundInfoListener
{
public:
    TPlayList() = default;
    ~TPlayList() override;
    TPlayList(const TPlayList&) = delete;
    TPlayList& operator=(const TPlayList&) = delete;

    virtual bool Play(const std::string& id) = 0;
    virtual void Pause(bool pause) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying(const std::string& id) = 0;
    virtual void Update(float dt);
    virtual void SetVolume(float level) = 0;
    // Seconds of updates until the list's update has something to do (see
    // TAlSoundInfo::SecondsUntilDue); kNothingDue when nothing is.
    virtual float SecondsUntilDue() const;

    // Every sound keeps its file open while the list is loaded: a list holds
    // at most this many, so that a list file can't use up the process's file
    // handles.
    static constexpr size_t kMaxSounds = 128;

    // Appends a sound for every child of element named childName, up to
    // kMaxSounds in the list (the rest are left out, with a log line).
    void LoadFromXml(const TiXmlElement* element, const std::string& childName, bool loadNow);
    // Opens every sound file not yet open; the list becomes loaded.
    void LoadSounds();
    // Closes every sound file; the list is no longer loaded.
    void UnloadSounds();
    SharedPtr<TAlSoundInfo> FindSound(const std::string& id) const;

    bool IsLoaded() const { return mLoaded; }
    float Volume() const { return mVolume; }
    const std::vector<SharedPtr<TAlSoundInfo>>& Sounds() const { return mSounds; }

protected:
    std::vector<SharedPtr<TAlSoundInfo>> mSounds;
    float mVolume = 1.0f;
    bool mLoaded = false;
};

class TSoundPlayList : public TPlayList
{
public:
    // channel: 0 sound effects, 1 voices.
    TSoundPlayList(const TiXmlElement* element, const std::string& childName, bool loadNow, int channel);

    void OnSoundFinished() override {}
    bool Play(const std::string& id) override;
    // Also holds back sounds that wait for their delay.
    void Pause(bool pause) override;
    void Stop() override;
    bool IsPlaying(const std::string& id) override;
    void Update(float dt) override;
    void SetVolume(float level) override;
    float SecondsUntilDue() const override;

    int Channel() const { return mChannel; }

private:
    int mChannel = 0;
    bool mPaused = false;
};

class TMusicPlayList : public TPlayList
{
public:
    // Time of a full fade, in seconds.
    static constexpr float kFadeTime = 5.0f;
    // Time of a fade that has nothing to cover.
    static constexpr float kShortFadeTime = 0.1f;
    // A running fade's volume steps at least this often.
    static constexpr float kFadeStepTime = 1.0f / 30.0f;
    // How often a track playing to its end is looked at while the game waits
    // for input: the next one starts from silence, so a little more of it
    // between two tracks is not heard.
    static constexpr float kTrackEndPollTime = 0.25f;

    TMusicPlayList(const TiXmlElement* element, const std::string& childName);
    ~TMusicPlayList() override;

    void OnSoundFinished() override;
    bool Play(const std::string& id) override;
    void Pause(bool pause) override;
    void Stop() override;
    bool IsPlaying(const std::string& id) override;
    void Update(float dt) override;
    void SetVolume(float level) override;
    // Also while the current track plays to its end: the next one follows.
    float SecondsUntilDue() const override;
    // Starts the first track, or any track at random.
    virtual void PlayList(bool random);

    bool SwitchTo(const std::string& id);

    const SharedPtr<TAlSoundInfo>& CurrentTrack() const { return mCurrent; }
    const SharedPtr<TAlSoundInfo>& NextTrack() const { return mNext; }
    float FadeLevel() const { return mFade.Level(); }
    bool IsFading() const { return mFade.IsRunning(); }
    bool IsAnyPlaying() const;

private:
    void StartTrack(const SharedPtr<TAlSoundInfo>& track);
    void FadeOut();

    TFade mFade;
    bool mPaused = false;
    SharedPtr<TAlSoundInfo> mCurrent;
    SharedPtr<TAlSoundInfo> mNext;
};
