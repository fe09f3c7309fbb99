#include "gui/Fader.h"

const char* const kShadeImageName = "textures/gui/sh1";


TFaderShadow::TFaderShadow()
{
    shade.SetImage(kShadeImageName);
    tween.snapEqual = true;
    tween.Start(0.0f, 0.0f, 0.0f, false);
    tween.done = true;
}

TFaderShadow::~TFaderShadow() = default;

void TFaderShadow::Start()
{
    tween.Start(0.0f, 1.0f, totalTime * 0.5f, true);
    state = kDarkening;
    holdCounter = 0.0f;
    if (listener)
        listener->OnFadeStarted(this);
}

void TFaderShadow::Start(float from, float to, float time)
{
    tween.Start(from, to, time, true);
    state = kDarkening;
    if (listener)
        listener->OnFadeStarted(this);
}

void TFaderShadow::Update(float dt)
{
    switch (state) {
    case kDarkening:
        tween.Update(dt);
        if (tween.done && !stayAtTarget) {
            state = kClearing;
            tween.Start(tween.to, tween.from, tween.duration, true);
            if (listener)
                listener->OnFadeCovered(this);
        }
        break;
    case kClearing:
        tween.Update(dt);
        if (tween.done) {
            if (holdTime == 0.0f) {
                state = kDone;
                if (listener)
                    listener->OnFadeFinished(this);
            } else {
                holdCounter = holdTime;
                state = kHolding;
            }
        }
        break;
    case kHolding:
        holdCounter -= dt;
        if (holdCounter <= 0.0f) {
            holdCounter = 0.0f;
            state = kDone;
            if (listener)
                listener->OnFadeFinished(this);
        }
        break;
    default:
        break;
    }
}

void TFaderShadow::Draw()
{
    shade.alpha = tween.current;
    shade.Draw(1.0f);
}

void TFaderShadow::ReloadImage()
{
    shade.FreeImage();
    shade.SetImage(kShadeImageName);
}
