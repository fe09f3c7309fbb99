#pragma once
// The in-game menu: a column of buttons (options, help, quit, continue,
// replay, change difficulty, select level) and a browsable preview of the
// tile styles of the current game type. It closes with the chosen action.
#include "gui/FlyWindow.h"

#include <vector>

class TMyButton;
struct TilesetRule;

class TGameMenuWindow : public TFlyWindow, public TFlyWindowListener
{
public:
    static constexpr int kWindowId = 10;
    static constexpr int kQuitConfirmId = 44;
    static constexpr int kContinueResult = 4;

    explicit TGameMenuWindow(TFlyWindowListener* listener);

    void DrawSelf() override;
    void OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button) override;
    void OnFlyWindowClosed(TFlyWindow* window, int windowId, int value) override;
    // Escape continues the game, as "gamemenu_continue" does.
    bool OnKeyUp(const WindowKeyEvent& event) override;
    // Steps through the game type's tile styles; the style shown becomes the
    // style in use.
    void Browse(int step);
    // Lays the menu buttons out in the box: evenly spread down, centred
    // across when they don't fit side by side.
    void LayoutButtons();
    bool ShowsPreview() const;

    std::vector<TMyButton*> menuButtons;
    int boxX = 0, boxY = 0, boxW = 0, boxH = 0;
    const TilesetRule* rule = nullptr;
    int previewX = 0, previewY = 0;
    TMyButton* nextButton = nullptr;
    TMyButton* prevButton = nullptr;
    int browseIndex = 0;

private:
    void HideSelf();
    void UpdateBrowseButtons();
};
