#pragma once
// A static image drawn through a clip rectangle (renderer logical units).
#include "engine/images/Renderer.h"
#include "engine/draw/StaticImage.h"

class TClippingImage : public StaticImage
{
public:
    // An all-zero rectangle draws unclipped.
    void Draw(float parentAlpha) override;
    void SetClip(int cx, int cy, int cw, int ch) { clip = IntRect{cx, cy, cw, ch}; }

    IntRect clip;
};
