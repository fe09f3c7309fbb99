#pragma once
// How the screens open each other. Each function is defined in the file of
// the screen it opens, so a screen never needs another screen's class.
#include <string>

class TFlyWindow;
class TFlyWindowListener;
class TMyWindowListener;
class THelpWindow;
class TOptionsWindow;
class TSelectDifficultyModeWindow;

// Screens: each replaces the current screen, with the fade.
void ShowMainMenu();
void ShowMoreGames();
// The play screen with the board.
void ShowRoom();
// The one stage map, created on first use and kept; it keeps the mode it was
// last given (free colouring or the usual game).
void SetStageMapMode(bool freeMode);
void ShowStageMap();

// Pop-ups; the listener or owner (may be null) hears them close.
THelpWindow* OpenHelpWindow(TFlyWindowListener* listener);
TOptionsWindow* OpenOptionsWindow(TFlyWindowListener* listener);
TSelectDifficultyModeWindow* OpenDifficultyWindow(TFlyWindowListener* listener);
// The player selection. A closed selection window tells the player chosen
// when the choice changed: false for any other window or no change.
void OpenUserSelectWindow(TFlyWindowListener* owner);
bool ChosenUserIndex(TFlyWindow* window, int& index);
// The player-name entry (window id kUserNameWindowId). A closed name window
// tells the name entered: false for any other window.
constexpr int kUserNameWindowId = 101;
void OpenUserNameWindow(TMyWindowListener* owner);
bool EnteredUserName(TFlyWindow* window, std::string& name);
