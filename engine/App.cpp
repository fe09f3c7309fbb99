/*
 * Starts the game, runs its frame loop and takes everything down again. RunProgram calls
 * StartProgram, which reads the text table, names the user folders, opens SDL, the window and the
 * renderer, and then hands over to StartGame to load the game data and show the first screen.
 * Frames run until the quit flag in Globals() is set, and ShutdownProgram then frees the game
 * objects before the renderer, window and SDL. The steps share their state through Globals() and
 * the singletons, so their order matters in both directions.
 */
#include "engine/App.h"

#include "engine/Cursors.h"
#include "engine/Display.h"
#include "engine/EngineGlobals.h"
#include "engine/Files.h"
#include "engine/GameApp.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Messages.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Terms.h"
#include "engine/TrajectoryLibrary.h"
#include "engine/Utf.h"
#include "engine/Xml.h"
#include "gui/Fader.h"
#include "gui/GuiStartup.h"
#include "gui/SaveFailureNotice.h"
#include "gui/TutorialWindow.h"
#include "game/screens/TutorialHooks.h"
#include "gui/WindowManager.h"
#include "gui/ResourceList.h"
#include "gui/fonts/FontTable.h"
#include "game/Board.h"
#include "game/Difficulty.h"
#include "game/screens/LogosWindow.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MapWindow.h"
#include "game/screens/UserNameWindow.h"
#include "game/Rewards.h"
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/Stars.h"
#include "game/Tilesets.h"
#include "game/UserInfo.h"
#include "gui/WindowManager.h"
#include "scene/SceneFactories.h"
#include "sound/SoundManager.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

namespace {
const char* const kCompanyFolderName = "Kestrune Games";
const char* const kDefaultGameFolderName = "Rizurude1";

// The text of a key as UTF-8; a key missing from the table stands for itself.
std::string TermText(const std::string& key)
{
    return Utf16ToUtf8(TTerms::Instance()->GetWText(key));
}

void LogCurrentFolder()
{
    char buffer[4096];
    // getcwd gives null when the folder can't be read or its path doesn't fit the buffer; an empty
    // text is logged then, since null must not reach %s.
    const char* folder = getcwd(buffer, sizeof(buffer));
    TLog::Instance()->Printf("Current Directory = %s", folder ? folder : "");
}
} // namespace

bool StartProgram(const StartOptions& options)
{
    EngineGlobals& g = Globals();
    // A quit flag left set by an earlier run in the same process would end the loop in RunProgram
    // before its first frame.
    g.mQuit = false;
    g.mMinimized = false;
    // A seed other than 0 makes the rand() sequence repeatable; 0 asks the system for a fresh one
    // at each start.
    std::srand(options.randomSeed != 0 ? options.randomSeed : std::random_device()());

    TPlatform* platform = TPlatform::Instance();
    if (options.keepWorkingDirectory)
        LogCurrentFolder();
    else
        platform->SetWorkingDirectory();

    // Loaded this early because the game folder's name, and later the window title, are taken from
    // the table.
    TTerms::Instance()->Load("termins.xml");

    std::string gameFolder = TermText("gamenamepath");
    // A text table without the key (a damaged or missing "termins.xml")
    // answers the key itself; the player's saves stay where they are. The
    // name is one folder inside the company folder, never a path.
    if (gameFolder.empty() || gameFolder == "gamenamepath")
        gameFolder = kDefaultGameFolderName;
    platform->SetGameFolderName(SafeFolderName(gameFolder, kDefaultGameFolderName));
    platform->SetCompanyFolderName(kCompanyFolderName);
    // Both folder names have to be set by now, as the user's folders are made from them.
    platform->MakeUserFolders();

    // Sound is OpenAL's: SDL's own audio is never started.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        TLog::Instance()->Printf("SDL_Init failed: %s", SDL_GetError());
        return false;
    }
    // SDL looks at the scale quality when a texture is created, so the hint has to be set before
    // any image is turned into one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "2");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);

    // Owned by the globals from here on; FreeGlobals deletes it.
    g.mApp = new TGameApp();

    g.mDesignWidth = 1366;
    g.mDesignHeight = 768;

    SetupResolution();

    // Only creates the settings object, so that a display mode can be set before there is a
    // window. The stored values are read later, by LoadSettings in StartGame.
    CreateSettings("mysettings");
    GetSettings()->SetDisplayMode(false, false);

    TLog::Instance()->Printf("mRealResolutionWidth =  %d  mRealResolutionHeight = %d", g.mRealResolutionWidth,
                             g.mRealResolutionHeight);

    // Real pixels per design unit, kept apart for each axis. A real width of 1920 over a design
    // width of 1366 gives about 1.406; without the casts the integer division would give 1.
    g.mScaleX = static_cast<float>(g.mRealResolutionWidth) / static_cast<float>(GetDesignWidth());
    g.mScaleY = static_cast<float>(g.mRealResolutionHeight) / static_cast<float>(GetDesignHeight());

    const std::string title = TermText("GameName");
    // The window is asked to open maximized, so the size it gets can differ from the one
    // requested; that is why the size is logged again below.
    g.mWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 g.mRealResolutionWidth, g.mRealResolutionHeight,
                                 SDL_WINDOW_SHOWN | SDL_WINDOW_MAXIMIZED);

    TLog::Instance()->Printf("create window mRealResolutionWidth =  %d  mRealResolutionHeight = %d",
                             GetWindowWidth(), GetWindowHeight());

    if (!g.mWindow) {
        TLog::Instance()->Printf("SDL_CreateWindow failed: %s", SDL_GetError());
        return false;
    }

    CreateRenderer();
    platform->SetWindow(g.mWindow);

    return StartGame();
}

// Loads the game data step by step and opens the first screen. The loaders' outcomes are not
// passed on: the result is true in every case, and the log lines between the steps show how far a
// start came.
bool StartGame()
{
    TLog* log = TLog::Instance();
    log->Printf("int start");

    LoadPreloadList();
    LoadGlobalUIDescriptions();
    log->Printf("load ui/interface.xml complete");
    InstallTutorialHooks();

    TMyWindowManager::Instance()->AddTransition(new TFaderShadow());
    InstallSaveFailureNotice();
    if (TiXmlElement* root = LoadXmlFileShared("settings.xml")) {
        // root points into the shared document, so it must not be used once that document is freed
        // on the next line. Without a settings.xml the ranges are not loaded and the start goes
        // on.
        GetDifficultyRanges()->Load(root);
        FreeSharedXmlDocument();
    }
    log->Printf("load settings complete");

    RegisterStars();
    LoadStages();
    log->Printf("load stages complete");

    LoadFontList();
    log->Printf("load fonts complete");

    GetTrajectoryLibrary()->Load("trajectories.dat");

    CreateSceneFactories();

    TSoundManager::Instance()->ReadSoundFile("sounds.xml");
    log->Printf("load sounds complete");

    GetSettings()->LoadSettings();
    log->Printf("load settings complete");

    GetSettings()->LoadUser();
    log->Printf("load userinfo complete");

    // Comes after both loads, so that what gets applied is the stored settings and the loaded
    // user, not the values the settings object was created with.
    GetSettings()->Apply();
    log->Printf("InitGameToSettings complete");

    TGameCursors::Instance()->Load("cursors.xml");
    // Depends on the player's stored choice, so it can't move above LoadSettings.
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

    // One of the two pictures is enough to show the logos; with neither, the game opens straight
    // in the main menu.
    if (FileExists("branding/splash1.jpg") || FileExists("branding/splash1.png")) {
        log->Printf("run logos window");
        TMyWindowManager::Instance()->ShowScreen(new TLogosWindow(), false, 0);
    } else {
        log->Printf("run mainmenu window");
        TMyWindowManager::Instance()->ShowScreen(new TMainMenu(), false, 0);
    }
    return true;
}

void OpenUserNameWindow(TMyWindowListener* owner)
{
    TMyWindowManager::Instance()->AddPopup(new TUserNameWindow(owner, 0), 0);
}

void FreeGlobals()
{
    EngineGlobals& g = Globals();

    // Nobody would see a notice now: the windows are about to go.
    RemoveSaveFailureNotice();
    // Saved before anything is freed: FreeSettings below drops the object that holds the values.
    if (GetSettings())
        GetSettings()->SaveSettings();
    // The windows go first, while everything they point at (settings, board,
    // fonts, text table, message queue, sounds) is still there:
    FreeTutorialWindow();
    TMyWindowManager::Destroy();
    FreeMapWindow();
    ResetFocusPause();
    FreeSettings();
    TMessageManager::Destroy();
    FreeResourceList();
    TGameCursors::Destroy();
    TTerms::Destroy();
    FreeRewards();
    FreeBoard();
    FreeSceneFactories();
    FreeTrajectoryLibrary();
    FreeDifficultyRanges();
    FreeTilesets();
    FontTable::Destroy();
    FreeStages();
    FreeStars();
    FreeUserInfo();
    FreeSharedXmlDocument();

    SetKeepAwake(false);

    delete g.mApp;
    // With the pointer cleared, a second call deletes null, which does nothing.
    g.mApp = nullptr;

    // Stops and joins the "audio" thread, then closes the OpenAL device.
    TSoundManager::DestroyInstance();

    TPlatform::Destroy();
    // The log goes last. A call of TLog::Instance() after this would make a new log that nobody
    // frees.
    TLog::Destroy();
}

// Undoes the start in reverse. SDL destroys a renderer's textures along with it, so the objects
// that use them go first; the renderer in turn goes before its window, and SDL itself at the end.
void ShutdownProgram()
{
    EngineGlobals& g = Globals();
    FreeGlobals();
    DestroyRenderer();
    if (g.mWindow)
        SDL_DestroyWindow(g.mWindow);
    g.mWindow = nullptr;
    IMG_Quit();
    SDL_Quit();
}

int RunProgram()
{
    if (!StartProgram())
        return 1;
    // Set just before the first frame, so that time measured from it doesn't include the loading.
    Globals().mLastTicks = SDL_GetTicks();
    while (!Globals().mQuit)
        RunFrame();
    ShutdownProgram();
    return 0;
}
