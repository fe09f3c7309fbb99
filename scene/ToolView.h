#pragma once
// The scene objects a room shows only through the lens of a held viewing
// tool: each frame the room hands them the lens (or takes it away) and
// updates them only while the lens covers them.
#include "engine/images/Texture.h"

class TToolViewTarget
{
public:
    virtual ~TToolViewTarget() = default;
    // (offsetX, offsetY): where the object's top-left texel falls in the lens
    // texture. lensRect: the lens in scene coordinates {x, y, width, height}.
    virtual void SetToolView(int offsetX, int offsetY, const TexturePtr& lens, const float lensRect[4]) = 0;
    virtual void ClearToolView() = 0;
    virtual void SetInLens(bool on) = 0;
};
