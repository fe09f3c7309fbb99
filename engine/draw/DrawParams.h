#pragma once
// The parameter record of every textured draw (see TTexture::Draw).
#include "engine/draw/Color.h"
#include "engine/draw/Matrix3.h"

// Bits of DrawParams::flags.
enum DrawFlags : int
{
    kDrawFlipX = 1,
    kDrawFlipY = 2,
    kDrawUseSource = 4,
    kDrawUseCentre = 8,
};

// Values of DrawParams::blendMode; any other value draws without blending.
enum DrawBlend : int
{
    kBlendNone = 0,
    kBlendAlpha = 1,
    kBlendAdd = 2,
    kBlendModulate = 3,
};

struct DrawPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

struct DrawParams
{
    // Scale = length of each of the first two rows; translation row = the
    // destination's top-left corner in design coordinates.
    Matrix3 matrix;
    // Rotation centre in unscaled texels from the source rectangle's corner
    // (used with kDrawUseCentre).
    float centreX = 0.0f;
    float centreY = 0.0f;
    ColorRGBA color{1.0f, 1.0f, 1.0f, 1.0f};
    float alpha = 1.0f;
    // Source rectangle in texels (used with kDrawUseSource).
    float sourceX = 0.0f;
    float sourceY = 0.0f;
    float sourceW = 0.0f;
    float sourceH = 0.0f;
    int flags = 0;
    // Radians, clockwise on screen.
    float angle = 0.0f;
    int blendMode = kBlendAlpha;

    DrawParams() = default;
    DrawParams(DrawPoint position, float alpha, float scale, int flags);

    void SetSource(float x, float y, float w, float h);
    void SetCentre(float x, float y);
};
