// The scene object kinds built so far. Each kind class adds one line to the
// table: its type string (a row of the kind table) and its maker.
#include "scene/Object.h"
#include "scene/SceneFactories.h"

namespace {

template <class Kind> TObject* Make()
{
    return new Kind();
}

struct KindRegistration
{
    const char* type;
    TObjectMaker maker;
};

// Plain objects are built for the empty type by the factory itself.
const KindRegistration kKinds[] = {
    {"", nullptr},
};

} // namespace

void RegisterObjectKinds(TObjectFactory& factory)
{
    for (const KindRegistration& kind : kKinds)
        if (kind.maker)
            factory.Register(kind.type, kind.maker);
    (void)&Make<TObject>;
}
