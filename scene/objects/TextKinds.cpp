// Registration table of this family of kinds: one row per type string.
#include "scene/Object.h"
#include "scene/objects/KindRegistration.h"

namespace {

const KindRegistration kKinds[] = {
    {"", nullptr},
};

} // namespace

void RegisterTextKinds(TObjectFactory& factory)
{
    RegisterKindTable(factory, kKinds);
}
