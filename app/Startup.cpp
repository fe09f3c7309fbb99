#include "app/GameHost.h"

#include "app/RoadScreens.h"
#include "engine/AppHost.h"
#include "engine/Cursors.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/TrajectoryLibrary.h"
#include "game/GameStartup.h"
#include "game/Rewards.h"
#include "game/Settings.h"
#include "game/Tilesets.h"
#include "game/screens/LogosWindow.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MapWindow.h"
#include "game/screens/TutorialHooks.h"
#include "gui/Fader.h"
#include "gui/GuiStartup.h"
#include "gui/SaveFailureNotice.h"
#include "gui/WindowManager.h"
#include "scene/SceneStartup.h"
#include "sound/SoundManager.h"

bool StartGame()
{
    TLog* log = TLog::Instance();
    log->Printf("int start");
    // The sound device takes long to open: it opens while the data loads.
    TSoundManager::OpenDeviceInBackground();

    // The font descriptors are split and their images decoded on workers
    // while the data before them loads.
    PrepareFontList();
    LoadPreloadList();
    PrefetchFontImages();
    GameDataSteps steps;
    steps.afterInterface = [] {
        InstallTutorialHooks();
        InstallRoadScreens();
        TMyWindowManager::Instance()->AddTransition(new TFaderShadow());
        InstallSaveFailureNotice();
    };
    steps.beforeSounds = [] {
        GetTrajectoryLibrary()->Load("trajectories.dat");
        StartSceneServices();
    };
    LoadGameData(steps);

    GetSettings()->LoadSettings();
    log->Printf("load settings complete");

    GetSettings()->LoadUser();
    log->Printf("load userinfo complete");

    GetSettings()->Apply();
    log->Printf("InitGameToSettings complete");

    TGameCursors::Instance()->Load("cursors.xml");
    TGameCursors::Instance()->SetSoftwareMode(GetSettings()->IsCustomCursor());

    LoadRewards("rewards.xml");
    log->Printf("load rewards complete");

    LoadTilesets("tilesets/tilesets.xml");
    log->Printf("load tilesets complete");

    SelectTileset(0);
    log->Printf("LayoutsInit complete");

    TRewardConnector& rewards = GetRewardConnector();
    rewards.lastScore = 0;
    rewards.pairs = 0;
    rewards.levelsCompleted = 0;
    rewards.reserved = 0;

    log->Printf("int complete");

    // A copy started beside a running one only says so and closes: it shows
    // no logos first.
    const bool logos = FileExists("branding/splash1.jpg") || FileExists("branding/splash1.png");
    if (logos && !TPlatform::Instance()->UserFolderInUse()) {
        log->Printf("run logos window");
        TMyWindowManager::Instance()->ShowScreen(new TLogosWindow(), false, 0);
    } else {
        log->Printf("run mainmenu window");
        TMyWindowManager::Instance()->ShowScreen(new TMainMenu(), false, 0);
    }
    return true;
}

void FreeGlobals()
{
    // Nobody would see a notice now: the windows are about to go.
    RemoveSaveFailureNotice();
    if (GetSettings())
        GetSettings()->SaveSettings();
    // The windows go first, while everything they point at (settings, board,
    // fonts, text table, message queue, sounds) is still there; then each
    // subsystem from the top down.
    FreeWindows();
    FreeMapWindow();
    ResetFocusPause();
    FreeGameServices();
    FreeSceneServices();
    FreeGuiServices();
    FreeEngineServices();
    // Stops and joins the "audio" thread, then closes the OpenAL device.
    TSoundManager::DestroyInstance();
    FreePlatformAndLog();
}
