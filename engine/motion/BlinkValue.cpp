/*
 * Plays the pulse as four tweens, one after another, with an optional hold between them. Start
 * fills the phase table and begins phase 0; when the tween ends, Update steps the phase, tests for
 * the end, and then starts the next tween or enters the hold.
 */
#include "engine/motion/BlinkValue.h"

#include <cmath>

BlinkValue::BlinkValue()
{
    tween.snapEqual = true;
    tween.done = true;
}

void BlinkValue::Start(float startA, float middleB, float peakC, float seconds)
{
    startValue = startA;
    middleValue = middleB;
    peakValue = peakC;
    duration = seconds;
    phases = {{startA, middleB}, {middleB, peakC}, {peakC, middleB}, {middleB, startA}};
    phaseDurations.assign(4, std::fabs(seconds));
    phase = 0;
    cycles = 0;
    finished = false;
    state = 0;
    holdElapsed = 0.0f;
    StartPhase();
    active = true;
}

void BlinkValue::Start(float startA, float middleB, float peakC, float seconds, int loopCount)
{
    // The shorter Start leaves loops alone, so the count set first is in force when the pulse
    // begins.
    loops = loopCount;
    Start(startA, middleB, peakC, seconds);
}

void BlinkValue::StartPhase()
{
    if (phase < 0 || static_cast<size_t>(phase) >= phases.size())
        return;
    const size_t i = static_cast<size_t>(phase);
    const float seconds = i < phaseDurations.size() ? phaseDurations[i] : duration;
    tween.Start(phases[i].from, phases[i].to, std::fabs(seconds), true);
}

bool BlinkValue::Update(float dt)
{
    if (finished)
        return true;
    if (startDelay > 0.0f) {
        startDelay -= dt;
        if (startDelay > 0.0f)
            return false;
        startDelay = 0.0f;
    }
    if (state == 1) {
        holdElapsed += dt;
        if (hold <= holdElapsed) {
            holdElapsed = 0.0f;
            state = 0;
            StartPhase();
        }
        return finished;
    }
    if (tween.Update(dt) && state == 0) {
        ++phase;
        if (phase > 3) {
            phase = 0;
            ++cycles;
        }
        // phase has already stepped on: 2 means B to C just ended, and 0 that a cycle closed. With
        // loops 1, the fourth tween's end gives phase 0 and cycles 1 and stops here, before any
        // hold.
        if ((loops != -1 && cycles == loops && phase == 0) || (stopAtPeak && phase == 2)) {
            finished = true;
            active = false;
            return true;
        }
        if (hold == 0.0f) {
            StartPhase();
        } else {
            holdElapsed = 0.0f;
            state = 1;
        }
    }
    return finished;
}
