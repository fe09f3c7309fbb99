#pragma once
// Cross-fades two pairs of background images, holding each pair for a while.
// The board keeps one and updates it every frame; with no images given it
// stays idle.
#include "engine/draw/StaticImage.h"

#include <string>

class TBackCrossFader
{
public:
    enum State : int
    {
        kIdle = 0,
        kFadingToSecond = 1,
        kFadingToFirst = 3,
    };

    TBackCrossFader() { Reset(); }

    void Reset();
    void Update(float dt);
    // Starts cross-fading when the first pair has its textures.
    void Arm();

    StaticImage images[4];
    std::string name;
    int state = kIdle;
    float timer = 0.0f;
    float phaseTimer = 0.0f;
    float fadeTime = 10.0f;
    float holdTime = 10.0f;
    float window = 0.5f;
    int index = -1;
    bool armed = false;
};
