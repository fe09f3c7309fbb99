/*
 * Runs a timer through fade and hold phases and sets the alphas of both image pairs from it, once
 * Arm has found textures in the first pair.
 */
#include "game/BackCrossFader.h"

void TBackCrossFader::Reset()
{
    state = kIdle;
    holdTime = 10.0f;
    fadeTime = 10.0f;
    timer = 0.0f;
    phaseTimer = 0.0f;
    name.clear();
    index = -1;
    armed = false;
}

void TBackCrossFader::Arm()
{
    armed = !images[0].GetTexture().IsEmpty() && !images[1].GetTexture().IsEmpty();
    if (!armed)
        return;
    state = kFadingToSecond;
    phaseTimer = 0.0f;
}

void TBackCrossFader::Update(float dt)
{
    timer += dt;
    phaseTimer += dt;
    for (StaticImage& image : images)
        image.Update(dt);
    if (state == kIdle || fadeTime <= 0.0f)
        return;
    // With both times at 10, 5 seconds in gives t = 0.5; from 10 to 20 t stays 1, the hold, then
    // the direction turns.
    const float t = phaseTimer / fadeTime;
    const float a = t > 1.0f ? 1.0f : t;
    const bool toSecond = state == kFadingToSecond;
    images[0].alpha = images[1].alpha = toSecond ? 1.0f - a : a;
    images[2].alpha = images[3].alpha = toSecond ? a : 1.0f - a;
    if (phaseTimer >= fadeTime + holdTime) {
        phaseTimer = 0.0f;
        state = toSecond ? kFadingToFirst : kFadingToSecond;
    }
}
