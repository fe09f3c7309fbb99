/*
 * Starts the whole program in a temporary working folder and drives it, frame by frame, to a
 * chosen screen. RoadFolder must be made first, since it sets the environment and the working
 * directory that the program starts with. StartAndGoTo then opens screens one after another and,
 * after each step, runs frames until the window manager shows the expected one at rest. The steps
 * share the program's global state (settings, user, board, window manager), and a failed step
 * leaves its reason in the error string; shutting down is left to the caller.
 */
#include "ScreenRoad.h"

#include "app/GameHost.h"
#include "engine/app/App.h"
#include "engine/app/EngineGlobals.h"
#include "engine/app/MainLoop.h"
#include "game/Board.h"
#include "game/Settings.h"
#include "game/UserInfo.h"
#include "game/screens/HelpWindow.h"
#include "game/screens/LevelComplete.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MapWindow.h"
#include "game/screens/Navigation.h"
#include "game/screens/OptionsWindow.h"
#include "game/screens/RoomWindow.h"
#include "gui/FlyWindow.h"
#include "gui/TutorialWindow.h"
#include "gui/WindowManager.h"

#include <cstdlib>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// No screen coming or going.
bool NothingMoving()
{
    TMyWindowManager* manager = GetWindowManager();
    return !manager->ActiveTransition() && manager->Pending().empty();
}

// Null while anything is moving or when the top screen is of another type, so it can be polled
// every frame as a wait condition.
template <class T>
T* TopScreen()
{
    return NothingMoving() ? dynamic_cast<T*>(GetWindowManager()->GetTopScreen()) : nullptr;
}

// The top pop-up once it stands still, when it is a T.
template <class T>
T* StayingPopup()
{
    // With no pop-up, or one that is not a fly window, the cast gives null and so does the
    // function.
    auto* fly = dynamic_cast<TFlyWindow*>(GetWindowManager()->GetTopActivePopup());
    return fly && fly->IsStaying() && NothingMoving() ? dynamic_cast<T*>(fly) : nullptr;
}

// Returns false in every case, so that callers can write "wait || Fail(...)" and set the error
// only when the wait fails.
bool Fail(std::string& error, const char* what)
{
    error = what;
    return false;
}

} // namespace

// Tests before each frame, so a condition that already holds runs none, and once more after the
// last. The limit keeps a screen that never comes from hanging the caller: at StartAndGoTo's step
// of 16 ms, 4,000 frames are 64 s of game time. A quit ends the wait early with false.
bool RoadFramesUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 4000; ++i) {
        if (condition())
            return true;
        if (Globals().mQuit)
            return false;
        RunFrame();
    }
    return condition();
}

// Needs a started program. Marks the tutorial tips as already shown, because a tip popping up
// would hold up the waits in StartAndGoTo that require no active pop-up.
void MakeSeasonedPlayer()
{
    if (GetSettings()->GetUserCount() == 0)
        GetSettings()->AddUser("Bench");
    for (const char* tip : {"TipChangeBackColor", "TipChangeColor", "TipChangeScale", "TipFillAllToComplete",
                            "TipHint", "TipMapClickToNextStage", "TipMapClickToPlay", "TipMapLockedCities",
                            "TipMoveToPaint", "TipScaleFit", "TipUseArrowsToScroll", "TipUseRightMouse"})
        GetUserInfo()->AddPair(TMyTutorialWindow::kShownKey, tip);
    GetUserInfo()->mDifficulty = 0;
}

const char* RoadScreenName(RoadScreen screen)
{
    switch (screen) {
    case RoadScreen::MainMenu:
        return "main menu";
    case RoadScreen::Options:
        return "options";
    case RoadScreen::Help:
        return "help";
    case RoadScreen::Map:
        return "map";
    case RoadScreen::Board:
        return "board";
    case RoadScreen::LevelComplete:
        return "level complete";
    }
    // Reached only by a value outside the enumeration, which a cast from a number can produce.
    return "?";
}

RoadFolder::RoadFolder(const std::string& tag)
{
    mOld = fs::current_path();
    // The process number keeps parallel runs apart, and the tag can separate folders within one
    // process.
    mDir = fs::temp_directory_path() / ("rzroad-" + std::to_string(::getpid()) + tag);
    // Left by an earlier process of the same number that never got to
    // remove it.
    std::error_code stale;
    fs::remove_all(mDir, stale);
    fs::create_directories(mDir / "work" / "assets");
    // Linked entry by entry rather than as one directory, so that "branding" can be left out.
    for (const auto& entry : fs::directory_iterator(fs::path(RZ_SOURCE_DIR) / "assets"))
        if (entry.path().filename() != "branding")
            fs::create_symlink(entry.path(), mDir / "work" / "assets" / entry.path().filename());
    ::setenv("XDG_DATA_HOME", (mDir / "data").string().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", ::getenv("SDL_VIDEODRIVER") ? ::getenv("SDL_VIDEODRIVER") : "dummy", 1);
    ::setenv("ALSOFT_DRIVERS", ::getenv("ALSOFT_DRIVERS") ? ::getenv("ALSOFT_DRIVERS") : "null", 1);
    fs::current_path(mDir / "work");
}

RoadFolder::~RoadFolder()
{
    // Steps out of the folder before removing it. The removal deletes the links, not the assets
    // they point to, and takes an error code so that a failure does not throw from the destructor.
    fs::current_path(mOld);
    std::error_code ec;
    fs::remove_all(mDir, ec);
}

bool StartAndGoTo(RoadScreen screen, std::string& error)
{
    StartOptions options;
    options.keepWorkingDirectory = true;
    options.randomSeed = 1;
    if (!StartProgram(options))
        return Fail(error, "the program did not start");
    // A fixed step makes the road advance by the same game time each frame, however long the frame
    // really takes.
    SetFixedFrameStep(16);
    if (!RoadFramesUntil([] { return TopScreen<TMainMenu>() && !GetWindowManager()->GetTopActivePopup(); }))
        return Fail(error, "no main menu");
    TMainMenu* menu = TopScreen<TMainMenu>();
    switch (screen) {
    case RoadScreen::MainMenu:
        return true;
    case RoadScreen::Options:
        OpenOptionsWindow(menu);
        return RoadFramesUntil([] { return StayingPopup<TOptionsWindow>() != nullptr; }) ||
               Fail(error, "no options window");
    case RoadScreen::Help:
        OpenHelpWindow(menu);
        return RoadFramesUntil([] { return StayingPopup<THelpWindow>() != nullptr; }) || Fail(error, "no help window");
    // Map, board and level complete share the road below, each stopping at its own point.
    default:
        break;
    }
    // The player's road: the map first, the board from it.
    MakeSeasonedPlayer();
    SetStageMapMode(false);
    ShowStageMap();
    if (!RoadFramesUntil([] {
            TMapWindow* map = TopScreen<TMapWindow>();
            return map && !GetWindowManager()->GetTopActivePopup() && map->PreviewsShown();
        }))
        return Fail(error, "no map with its previews");
    if (screen == RoadScreen::Map)
        return true;
    // Set before the room is shown, so that the board always opens on the same first picture.
    GetUserInfo()->GetModeProgress().stage = 0;
    GetUserInfo()->GetModeProgress().picture = 0;
    GetBoard()->mFreeMode = false;
    ShowRoom();
    // Waits for the playing state as well as the window, so that the board is in play before it is
    // returned or force-completed.
    if (!RoadFramesUntil([] {
            return TopScreen<TRoomWindow>() && !GetWindowManager()->GetTopActivePopup() &&
                   GetBoard()->mState == TBoardMahjong::kStatePlaying;
        }))
        return Fail(error, "no board");
    if (screen == RoadScreen::Board)
        return true;
    // The rest of the picture as done at once: the board then goes on as
    // after its last region, to the level-complete window.
    GetBoard()->ForceComplete();
    return RoadFramesUntil([] { return StayingPopup<TLevelCompleteWindow>() != nullptr; }) ||
           Fail(error, "no level-complete window");
}
