#pragma once
// EffectChange3One: a coloured ring that grows and fades, once, a number of
// times or for ever.
#include "engine/draw/DrawObject.h"
#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"

#include <string>

class EffectChange3One;

class EffectChange3OneListener
{
public:
    virtual ~EffectChange3OneListener() = default;
    virtual void OnEffectFinished(EffectChange3One& effect) { (void)effect; }
    virtual void OnEffectCyclesDone() {}
};

class EffectChange3One : public DrawObject
{
public:
    // With whiteRing the white ring image is used for every cycle; otherwise
    // each cycle picks a yellow, blue or green one.
    EffectChange3One(float cx, float cy, float durationIn, float endScaleIn, float startAlphaIn, bool whiteRing);
    ~EffectChange3One() override = default;

    // A new cycle: random start scale and time, alpha from the start value.
    void Play() override;
    // Uses this image for every cycle.
    void SetImage(const std::string& imageName);
    bool Update(float dt) override;
    void Draw(float parentAlpha) override;
    // Moves the ring's centre.
    void SetPosition(float px, float py, bool positionIsCentre) override;

    int cycles = 0;
    int repeats = 1; // -1 for ever
    float centreX;
    float centreY;
    StaticImage image;
    Tween alphaTween;
    Tween scaleTween;
    float duration;
    float endScale;
    float startAlpha;
    float startDelay = 0.0f;
    float elapsed = 0.0f;
    bool ovalMode = false;
    bool imageGiven = false;
    bool additive = true;
    EffectChange3OneListener* listener = nullptr; // not owned
};
