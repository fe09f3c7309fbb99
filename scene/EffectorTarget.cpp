#include "scene/EffectorTarget.h"

#include "engine/draw/CadrImage.h"
#include "scene/Object.h"

// The DrawObject position fields hold the raw position; scene objects add
// their offsets only to what GetX and GetY answer.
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
    TObject* object = dynamic_cast<TObject*>(target);
    if (object && toParent)
        object = object->mParent;
    if (object)
        object->OnEffectorDone(channel);
}

TCadrImage* TargetFrameImage(DrawObject* target)
{
    return dynamic_cast<TCadrImage*>(target);
}
