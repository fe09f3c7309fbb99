/*
 * Maps type strings to maker functions and builds effectors from that map. The factory's
 * constructor enters the built-in kinds, so a new factory is ready for Create; CreateEffector
 * makes the global one on first use.
 */
#include "scene/EffectorsFactory.h"

#include "scene/CadrEffector.h"
#include "scene/RandomEffector.h"
#include "scene/SceneFactories.h"
#include "scene/ShakeEffector.h"
#include "scene/ShowPocketEffector.h"
#include "scene/TrajectoryEffector.h"

namespace {

template <class Kind>
std::unique_ptr<TEffector> Make()
{
    return std::make_unique<Kind>();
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

TEffectorsFactory::TEffectorsFactory()
{
    RegisterEffectorKinds(*this);
}

void TEffectorsFactory::Register(const std::string& type, Maker maker)
{
    // Assignment rather than insertion, so a later registration of the same type replaces the
    // earlier maker.
    mMakers[type] = maker;
}

std::unique_ptr<TEffector> TEffectorsFactory::Create(const std::string& type) const
{
    // Uses find because operator[] would add an empty maker for an unknown type, and this method
    // is const.
    const auto it = mMakers.find(type);
    return it == mMakers.end() ? nullptr : it->second();
}

std::unique_ptr<TEffector> CreateEffector(const std::string& type)
{
    // A factory already installed is used as it stands, with whatever makers it holds.
    if (!gEffectorsFactory)
        gEffectorsFactory = new TEffectorsFactory();
    return gEffectorsFactory->Create(type);
}
