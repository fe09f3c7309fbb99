/*
 * Fills the table from GetBoardScreenMakers with functions that build the concrete windows and
 * return them as base pointers. Three of them create a new window at each call; the stage map
 * comes from GetMapWindow instead.
 */
#include "app/RoadScreens.h"

#include "game/BoardScreens.h"
#include "game/screens/GameMenu.h"
#include "game/screens/LevelComplete.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MapWindow.h"
#include "gui/Button.h"

void InstallRoadScreens()
{
    BoardScreenMakers& makers = GetBoardScreenMakers();
    makers.gameMenu = [](TFlyWindowListener* listener) -> TFlyWindow* { return new TGameMenuWindow(listener); };
    makers.levelComplete = [](const LevelResult& result, const TLevelInfoMosaic* level, const StarStats& stats,
                              TFlyWindowListener* listener, bool nextEnabled) -> TFlyWindow* {
        auto* window = new TLevelCompleteWindow(result, level, stats, listener);
        // Without a next-level button, nextEnabled has no effect.
        if (window->nextLevelButton)
            window->nextLevelButton->disabled = !nextEnabled;
        return window;
    };
    makers.mainMenu = []() -> TMyWindow* { return new TMainMenu(); };
    makers.stageMap = [](bool freeMode) -> TMyWindow* {
        TMapWindow* map = GetMapWindow();
        // Set on each call, so a map that already exists does not keep an earlier mode.
        map->freeColouring = freeMode;
        return map;
    };
}
