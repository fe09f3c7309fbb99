/*
 * Moves, fades and animates one sprite. Update turns the frame time into steps of 1/60 s and
 * applies them to position, alpha and sheet frame; Draw copies that state into the image's
 * parameters and leaves position, alpha and frame alone. Alpha decides the particle's life: once
 * it is 0, Update does no more work and Draw shows nothing.
 */
#include "engine/motion/Particle.h"

#include <algorithm>
#include <cmath>

Particle::Particle(float startXIn, float startYIn, float velocityYIn, const std::string& imageName, int frameX0In,
                   int frameYIn, int frameWidthIn, int frameHeightIn)
    : startX(startXIn), startY(startYIn), velocityY(velocityYIn), posX(startXIn), posY(startYIn),
      frameX0(frameX0In), frameY(frameYIn), frameWidth(frameWidthIn), frameHeight(frameHeightIn)
{
    image.SetImage(imageName);
}

bool Particle::Update(float dt)
{
    if (particleAlpha <= 0.0f)
        return true;
    const float steps = dt * 60.0f;
    updateCount += steps;
    posX += velocityX * steps;
    posY += velocityY * steps;
    // With the default fade step of 0.1, a frame of 1/60 s is one step and takes alpha from 1 to
    // 0.9, so the particle lasts about ten steps.
    particleAlpha = std::clamp(particleAlpha - fadeStep * steps, 0.0f, 1.0f);
    // Rounding of the scaled steps must not leave an invisible remainder.
    if (particleAlpha < 1e-4f)
        particleAlpha = 0.0f;
    finished = particleAlpha <= 0.0f;
    if (frameCountTotal > 0 && framePeriod > 0.0f) {
        frameClock += steps;
        const float advance = std::floor(frameClock / framePeriod);
        // A tiny period can push the quotient to infinity, which would ruin both the clock and the
        // cast to int.
        if (!std::isfinite(advance)) {
            frameClock = 0.0f;
        } else if (advance >= 1.0f) {
            // Whole periods are taken off and the rest is kept: clock 5 with period 2 advances 2
            // frames and leaves 1.
            frameClock -= advance * framePeriod;
            // Reduced before the cast, so that even a huge advance fits an int.
            const int frames = static_cast<int>(std::fmod(advance, static_cast<float>(frameCountTotal)));
            frameIndex = (frameIndex + frames) % frameCountTotal;
        }
    }
    return particleAlpha <= 0.0f;
}

void Particle::Draw(float parentAlpha)
{
    if (particleAlpha <= 0.0f)
        return;
    if (frameWidth > 0)
        image.SetSourceRect(static_cast<float>(frameWidth * frameIndex + frameX0), static_cast<float>(frameY),
                            static_cast<float>(frameWidth), static_cast<float>(frameHeight));
    image.params.blendMode = additive ? kBlendAdd : kBlendAlpha;
    if (particleScale != 1.0f)
        image.SetScaleXY(particleScale, particleScale);
    image.params.color = ColorRGBA(static_cast<float>((colour >> 16) & 255u) / 255.0f,
                                   static_cast<float>((colour >> 8) & 255u) / 255.0f,
                                   static_cast<float>(colour & 255u) / 255.0f,
                                   static_cast<float>((colour >> 24) & 255u) / 255.0f);
    image.SetPosition(posX, posY, positionIsCentre);
    image.SetAngle(-particleAngle);
    image.SetAlpha(particleAlpha);
    image.Draw(parentAlpha);
}
