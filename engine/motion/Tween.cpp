/*
 * Moves current from its start to its end value in proportion to elapsed over duration. Init,
 * Start and SetValue set the state but leave delay alone; Update steps it and calls the listener
 * on the step that finishes.
 */
#include "engine/motion/Tween.h"

#include <algorithm>
#include <cmath>

void Tween::Init(float seconds)
{
    from = 0.0f;
    current = 0.0f;
    to = 1.0f;
    duration = std::fabs(seconds);
    elapsed = 0.0f;
    running = true;
    done = false;
    paused = false;
}

void Tween::Start(float start, float end, float seconds, bool run)
{
    from = current = start;
    to = end;
    // The sign is dropped: -2 seconds runs as 2.
    duration = std::fabs(seconds);
    elapsed = 0.0f;
    if (start == end && snapEqual) {
        done = true;
        running = false;
    } else if (run) {
        running = true;
        done = false;
        paused = false;
    }
}

void Tween::Retarget(int start, int end, float seconds, bool run)
{
    Start(static_cast<float>(start), static_cast<float>(end), seconds, run);
}

void Tween::SetValue(float v)
{
    from = current = to = v;
    duration = std::fabs(duration);
    elapsed = 0.0f;
    done = true;
    running = false;
}

bool Tween::Update(float dt)
{
    if (paused || done)
        return done;
    if (delay > 0.0f) {
        delay -= dt;
        if (delay > 0.0f)
            return false;
        delay = 0.0f;
    }
    elapsed += dt;
    if (elapsed > duration)
        elapsed = duration;
    // A zero duration would divide 0 by 0, so it counts as complete.
    const float t = duration == 0.0f ? 1.0f : elapsed / duration;
    current = from + (to - from) * t;
    done = duration <= elapsed;
    if (done) {
        running = false;
        paused = false;
        // Sets the exact end value, free of rounding. Flags and value are final before the
        // listener runs, so it can start the tween anew; Update then answers the new done.
        current = to;
        if (listener)
            listener->OnTweenFinished(*this);
    }
    return done;
}

float Tween::SecondsLeft() const
{
    if (paused || done)
        return kNothingDue;
    return std::max(0.0f, delay) + std::max(0.0f, duration - elapsed);
}
