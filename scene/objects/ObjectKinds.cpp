// The scene object kinds, registered family by family. Plain objects are
// built for the empty type by the factory itself.
#include "scene/objects/KindRegistration.h"

void RegisterObjectKinds(TObjectFactory& factory)
{
    RegisterDecorKinds(factory);
    RegisterTextKinds(factory);
    RegisterItemKinds(factory);
    RegisterPuzzleKinds(factory);
    RegisterGhostKinds(factory);
    RegisterMachineKinds(factory);
}
