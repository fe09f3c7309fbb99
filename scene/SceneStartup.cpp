/*
 * Starts the scene's factories, executers and tool maker, and at shutdown empties the command and
 * tool lists before freeing executers and factories.
 */
#include "scene/SceneStartup.h"

#include "scene/Executer.h"
#include "scene/GameSpaceCommand.h"
#include "scene/SceneFactories.h"
#include "scene/Tool.h"
#include "scene/ToolFactory.h"

void StartSceneServices()
{
    CreateSceneFactories();
    RegisterExecuters();
    SetToolMaker(&MakeSceneTool);
}

void FreeSceneServices()
{
    ClearGameSpaceCommands();
    UsedToolList().clear();
    GlobalToolList().clear();
    FreeExecuters();
    FreeSceneFactories();
    SetToolMaker(nullptr);
}
