/*
 * Runs a screen transition on a single alpha tween, which a Start call launches and Update carries
 * through darkening, clearing and an optional hold to kDone. Draw shows the shade at the tween's
 * current value, so the picture moves only as far as Update has advanced it. The listener is told
 * after state and tween are set, so a fade started from inside a callback is not overwritten when
 * the callback returns.
 */
#include "gui/Fader.h"

const char* const kShadeImageName = "textures/gui/sh1";


TFaderShadow::TFaderShadow()
{
    // The shade is a screen-sized image that no first frame shows: it loads
    // when the first fade starts.
    tween.snapEqual = true;
    tween.Start(0.0f, 0.0f, 0.0f, false);
    tween.done = true;
}

TFaderShadow::~TFaderShadow() = default;

void TFaderShadow::LoadShade()
{
    if (!shade.GetTexture())
        shade.SetImage(kShadeImageName);
}

void TFaderShadow::Start()
{
    LoadShade();
    // With totalTime 1 and holdTime 0.2, darkening and clearing take 0.5 s each and the finish is
    // reported about 1.2 s after the start.
    tween.Start(0.0f, 1.0f, totalTime * 0.5f, true);
    state = kDarkening;
    holdCounter = 0.0f;
    if (listener)
        listener->OnFadeStarted(this);
}

void TFaderShadow::Start(float from, float to, float time)
{
    LoadShade();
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
        // With stayAtTarget set the state remains kDarkening, so neither OnFadeCovered nor
        // OnFadeFinished follows.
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
    // Tested before LoadShade, so drawing a fully transparent shade does not load the image.
    if (tween.current <= 0.0f)
        return;
    LoadShade();
    shade.alpha = tween.current;
    shade.Draw(1.0f);
}

void TFaderShadow::ReloadImage()
{
    // Only a shade that was loaded comes back.
    const bool loaded = static_cast<bool>(shade.GetTexture());
    shade.FreeImage();
    if (loaded)
        shade.SetImage(kShadeImageName);
}
