#include "scene/EffectorTarget.h"

#include "engine/CadrImage.h"
#include "engine/DrawObject.h"

float TargetRawX(const DrawObject& target)
{
    return target.x;
}

float TargetRawY(const DrawObject& target)
{
    return target.y;
}

void TellEffectorDone(DrawObject* target, int channel, bool toParent)
{
    (void)target;
    (void)channel;
    (void)toParent;
}

TCadrImage* TargetFrameImage(DrawObject* target)
{
    return dynamic_cast<TCadrImage*>(target);
}
