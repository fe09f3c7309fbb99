/*
 * Stores position, offset and scale; SetPosition moves the current and base positions together and
 * ignores the centre flag.
 */
#include "engine/draw/DrawObject.h"

void DrawObject::SetPosition(float px, float py, bool positionIsCentre)
{
    (void)positionIsCentre;
    baseX = x = px;
    baseY = y = py;
}

void DrawObject::SetOffset(float dx, float dy)
{
    offsetX = dx;
    offsetY = dy;
}

void DrawObject::SetScaleXY(float sx, float sy)
{
    scaleX = sx;
    scaleY = sy;
}
