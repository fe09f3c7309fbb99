#pragma once
// One sound of a playlist: an Ogg Vorbis file with its own volume, loop count
// and start delay, played through the sound back end.
#include "engine/app/Timer.h"
#include "engine/common/SharedPtr.h"

#include <string>

class TiXmlElement;

class TSoundInfoListener
{
public:
    virtual ~TSoundInfoListener() = default;
    // A sound of this listener has ended with no repeats left.
    virtual void OnSoundFinished() {}
};

class TAlSoundInfo : public TTimerListener
{
public:
    TAlSoundInfo() = default;
    ~TAlSoundInfo() override;
    TAlSoundInfo(const TAlSoundInfo&) = delete;
    TAlSoundInfo& operator=(const TAlSoundInfo&) = delete;

    // A new sound read from element, held by the returned handle.
    static SharedPtr<TAlSoundInfo> Create(const TiXmlElement* element, bool loadNow);
    // Reads "id", "name", "loop", "volume", "delay" and "streamed"; with
    // loadNow opens the file.
    void Load(const TiXmlElement* element, bool loadNow);
    void LoadStream();
    void Unload();

    void Play();
    void PlayNow();
    // Stops the sound and cancels a start that is still waiting for its delay.
    void Stop();
    void SetVolume(float level);
    bool IsPlaying() const;
    bool IsPaused() const;
    // Detects the end of a playback (restarting it while repeats are left)
    // and advances the delay.
    void Update(float dt);
    bool IsWaiting() const { return mDelayTimer.mActive; }
    // Seconds of updates until the update has something to do: the delay
    // runs out, or a playback with repeats left may have ended and must be
    // restarted; kNothingDue otherwise.
    float SecondsUntilDue() const;
    // Playing now and ending some day (not looped by the stream).
    bool PlaysToAnEnd() const { return mSource != 0 && mLoopCount != -1; }

    void OnTimerFinished() override;

    unsigned mStreamKey = 0;
    unsigned mSource = 0;
    std::string mId;
    std::string mPath;
    int mLoopCount = 1;
    int mRepeatsLeft = 1;
    float mGain = 1.0f;
    float mVolume = 1.0f;
    float mDelay = 0.0f;
    TTimer mDelayTimer;
    TSoundInfoListener* mOwner = nullptr; // not owned
    bool mStreamed = true;
};

// How often a playing sound whose end starts something (a repeat, the next
// track) is looked at while the game waits for input; nothing tells the end.
constexpr float kPlaybackPollSeconds = 0.05f;

// Clamps a volume level to 0..1, noting values outside in the debug log.
float ClampVolume(float level, const std::string& soundId);
