/*
 * Fills an effector factory with one maker function per type string and creates effectors through
 * the global factory.
 */
#include "scene/EffectorKinds.h"

#include "scene/CadrEffector.h"
#include "scene/RandomEffector.h"
#include "scene/SceneFactories.h"
#include "scene/ShakeEffector.h"
#include "scene/ShowPocketEffector.h"
#include "scene/TrajectoryEffector.h"

namespace {

// Gives the kinds makers of one signature, so they fit the same table; the caller owns the raw
// pointer.
template <class Kind>
TEffector* Make()
{
    return new Kind();
}

} // namespace

void RegisterEffectorKinds(TEffectorsFactory& factory)
{
    factory.Register("", &Make<TEffector>);
    factory.Register("cadr", &Make<TCadrEffector>);
    factory.Register("parent_signal", &Make<TParentSignalEffector>);
    factory.Register("random", &Make<TRandomEffector>);
    factory.Register("randomsv", &Make<TRandomEffectorOwnSV>);
    factory.Register("trajectory", &Make<TTrajectoryEffector>);
    factory.Register("showpocket", &Make<TShowPocketEffector>);
    factory.Register("shake", &Make<TShakeEffector>);
}

std::unique_ptr<TEffector> CreateEffector(const std::string& type)
{
    if (!gEffectorsFactory)
        gEffectorsFactory = new TEffectorsFactory();
    // Wrapped at once, so the raw pointer from the factory has an owner; a null stays null.
    return std::unique_ptr<TEffector>(gEffectorsFactory->MakeEffector(type));
}
