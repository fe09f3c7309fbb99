#pragma once
// The scene's object, room and effector factories, kept in global pointers
// from start-up to shutdown.
#include "scene/EffectorsFactory.h"

class TBaseObjectFactory
{
public:
    virtual ~TBaseObjectFactory() = default;
};

class TObjectFactory : public TBaseObjectFactory
{
};

class TBaseRoomFactory
{
public:
    virtual ~TBaseRoomFactory() = default;
};

class TRoomFactory : public TBaseRoomFactory
{
};

extern TBaseObjectFactory* gObjectFactory;
extern TBaseRoomFactory* gRoomFactory;
extern TBaseEffectorsFactory* gEffectorsFactory;

// Creates the object, room and effector factories in that order, each only
// when its pointer is empty.
void CreateSceneFactories();
// Deletes the effector, object and room factories in that order and empties
// their pointers.
void FreeSceneFactories();
