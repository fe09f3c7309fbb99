#pragma once
// The darkening image a screen puts behind an open fly window. It fades in to
// its target alpha and then either stays or fades out again at once; Hide
// fades it out.
#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"

class TShadow
{
public:
    enum State : int
    {
        kShowing = 0,
        kHiding = 1,
        kSteady = 2,
    };

    TShadow();
    virtual ~TShadow();
    TShadow(const TShadow&) = delete;
    TShadow& operator=(const TShadow&) = delete;

    void Show();
    void Hide();
    // True on the update in which hiding completes.
    virtual bool Update(float dt);
    virtual void Draw();

    StaticImage image;
    int state = kShowing;
    float current = 0.0f;
    float target = 1.0f;
    float fadeTime = 1.0f;
    bool stay = false;
    Tween tween;
};
