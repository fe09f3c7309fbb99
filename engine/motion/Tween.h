#pragma once
// Linear animation of one float, embedded by value in its users and stepped
// from their Update with the frame's elapsed seconds.
#include "engine/files/SaveStream.h"
#include "engine/app/Timer.h"

class Tween;

class IncValueListener
{
public:
    virtual ~IncValueListener() = default;
    // The tween has reached its end value.
    virtual void OnTweenFinished(Tween& tween) = 0;
};

class Tween
{
public:
    // 0 to 1 over |seconds|, running.
    void Init(float seconds);
    // from = current = start; with equal ends and snapEqual the tween is done
    // at once; otherwise run marks it running (without run the flags stay).
    void Start(float start, float end, float seconds, bool run);
    void Retarget(int start, int end, float seconds, bool run);
    // Fixes the value: from = current = to = v, done.
    void SetValue(float v);
    // Advances by dt; answers done.
    bool Update(float dt);
    // Seconds of updates until the tween finishes (its delay included);
    // kNothingDue while it is done or paused.
    float SecondsLeft() const;

    template <class Buffer> void Save(Buffer& buffer) const;
    template <class Buffer> void Load(Buffer& buffer);

    float from = 0.0f;
    float elapsed = 0.0f;
    float current = 0.0f;
    float to = 0.0f;
    float duration = 0.0f;
    bool done = false;
    bool running = false;
    bool paused = false;
    // Starting with from == to finishes at once.
    bool snapEqual = false;
    // Seconds to wait before progressing.
    float delay = 0.0f;
    IncValueListener* listener = nullptr;
};

template <class Buffer>
void Tween::Save(Buffer& buffer) const
{
    SaveScaled(buffer, current);
    SaveScaled(buffer, from);
    SaveScaled(buffer, to);
    SaveScaled(buffer, duration);
    SaveScaled(buffer, elapsed);
    SaveBool(buffer, done);
    SaveBool(buffer, running);
    SaveBool(buffer, paused);
    SaveBool(buffer, snapEqual);
}

template <class Buffer>
void Tween::Load(Buffer& buffer)
{
    current = LoadScaled(buffer);
    from = LoadScaled(buffer);
    to = LoadScaled(buffer);
    duration = LoadScaled(buffer);
    elapsed = LoadScaled(buffer);
    done = LoadBool(buffer);
    running = LoadBool(buffer);
    paused = LoadBool(buffer);
    snapEqual = LoadBool(buffer);
}
