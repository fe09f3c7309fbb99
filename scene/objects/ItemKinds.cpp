// Registration table of this family of kinds: one row per type string.
#include "scene/objects/ArcMoverObject.h"
#include "scene/objects/CadrItemsObject.h"
#include "scene/objects/CadrObject.h"
#include "scene/objects/CollectionObjects.h"
#include "scene/objects/FinderMoverObject.h"
#include "scene/objects/HiddenObject.h"
#include "scene/objects/KindRegistration.h"
#include "scene/objects/MoverObject.h"

namespace {

// Each row pairs a type string with a maker that calls plain new, so a listed class needs a
// default constructor. The string is separate from the number GetKind returns: "hidden" makes an
// object of kind 1, "doublescore" one of kind 67.
const KindRegistration kItemKinds[] = {
    {"hidden", &MakeKind<THiddenObject>},
    {"mover", &MakeKind<TMoverObject>},
    {"arc_mover", &MakeKind<TArcMoverObject>},
    {"cadrobj", &MakeKind<TCadrObject>},
    {"cadritemsobj", &MakeKind<TCadrItemsObject>},
    {"collection_item", &MakeKind<TCollectionItemObject>},
    {"note_collection", &MakeKind<TNoteCollectionObject>},
    {"note_collection_item", &MakeKind<TNoteCollectionItemObject>},
    {"doublescore", &MakeKind<TDoubleScoreObject>},
    {"doublescorecounter", &MakeKind<TDoubleHOCadrObject>},
    {"finder_mover", &MakeKind<TFinderMoverObject>},
    {"target", &MakeKind<TTargetObject>},
};

} // namespace

void RegisterItemKinds(TObjectFactory& factory)
{
    // The row count is deduced from the array, so a new row needs no change here.
    RegisterKindTable(factory, kItemKinds);
}
