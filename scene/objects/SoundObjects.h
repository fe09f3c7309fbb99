#pragma once
// Sound kinds: an object that plays the sound named by its id while it is
// shown and unlocked, and one that plays a sound after each of a list of
// delays, once or for ever.
#include "engine/app/Timer.h"
#include "scene/Object.h"

#include <string>
#include <vector>

class TSoundObject : public TObject
{
public:
    int GetKind() const override { return 54; }
    void OnShow() override;
    void OnHide() override;
    void Unlock() override;
    void Lock() override;
};

class TDelayLoopsSoundObject : public TObject, public TTimerListener
{
public:
    TDelayLoopsSoundObject();
    bool Update(float dt) override;
    // Starts over from the first delay.
    void Play() override;
    int GetKind() const override { return 62; }
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void Start(int step, int px, int py) override;
    void OnTimerFinished() override;
    void SaveState(TBaseBuffer& buffer) override;
    void LoadState(TBaseBuffer& buffer) override;

    std::vector<float> mDelays;
    size_t mNextDelay = 0;
    std::string mSoundId;
    TTimer mDelayTimer;
    int mLoop = 1;
};

// Plays a sound by id through the object's top space, or the sound manager
// when the object has none.
void PlayObjectSound(const TObject& object, const std::string& id);
void StopObjectSound(const std::string& id);
