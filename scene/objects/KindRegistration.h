#pragma once
// The pieces every kind registration table is made of: a row names a type
// string of the kind table and the maker of its class.
#include "scene/SceneFactories.h"

template <class Kind> TObject* MakeKind()
{
    return new Kind();
}

struct KindRegistration
{
    const char* type;
    TObjectMaker maker;
};

// Registers each row of a table with the factory.
template <std::size_t N>
void RegisterKindTable(TObjectFactory& factory, const KindRegistration (&table)[N])
{
    for (const KindRegistration& kind : table)
        if (kind.maker)
            factory.Register(kind.type, kind.maker);
}

// One table per family of kinds, each in its own file beside this one.
// Containers, sound, particles, clouds, lights, morphs, animations,
// trajectory images and rotators.
void RegisterDecorKinds(TObjectFactory& factory);
// Text, info and dialogs, map locations, simple controls, switcher, shutter.
void RegisterTextKinds(TObjectFactory& factory);
// Hidden-object items, finders, collections and movers.
void RegisterItemKinds(TObjectFactory& factory);
// Puzzle controls, image changers, places, clocks, sliders and spinners.
void RegisterPuzzleKinds(TObjectFactory& factory);
// Video, ghosts and infrared.
void RegisterGhostKinds(TObjectFactory& factory);
// Weights and balances, labyrinth, sliding tiles and the ball shooter.
void RegisterMachineKinds(TObjectFactory& factory);
