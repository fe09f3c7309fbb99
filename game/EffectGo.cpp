/*
 * Steps an image through three phases from Update: alpha rises, the image waits, then alpha falls
 * while the scale grows. The listener hears once when the last phase begins and once when it ends.
 * Draw copies the tweens' current values into the image, so it shows what the last Update left.
 */
#include "game/EffectGo.h"

#include "game/BoardListeners.h"

EffectGo::EffectGo(const std::string& imageName, int cx, int cy, float showTimeIn, EffectGoListener* goListener,
                   int effectKind, float fadeTimeIn)
    : kind(effectKind), listener(goListener), showTime(showTimeIn), fadeTime(fadeTimeIn)
{
    image.SetImage(imageName);
    image.SetPosition(cx, cy, true);
    alphaTween.Start(0.0f, 1.0f, kAppearTime, true);
    scaleTween.SetValue(1.0f);
}

bool EffectGo::Update(float dt)
{
    if (finished)
        return true;
    switch (phase) {
    case kAppearing:
        timer += dt;
        alphaTween.Update(dt);
        if (alphaTween.done && timer >= showTime) {
            // The fade is set up here but stands still through kHolding, which doesn't update the
            // tweens.
            alphaTween.Start(1.0f, 0.0f, fadeTime, true);
            scaleTween.Start(1.0f, kLeavingScale, kLeavingScaleTime, true);
            phase = kHolding;
        }
        break;
    case kHolding:
        timer += dt;
        if (timer >= kHoldUntil) {
            phase = kLeaving;
            if (listener)
                listener->OnEffectGoFadeOut(this);
        }
        break;
    default:
        scaleTween.Update(dt);
        alphaTween.Update(dt);
        if (alphaTween.done) {
            // Set before the call and read again after it, so the listener must not delete the
            // effect inside the callback.
            finished = true;
            if (listener)
                listener->OnEffectGoEnd(this);
        }
        break;
    }
    return finished;
}

void EffectGo::Draw(float parentAlpha)
{
    (void)parentAlpha;
    if (finished)
        return;
    image.SetScale(scaleTween.current);
    image.alpha = alphaTween.current;
    image.Draw(1.0f);
}
