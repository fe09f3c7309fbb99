/*
 * Fills the record that describes one textured draw.
 */
#include "engine/draw/DrawParams.h"

DrawParams::DrawParams(DrawPoint position, float drawAlpha, float scale, int drawFlags)
    : alpha(drawAlpha), flags(drawFlags)
{
    if (scale != 1.0f)
        Matrix3::Scale(matrix, scale, scale);
    matrix.SetTranslation(position.x, position.y);
}

// Also raises the flag, because the rectangle counts only with kDrawUseSource; other flags are
// kept.
void DrawParams::SetSource(float x, float y, float w, float h)
{
    sourceX = x;
    sourceY = y;
    sourceW = w;
    sourceH = h;
    flags |= kDrawUseSource;
}

void DrawParams::SetCentre(float x, float y)
{
    centreX = x;
    centreY = y;
    flags |= kDrawUseCentre;
}
