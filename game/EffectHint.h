#pragma once
// The rolling-sparks hint of the scene layer: twenty bursts of six sparks
// that circle a point and fade out.
#include "engine/motion/BlinkValue.h"
#include "engine/draw/DrawObject.h"
#include "engine/draw/StaticImage.h"
#include "engine/draw/TimedDrawList.h"
#include "engine/motion/Tween.h"

class RollingParticle : public DrawObject
{
public:
    // Placed at (px, py), circling (cx, cy) at the radius from startAngle
    // (radians).
    RollingParticle(int px, int py, int cx, int cy, int radius, float startAngle);

    bool Update(float dt) override;
    void Draw(float parentAlpha) override;
    // Places the image at the particle, scaled down, in its colour.
    void DrawParticle();

    static constexpr float kFadeTime = 2.5f;

    int centreX = 0;
    int centreY = 0;
    int radius = 0;
    int posX = 0;
    int posY = 0;
    float startAngle = 0.0f;
    float elapsed = 0.0f;
    StaticImage image;
    Tween alphaTween;
    ColorRGBA colour{1.0f, 1.0f, 1.0f, 1.0f};
};

class EffectHint : public DrawObject
{
public:
    // The context belongs to the creator; the effect keeps it only.
    EffectHint(int cx, int cy, void* context);

    bool Update(float dt) override;
    // A glow at the centre, pulsing between the two blink values (its
    // diameter in design pixels), under the circling sparks.
    void Draw(float parentAlpha) override;

    static constexpr int kRadius = 50;
    static constexpr int kBursts = 20;
    static constexpr int kSparksPerBurst = 6;

    int ParticleCount() const { return static_cast<int>(particles.Entries().size()); }

    int centreX = 0;
    int centreY = 0;
    int radius = kRadius;
    int burstsLeft = kBursts;
    void* context = nullptr;
    TimedDrawList particles;
    StaticImage image;
    Tween tween;
    // Glow size pulse and glow alpha pulse.
    BlinkValue blink[2];
    float blinkValues[2] = {20.0f, 50.0f};
};
