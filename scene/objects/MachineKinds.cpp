// Registration table of this family of kinds: one row per type string.
#include "scene/Object.h"
#include "scene/objects/BalanceObject.h"
#include "scene/objects/BallShooterObject.h"
#include "scene/objects/ConjunctWeightObject.h"
#include "scene/objects/GunBallObject.h"
#include "scene/objects/KindRegistration.h"
#include "scene/objects/LabyrinthObject.h"
#include "scene/objects/TagObject.h"
#include "scene/objects/WeightSystemObject.h"

namespace {

const KindRegistration kMachineKinds[] = {
    {"tag_object", &MakeKind<TTagObject>},
    {"labyrinth_object", &MakeKind<TLabyrinthObject>},
    {"balance_object", &MakeKind<TBalanceObject>},
    {"ball_shooter_object", &MakeKind<TBallShooterObject>},
    {"gun_ball", &MakeKind<TGunBallObject>},
    {"conjunct_weight", &MakeKind<TConjunctWeightObject>},
    {"conjunct_weightp", &MakeKind<TConjunctWeightParentObject>},
    {"weight_system", &MakeKind<TWeightSystemObject>},
    {"weight_part", &MakeKind<TWeightPartObject>},
};

} // namespace

void RegisterMachineKinds(TObjectFactory& factory)
{
    RegisterKindTable(factory, kMachineKinds);
}
