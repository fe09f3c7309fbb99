#pragma once
// A static image whose opacity fades over time, after an optional delay, and
// can blink back and forth.
#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"

class AlphaStaticImageListener
{
public:
    virtual ~AlphaStaticImageListener() = default;
    // The fade delay has run out.
    virtual void OnFadeDelayElapsed() {}
    // Ping-pong mode, a fade has ended at alpha; true stops the blinking.
    virtual bool OnFadeFinished(float alphaNow) { (void)alphaNow; return false; }
};

class AlphaStaticImage : public StaticImage
{
public:
    AlphaStaticImage();

    bool Update(float dt) override;
    bool IsFinished() const override { return fade.done; }
    // Sets the alpha at once and stops any fade or blinking.
    void SetAlpha(float value) override;
    virtual bool IsFading() const { return fade.running; }

    // Fades from -> to over |seconds|; the alpha becomes from at once.
    void StartFade(float from, float to, float seconds);

    AlphaStaticImageListener* listener = nullptr;
    float fadeDelay = 0.0f;
    Tween fade;
    // 1: every finished fade starts again back towards its start value.
    int pingPong = 0;
};
