#pragma once
// How the board reaches the screens and dialogs it opens: the game menu, the
// level-complete window, the main menu, the stage map and the tutorial
// bubbles. The program installs the makers once at start-up; a missing maker
// leaves the step out (the board logs it).
#include <functional>
#include <string>

class TFlyWindow;
class TFlyWindowListener;
class TMyTutorialWindowListener;
class TMyWindow;
struct LevelResult;
struct StarStats;
struct TLevelInfoMosaic;

struct BoardScreenMakers
{
    // The game menu (window id 10) from "ui/gamemenu.xml".
    std::function<TFlyWindow*(TFlyWindowListener* listener)> gameMenu;
    // The level-complete window (id 314); nextEnabled is false after the last
    // picture of the last stage.
    std::function<TFlyWindow*(const LevelResult& result, const TLevelInfoMosaic* level, const StarStats& stats,
                              TFlyWindowListener* listener, bool nextEnabled)>
        levelComplete;
    std::function<TMyWindow*()> mainMenu;
    // The stage map, told whether it shows free colouring.
    std::function<TMyWindow*(bool freeMode)> stageMap;
    // Shows a tutorial bubble by record name with its sound at the default
    // target window.
    std::function<void(const std::string& record, const std::string& sound)> showTutorial;
    std::function<void()> hideTutorial;
    // Makes the listener the tutorial window's listener.
    std::function<void(TMyTutorialWindowListener* listener)> setTutorialListener;
    // The tutorial window forgets its current target.
    std::function<void()> forgetTutorialTarget;
};

BoardScreenMakers& GetBoardScreenMakers();
