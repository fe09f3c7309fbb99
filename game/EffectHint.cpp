/*
 * Draws a pulsing glow with sparks circling it. EffectHint::Update releases a burst while any are
 * left, then advances the pulses and the spark list, and the effect ends when that list is empty.
 * The burst goes in before the test, so the empty list at the start doesn't end it. Each
 * RollingParticle works out its position from its own angle and finishes once its alpha is 0.
 */
#include "game/EffectHint.h"

#include "engine/draw/Angles.h"

#include <cmath>

RollingParticle::RollingParticle(int px, int py, int cx, int cy, int radiusIn, float startAngleIn)
    : centreX(cx), centreY(cy), radius(radiusIn), posX(px), posY(py), startAngle(startAngleIn)
{
    image.SetImage("textures/effect/adot_alpha");
    alphaTween.Start(1.0f, 0.0f, kFadeTime, true);
}

bool RollingParticle::Update(float dt)
{
    elapsed += dt;
    startAngle += dt;
    const float theta = -startAngle;
    const float r = static_cast<float>(radius);
    // Sum and difference of cosine and sine trace a circle of radius r x 1.414: angle 0 with r =
    // 50 lies at (+50, +50), about 70.7 from the centre.
    posX = centreX + static_cast<int>(r * (std::cos(theta) + std::sin(theta)));
    posY = centreY + static_cast<int>(r * (std::cos(theta) - std::sin(theta)));
    alphaTween.Update(dt);
    finished = alphaTween.current == 0.0f;
    return finished;
}

void RollingParticle::Draw(float parentAlpha)
{
    (void)parentAlpha;
    DrawParticle();
}

void RollingParticle::DrawParticle()
{
    image.SetPosition(posX, posY, true);
    image.SetScale(0.3f);
    image.params.color = colour;
    image.alpha = alphaTween.current;
    image.Draw(1.0f);
}

EffectHint::EffectHint(int cx, int cy, void* contextIn) : centreX(cx), centreY(cy), context(contextIn)
{
    // The sparks are made with new in Update and deleted nowhere here, so the list has to free
    // them.
    particles.ownsObjects = true;
    image.SetImage("textures/effect/adot_alpha");
    const float low = blinkValues[0];
    const float high = blinkValues[1];
    blink[0].Start(low, (low + high) * 0.5f, high, 0.3f, -1);
    blink[1].Start(0.5f, 0.75f, 1.0f, 0.3f, -1);
}

void EffectHint::Draw(float parentAlpha)
{
    if (!visible)
        return;
    const int size = image.texture ? image.texture->Width() : 0;
    if (size > 0) {
        // The pulse value is a diameter, so it is divided by the texture width: 20 on an image 64
        // wide gives 0.3125. The size test above keeps a missing texture from dividing by 0.
        image.SetScale(blink[0].Value() / static_cast<float>(size));
        image.SetPosition(centreX, centreY, true);
        image.alpha = blink[1].Value() * parentAlpha;
        image.Draw(1.0f);
    }
    particles.Draw();
}

bool EffectHint::Update(float dt)
{
    // One burst per update, whatever dt is: twenty updates release all 120 sparks.
    if (burstsLeft > 0) {
        for (int i = 0; i < kSparksPerBurst; ++i) {
            // 0, 72, ... 360 degrees: the last spark repeats the first.
            const float a = static_cast<float>(i * 72) * kDegToRad;
            const int px = centreX + static_cast<int>(kRadius * (std::sin(a) + std::cos(a)));
            const int py = centreY + static_cast<int>(kRadius * (std::cos(a) - std::sin(a)));
            particles.Add(0.0f, new RollingParticle(px, py, centreX, centreY, kRadius, a));
        }
        --burstsLeft;
    }
    tween.Update(dt);
    blink[0].Update(dt);
    blink[1].Update(dt);
    particles.Update(dt);
    finished = particles.Entries().empty();
    return finished;
}
