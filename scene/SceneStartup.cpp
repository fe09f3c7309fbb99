#include "scene/SceneStartup.h"

#include "scene/SceneFactories.h"

void StartSceneServices()
{
    CreateSceneFactories();
}

void FreeSceneServices()
{
    FreeSceneFactories();
}
