#pragma once
// Screen transitions. TFaderShadow darkens the screen with the shade image,
// tells its listener when the screen is covered (the screens change then),
// clears again and tells when it has finished.
#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"
#include "gui/Listeners.h"

class TFader
{
public:
    virtual ~TFader() = default;
    virtual void Update(float dt) { (void)dt; }
    virtual void Draw() {}
    virtual void SetParameter(int value) { (void)value; }
    virtual void Start() {}
    virtual void Stop() {}
    virtual void ReloadImage() {}

    TFaderListener* listener = nullptr;
};

class TFaderShadow : public TFader
{
public:
    enum State : int
    {
        kDarkening = 0,
        kClearing = 1,
        kHolding = 2,
        kDone = 3,
    };

    // Nothing runs yet; the shade image "textures/gui/sh1" loads when a
    // fade first starts (or first shows).
    TFaderShadow();
    ~TFaderShadow() override;

    void Update(float dt) override;
    void Draw() override;
    // Transparent to opaque over half the total time, then back.
    void Start() override;
    // The shade's alpha runs from one value to the other over |time| seconds.
    void Start(float from, float to, float time);
    void ReloadImage() override;

    StaticImage shade;
    int state = kDone;
    Tween tween;
    float holdTime = 0.2f;
    float totalTime = 1.0f;
    // Keep the end value of a darkening instead of clearing again.
    bool stayAtTarget = false;
    float holdCounter = 0.0f;

private:
    void LoadShade();
};

// The shade image of fades and dimmers.
extern const char* const kShadeImageName;
