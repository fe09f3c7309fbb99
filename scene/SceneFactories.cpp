#include "scene/SceneFactories.h"

TBaseObjectFactory* gObjectFactory = nullptr;
TBaseRoomFactory* gRoomFactory = nullptr;
TBaseEffectorsFactory* gEffectorsFactory = nullptr;

void CreateSceneFactories()
{
    if (!gObjectFactory)
        gObjectFactory = new TObjectFactory();
    if (!gRoomFactory)
        gRoomFactory = new TRoomFactory();
    if (!gEffectorsFactory)
        gEffectorsFactory = new TEffectorsFactory();
}

void FreeSceneFactories()
{
    delete gEffectorsFactory;
    gEffectorsFactory = nullptr;
    delete gObjectFactory;
    gObjectFactory = nullptr;
    delete gRoomFactory;
    gRoomFactory = nullptr;
}
