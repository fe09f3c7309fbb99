/*
 * Declares a timed drawing object whose state is a phase, one running timer and two tweens. The
 * phases only move forward, and the constants give the times that the constructor doesn't take.
 */
#pragma once
// A centred image that fades in, holds, then grows a little while fading out
// (the level-complete text, the time bonus).
#include "engine/draw/DrawObject.h"
#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"

#include <string>

class EffectGoListener;

class EffectGo : public DrawObject
{
public:
    enum Phase : int
    {
        kAppearing = 0,
        kHolding = 1,
        kLeaving = 2,
    };

    EffectGo(const std::string& imageName, int cx, int cy, float showTime, EffectGoListener* goListener, int effectKind,
             float fadeTime);

    bool Update(float dt) override;
    void Draw(float parentAlpha) override;

    int Kind() const { return kind; }
    int GetPhase() const { return phase; }
    float CurrentAlpha() const { return alphaTween.current; }
    float CurrentScale() const { return scaleTween.current; }

    static constexpr float kAppearTime = 0.4f;
    // Counted from the effect's start, not from the start of the hold: with showTime 0.5 the hold
    // lasts about another 0.5 s, with showTime 2 it ends on the next update.
    static constexpr float kHoldUntil = 1.0f;
    static constexpr float kLeavingScale = 1.1f;
    // The alpha tween alone ends the effect, so a fadeTime under 0.75 cuts the growth short.
    static constexpr float kLeavingScaleTime = 0.75f;

    StaticImage image;
    int kind = 0;
    EffectGoListener* listener = nullptr; // not owned
    float showTime = 0.0f;
    float fadeTime = 0.0f;
    int phase = kAppearing;
    float timer = 0.0f;
    Tween scaleTween;
    Tween alphaTween;
};
