// Registration table of this family of kinds: one row per type string.
#include "scene/Object.h"
#include "scene/objects/GhostObject.h"
#include "scene/objects/KindRegistration.h"
#include "scene/objects/VideoObject.h"

namespace {

const KindRegistration kGhostKinds[] = {
    {"video", &MakeKind<TVideoObject>},
    {"finish_video_wrapper", &MakeKind<TFinishVideoWrapperObject>},
    {"ghost", &MakeKind<TGhostObject>},
    {"infrared", &MakeKind<TInfraredObject>},
};

} // namespace

void RegisterGhostKinds(TObjectFactory& factory)
{
    RegisterKindTable(factory, kGhostKinds);
}
