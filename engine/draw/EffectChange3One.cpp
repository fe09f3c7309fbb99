/*
 * Runs a ring picture through cycles: one tween takes it from a random small scale to endScale
 * while another fades it out. Play starts both tweens, Update advances them and calls Play again
 * once both are done, and Draw copies their current values into the image. The constructor already
 * starts the first cycle, so a later change of duration, endScale or ovalMode shows from the next
 * Play.
 */
#include "engine/draw/EffectChange3One.h"

#include "engine/text/StringUtils.h"

#include <cstdlib>

namespace {
const char* const kRings[3] = {"textures/rings/ringyellow", "textures/rings/ringblue", "textures/rings/ringgreen"};
const char* const kOvals[3] = {"textures/rings/ovalyellow", "textures/rings/ovalblue", "textures/rings/ovalgreen"};
} // namespace

EffectChange3One::EffectChange3One(float cx, float cy, float durationIn, float endScaleIn, float startAlphaIn,
                                   bool whiteRing)
    : centreX(cx), centreY(cy), duration(durationIn), endScale(endScaleIn), startAlpha(startAlphaIn)
{
    // Must come before Play, which picks a random coloured image unless imageGiven is set.
    if (whiteRing)
        SetImage("textures/effect/rings/ringwhite");
    Play();
}

void EffectChange3One::SetImage(const std::string& imageName)
{
    image.SetImage(imageName);
    image.params.blendMode = additive ? kBlendAdd : kBlendAlpha;
    image.SetPosition(centreX, centreY, true);
    imageGiven = true;
}

void EffectChange3One::SetPosition(float px, float py, bool positionIsCentre)
{
    DrawObject::SetPosition(px, py, positionIsCentre);
    centreX = px;
    centreY = py;
}

void EffectChange3One::Play()
{
    elapsed = 0.0f;
    if (!imageGiven) {
        const int pick = std::rand() % 3;
        image.SetImage(ovalMode ? kOvals[pick] : kRings[pick]);
    }
    scaleTween.Start(RandomFloat(0.35f, 0.40f), endScale, RandomFloat(duration, duration + 0.1f), true);
    alphaTween.Start(startAlpha, 0.0f, duration, true);
}

bool EffectChange3One::Update(float dt)
{
    if (finished)
        return true;
    if (startDelay > 0.0f) {
        startDelay -= dt;
        return false;
    }
    elapsed += dt;
    // Both tweens are updated before the test; joined in one && the alpha tween would stand still
    // while the scale tween runs.
    const bool scaleDone = scaleTween.Update(dt);
    const bool alphaDone = alphaTween.Update(dt);
    if (scaleDone && alphaDone) {
        if (repeats == -1)
            cycles = 0; // never reaches a limit
        else
            ++cycles;
        Play();
        // cycles is at least 1 here unless repeats is -1, so repeats of 0 and 1 both end after one
        // cycle.
        if (repeats != -1 && cycles >= repeats) {
            finished = true;
            if (listener) {
                listener->OnEffectCyclesDone();
                // The effect must outlive both calls, since finished is read after them.
                listener->OnEffectFinished(*this);
            }
        }
    }
    return finished;
}

void EffectChange3One::Draw(float parentAlpha)
{
    if (finished || startDelay > 0.0f)
        return;
    // Set again for each draw: a preloaded image picked in Play brings its own parameters, blend
    // mode included.
    image.params.blendMode = additive ? kBlendAdd : kBlendAlpha;
    image.SetScaleXY(scaleTween.current, scaleTween.current);
    image.SetPosition(centreX, centreY, true);
    image.SetAlpha(alphaTween.current * parentAlpha);
    image.Draw(1.0f);
}
