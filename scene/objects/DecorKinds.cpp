// Registration table of this family of kinds: one row per type string.
#include "scene/Object.h"
#include "scene/objects/AnimObjects.h"
#include "scene/objects/CloudsObject.h"
#include "scene/objects/ContainerObjects.h"
#include "scene/objects/KindRegistration.h"
#include "scene/objects/LightObjects.h"
#include "scene/objects/MorphingObjects.h"
#include "scene/objects/ParticleObject.h"
#include "scene/objects/RotatorObjects.h"
#include "scene/objects/SoundObjects.h"
#include "scene/objects/TrajectoryImageObject.h"

namespace {

// Each row pairs a type string with the MakeKind instantiation that builds its class. Two strings
// may share a class: light_obj and fading_video both make a TLightObject, so the class alone does
// not tell which string an object came from. To add a kind, include the header of its class and
// add a row here.
const KindRegistration kDecorKinds[] = {
    {"particle", &MakeKind<TParticleObject>},
    {"cloud", &MakeKind<TCloudsObject>},
    {"animlinemover", &MakeKind<TLineMovingAnimObject>},
    {"anim", &MakeKind<TAnimObject>},
    {"udflex", &MakeKind<TUDFlexibleObject>},
    {"asterix", &MakeKind<TAsterixObject>},
    {"focuser", &MakeKind<TFocuserObject>},
    {"animfile", &MakeKind<TAnimFileObject>},
    {"transp", &MakeKind<TTransparentObject>},
    {"bring_to_top", &MakeKind<TBringToTopObject>},
    {"group", &MakeKind<TGroupObject>},
    {"fgroup", &MakeKind<TFoudedGroupObject>},
    {"rotator", &MakeKind<TRotatorObject>},
    {"morph_obj", &MakeKind<TMorphingObject>},
    {"double_morph_obj", &MakeKind<TDoubleMorphingObject>},
    {"morph_obj2", &MakeKind<TMorphingObject2>},
    {"sound_obj", &MakeKind<TSoundObject>},
    {"me_group", &MakeKind<TMouseEventsGroup>},
    {"uv_obj", &MakeKind<TUVObject>},
    {"uvspin_obj", &MakeKind<TUVSpinObject>},
    {"light_obj", &MakeKind<TLightObject>},
    {"fading_video", &MakeKind<TLightObject>},
    {"delay_loops_sound", &MakeKind<TDelayLoopsSoundObject>},
    {"trajectorymovercadr2", &MakeKind<TrajectoryMoverCadrImage2Object>},
};

} // namespace

void RegisterDecorKinds(TObjectFactory& factory)
{
    // No count is passed and the table has no closing marker row, so its length has to come from
    // the array type. Keep kDecorKinds a real array, not a pointer to its first row.
    RegisterKindTable(factory, kDecorKinds);
}
