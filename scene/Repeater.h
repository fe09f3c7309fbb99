#pragma once
// Repeaters restart their effector now and then, so an ambient animation
// plays after random pauses instead of once or in a strict loop.
#include "engine/app/Timer.h"

#include <memory>

class TBaseBuffer;
class TEffector;
class TiXmlElement;

class TRepeater
{
public:
    virtual ~TRepeater() = default;
    // Called at the end of the effector's update.
    virtual void Update(float dt) = 0;
    virtual void SaveState(TBaseBuffer& buffer) const = 0;
    virtual void LoadState(TBaseBuffer& buffer) = 0;
    // The same settings, restarting another effector (a clone's own).
    virtual std::unique_ptr<TRepeater> CloneFor(TEffector& effector) const = 0;
};

// Restarts its effector after a first pause of "stime" +- "soffset" seconds
// of play, then every "time" +- "offset" seconds; a pause of 0 or less
// restarts it at every update.
class TVariousTimeRepeater : public TRepeater
{
public:
    TVariousTimeRepeater(const TiXmlElement* element, TEffector& effector);

    void Update(float dt) override;
    void SaveState(TBaseBuffer& buffer) const override;
    void LoadState(TBaseBuffer& buffer) override;
    // The copy draws its own first pause, as if it had read the element.
    std::unique_ptr<TRepeater> CloneFor(TEffector& effector) const override;

    const TTimer& Timer() const { return mTimer; }

    float mTime = 0.0f;
    float mOffset = 0.0f;
    float mStartTime = 0.0f;
    float mStartOffset = 0.0f;

private:
    TVariousTimeRepeater(const TVariousTimeRepeater& other, TEffector& effector);
    // Runs the timer for a pause drawn from mean +- spread; a pause of 0 or
    // less leaves it stopped.
    void Arm(float mean, float spread);

    TEffector* mEffector; // not owned
    TTimer mTimer;
};

// The repeater an effector's "repeater" element asks for ("type", default
// "vartime"), or null for any other type.
std::unique_ptr<TRepeater> CreateRepeater(const TiXmlElement* element, TEffector& effector);
