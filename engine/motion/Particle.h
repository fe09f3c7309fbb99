#pragma once
// Particle: a fading sprite that drifts with a constant velocity, optionally
// stepping through frames of a sheet.
//
// Velocity and fade step are given per 1/60 s ("per update" at 60 frames a
// second) and scaled by the real frame time, so a spark lives as long at
// any display rate.
#include "engine/draw/DrawObject.h"
#include "engine/draw/StaticImage.h"

#include <cstdint>
#include <string>

class Particle : public DrawObject
{
public:
    Particle(float startXIn, float startYIn, float velocityYIn, const std::string& imageName, int frameX0In,
             int frameYIn, int frameWidthIn, int frameHeightIn);
    ~Particle() override = default;

    // Moves and fades by dt; true once fully faded.
    bool Update(float dt) override;
    void Draw(float parentAlpha) override;
    bool IsFinished() const override { return particleAlpha <= 0.0f; }

    float startX;
    float startY;
    float velocityX = 0.0f;
    float velocityY;
    float posX;
    float posY;
    float particleAngle = 0.0f;
    float fadeStep = 0.1f;
    // Updates counted at 60 a second.
    float updateCount = 0.0f;
    int frameIndex = 0;
    float particleAlpha = 1.0f;
    StaticImage image;
    uint32_t colour = 0xFFFFFFFFu; // ARGB
    float particleScale = 1.0f;
    bool additive = true;
    float framePeriod = 2.0f; // updates per frame
    int frameCountTotal = 0;
    int frameX0;
    int frameY;
    int frameWidth;
    int frameHeight;
    bool positionIsCentre = false;

private:
    float frameClock = 0.0f;
};
