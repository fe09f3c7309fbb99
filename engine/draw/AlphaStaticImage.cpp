/*
 * Fades an image by running a tween and copying its value into alpha, once an optional delay has
 * passed.
 */
#include "engine/draw/AlphaStaticImage.h"

AlphaStaticImage::AlphaStaticImage()
{
    fade.snapEqual = true;
    fade.done = true;
}

void AlphaStaticImage::StartFade(float from, float to, float seconds)
{
    fade.Start(from, to, seconds, true);
    alpha = from;
}

void AlphaStaticImage::SetAlpha(float value)
{
    pingPong = 0;
    fade.SetValue(value);
    alpha = value;
}

bool AlphaStaticImage::Update(float dt)
{
    if (fade.done)
        return true;
    // The update that uses up the delay still returns false; the tween first moves on the next
    // one.
    if (fadeDelay > 0.0f) {
        fadeDelay -= dt;
        if (fadeDelay <= 0.0f && listener)
            listener->OnFadeDelayElapsed();
        return false;
    }
    if (fade.running) {
        // Kept for the way back: a fade from 0 to 1 is followed by one from 1 to 0.
        const float oldFrom = fade.from;
        fade.Update(dt);
        alpha = fade.current;
        if (pingPong == 1 && fade.done) {
            if (!(listener && listener->OnFadeFinished(alpha)))
                fade.Start(fade.current, oldFrom, fade.duration, true);
        }
    }
    return fade.done;
}
