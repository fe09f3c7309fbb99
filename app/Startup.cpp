#include "app/GameHost.h"

#include "app/RoadScreens.h"
#include "engine/app/AppHost.h"
#include "engine/draw/Cursors.h"
#include "engine/files/Files.h"
#include "engine/files/Log.h"
#include "engine/files/Platform.h"
#include "engine/process/StartSteps.h"
#include "engine/motion/TrajectoryLibrary.h"
#include "game/Board.h"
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

namespace {
// The player's settings were read at this start: only then does the quit
// save them (a quit before would write defaults over them).
bool gSettingsLoaded = false;
} // namespace

bool StartGame()
{
    gSettingsLoaded = false;
    TLog* log = TLog::Instance();
    log->Printf("int start");
    // The sound device takes long to open: it opens while the data loads.
    TSoundManager::OpenDeviceInBackground();

    // Each step is logged once done; a quit asked for meanwhile ends the
    // start after the step (the main loop takes it from the queue).
    // The font descriptors are split and their images decoded on workers
    // while the data before them loads.
    PrepareFontList();
    LoadPreloadList();
    PrefetchFontImages();
    if (QuitAfterStartStep("the preload list"))
        return true;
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
    if (!LoadGameData(steps))
        return true;

    GetSettings()->LoadSettings();
    gSettingsLoaded = true;
    if (QuitAfterLoggedStep("load settings complete"))
        return true;

    GetSettings()->LoadUser();
    if (QuitAfterLoggedStep("load userinfo complete"))
        return true;

    GetSettings()->Apply();
    if (QuitAfterLoggedStep("InitGameToSettings complete"))
        return true;

    TGameCursors::Instance()->Load("cursors.xml");
    TGameCursors::Instance()->SetSoftwareMode(GetSettings()->IsCustomCursor());
    if (QuitAfterStartStep("the cursors"))
        return true;

    LoadRewards("rewards.xml");
    if (QuitAfterLoggedStep("load rewards complete"))
        return true;

    LoadTilesets("tilesets/tilesets.xml");
    if (QuitAfterLoggedStep("load tilesets complete"))
        return true;

    SelectTileset(0);
    if (QuitAfterLoggedStep("LayoutsInit complete"))
        return true;

    TRewardConnector& rewards = GetRewardConnector();
    rewards.lastScore = 0;
    rewards.pairs = 0;
    rewards.levelsCompleted = 0;
    rewards.reserved = 0;

    if (QuitAfterLoggedStep("int complete"))
        return true;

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

void SaveForQuit()
{
    // A stroke whose button is still held keeps what it painted, as its
    // release would.
    if (BoardExists())
        GetBoard()->mPicture.EndStroke();
    // Options changed in a window still open are in the settings already.
    if (GetSettings() && gSettingsLoaded)
        GetSettings()->SaveSettings();
    gSettingsLoaded = false;
}

void FreeGlobals()
{
    // Nobody would see a notice now: the windows are about to go.
    RemoveSaveFailureNotice();
    SaveForQuit();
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
