#include "scene/SceneStartup.h"

#include "scene/Executer.h"
#include "scene/GameSpaceCommand.h"
#include "scene/SceneFactories.h"
#include "scene/Tool.h"

void StartSceneServices()
{
    CreateSceneFactories();
    RegisterExecuters();
}

void FreeSceneServices()
{
    ClearGameSpaceCommands();
    UsedToolList().clear();
    GlobalToolList().clear();
    FreeExecuters();
    FreeSceneFactories();
}
