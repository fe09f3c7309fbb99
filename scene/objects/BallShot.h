#pragma once
// The flight of the ball shooter's projectile, in fixed steps of 1/60 s: the
// authored speed (design units per step) and slowdown (per step) keep their
// meaning and a shot flies the same at any frame rate.
#include "engine/files/SaveStream.h"
#include "scene/Object.h"

class TBallShot
{
public:
    static constexpr float kStep = 1.0f / 60.0f;
    // Most steps run in one update: a long stall does not run away.
    static constexpr int kMaxStepsPerUpdate = 30;

    enum Outcome
    {
        kFlying,
        kKicked,
        kLanded,
        kFellBack
    };

    void Fire(float speed, float slowdown);
    // Runs the steps that dt completes with the projectile P flying up at
    // the target T; restTop is where P stands on the spring. Stops at a
    // landing on T or a fall back onto the spring.
    Outcome Advance(float dt, TObject& projectile, const TObject& target, int restTop);

    template <class Buffer> void Save(Buffer& buffer) const;
    template <class Buffer> void Load(Buffer& buffer);

    float speed = 0.0f;
    float slowdown = 0.0f;
    // Time left over from the last update, below one step.
    float carry = 0.0f;

private:
    Outcome Step(TObject& projectile, const TObject& target, int restTop);
};

template <class Buffer>
void TBallShot::Save(Buffer& buffer) const
{
    SaveScaled(buffer, speed);
    SaveScaled(buffer, slowdown);
    SaveScaled(buffer, carry);
}

template <class Buffer>
void TBallShot::Load(Buffer& buffer)
{
    speed = LoadScaled(buffer);
    slowdown = LoadScaled(buffer);
    carry = LoadScaled(buffer);
}
