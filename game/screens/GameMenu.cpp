/*
 * Runs the in-game menu window and its tile style browser. The constructor reads the button box
 * and the preview position from the UI layout, collects and places the buttons, then starts the
 * browser at the style in use. OnButtonClick either closes the window with the button id as its
 * result, opens another window, or steps the browser. The menu is the listener of the windows it
 * opens, so OnFlyWindowClosed shows it again when they close, or ends it once quitting is
 * confirmed.
 */
#include "game/screens/GameMenu.h"

#include "game/Board.h"
#include "game/Stages.h"
#include "game/Tilesets.h"
#include "game/screens/Navigation.h"
#include "gui/Button.h"
#include "gui/WindowManager.h"
#include "gui/ui/UIInfoHolder.h"

#include <algorithm>
#include <string>

TGameMenuWindow::TGameMenuWindow(TFlyWindowListener* listener)
    : TFlyWindow(listener, true, "ui/gamemenu.xml")
{
    id = kWindowId;
    if (const TUIBaseBox* box = holder ? holder->FindObject("gamemenu_box") : nullptr) {
        boxX = box->mX;
        boxY = box->mY;
        boxW = box->mW;
        boxH = box->mH;
    }
    // Free colouring is not judged: the difficulty means nothing there.
    const bool freeColouring = GetBoard()->mPicture.Model().freeMode;
    for (const char* childName : {"gamemenu_options", "gamemenu_help", "gamemenu_quit", "gamemenu_continue",
                                  "gamemenu_replay", "gamemenu_changedifficulty", "gamemenu_selectlevel"}) {
        auto* button = dynamic_cast<TMyButton*>(FindChild(childName));
        if (!button)
            continue;
        // The hidden button stays out of menuButtons, so LayoutButtons spreads the others without
        // leaving a gap for it.
        if (freeColouring && std::string(childName) == "gamemenu_changedifficulty") {
            button->visible = false;
            button->hover = false;
            continue;
        }
        menuButtons.push_back(button);
    }
    SetButtonsListener(this);
    LayoutButtons();

    // ShowsPreview and the search for the current style both read rule, so it is looked up before
    // them. It may be null, and then there is nothing to browse.
    rule = FindTilesetRule(GetBoard()->mGameType);
    if (const TUIBaseBox* record = holder ? holder->FindObject("preview") : nullptr) {
        previewX = record->mX;
        previewY = record->mY;
    }
    nextButton = dynamic_cast<TMyButton*>(FindChild("next"));
    prevButton = dynamic_cast<TMyButton*>(FindChild("prev"));
    const bool browsable = ShowsPreview();
    for (TMyButton* button : {nextButton, prevButton}) {
        if (!button)
            continue;
        button->visible = browsable;
        if (!browsable)
            button->hover = false;
    }
    // The browser starts at the style in use.
    browseIndex = 0;
    if (rule) {
        if (const TilesetRecord* current = GetCurrentTileset()) {
            // A current style that is not in the rule's list leaves the index at 0.
            const auto at = std::find(rule->tilesets.begin(), rule->tilesets.end(), current->name);
            if (at != rule->tilesets.end())
                browseIndex = static_cast<int>(at - rule->tilesets.begin());
        }
    }
    UpdateBrowseButtons();
}

void TGameMenuWindow::UpdateBrowseButtons()
{
    // With three styles, index 0 disables only the previous button and index 2 only the next one.
    // With no styles count - 1 is -1, so index 0 disables both.
    const int count = rule ? static_cast<int>(rule->tilesets.size()) : 0;
    if (nextButton)
        nextButton->disabled = browseIndex >= count - 1;
    if (prevButton)
        prevButton->disabled = browseIndex <= 0;
}

bool TGameMenuWindow::ShowsPreview() const
{
    return rule && rule->canChange && rule->tilesets.size() > 1;
}

void TGameMenuWindow::LayoutButtons()
{
    const int n = static_cast<int>(menuButtons.size());
    if (n == 0)
        return;
    int totalH = 0, totalW = 0;
    for (TMyButton* button : menuButtons) {
        totalH += button->h;
        totalW += button->w;
    }
    // The free height is split into n + 1 equal gaps. With boxH 300 and three buttons of height 60
    // the gap is 120 / 4 = 30, so the buttons start 30, 120 and 210 below boxY. Buttons that are
    // too tall together get a gap of 0 and stack edge to edge.
    const int gapY = boxH > totalH ? (boxH - totalH) / (n + 1) : 0;
    int nextY = boxY + gapY;
    for (int i = 0; i < n; ++i) {
        TMyButton* button = menuButtons[static_cast<size_t>(i)];
        if (i > 0) {
            const TMyButton* previous = menuButtons[static_cast<size_t>(i - 1)];
            // A button that would start at or past the box height plus one gap takes the previous
            // button's y instead.
            const int candidate = previous->y + previous->h + gapY;
            nextY = candidate < boxY + gapY + boxH ? candidate : previous->y;
        }
        button->y = nextY;
    }
    // When the widths fit side by side, x advances from button to button as well as y.
    if (boxW > totalW) {
        const int gapX = (boxW - totalW) / (n + 1);
        int nextX = boxX + gapX;
        for (TMyButton* button : menuButtons) {
            button->x = nextX;
            nextX += button->w + gapX;
        }
    } else {
        // The first button's width decides the centring, so all the buttons share one left edge.
        const int centred = boxX + (boxW - menuButtons.front()->w) / 2;
        for (TMyButton* button : menuButtons)
            button->x = centred;
    }
    for (TMyButton* button : menuButtons) {
        button->homeX = button->x;
        button->homeY = button->y;
    }
}

void TGameMenuWindow::DrawSelf()
{
    TFlyWindow::DrawSelf();
    if (!ShowsPreview())
        return;
    const size_t index = static_cast<size_t>(browseIndex);
    if (index >= rule->tilesets.size())
        return;
    // The preview position is relative to the window, so it is worked out again on each draw and
    // follows the window as it moves.
    if (TilesetRecord* tileset = FindTileset(rule->tilesets[index])) {
        tileset->preview.SetPosition(static_cast<float>(x + previewX), static_cast<float>(y + previewY), false);
        tileset->preview.Draw(alpha);
    }
}

// Hides the menu without closing it, so that OnFlyWindowClosed can bring it back.
void TGameMenuWindow::HideSelf()
{
    visible = false;
    hover = false;
}

void TGameMenuWindow::OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button)
{
    (void)parentId, (void)parentWindow, (void)button;
    if (!IsStaying())
        return;
    // Stored before the switch because the quit confirmation is answered later: OnFlyWindowClosed
    // then closes the menu with this value, which is 3 for the quit button.
    result = buttonId;
    TMyWindowManager* manager = GetWindowManager();
    switch (buttonId) {
    case 1:
        HideSelf();
        OpenOptionsWindow(this);
        break;
    case 2:
        HideSelf();
        OpenHelpWindow(this);
        break;
    case 3: {
        HideSelf();
        auto* confirm = new TFlyWindow(this, true, "ui/quitgame.xml");
        confirm->id = kQuitConfirmId;
        manager->AddPopup(confirm, 0);
        break;
    }
    case 4:
    case 5:
    case 9:
        CloseWithResult(buttonId);
        break;
    case 6:
        Browse(-1);
        break;
    case 7:
        Browse(1);
        break;
    // Unlike cases 1 to 3, this one leaves the menu visible.
    case 8:
        OpenDifficultyWindow(this);
        break;
    default:
        break;
    }
}

bool TGameMenuWindow::OnKeyUp(const WindowKeyEvent& event)
{
    // The visible test keeps Escape from closing the menu while it is hidden for the options, help
    // or quit window.
    if (event.key == kKeyEscape && visible && IsStaying()) {
        result = kContinueResult;
        CloseWithResult(kContinueResult);
    }
    return true;
}

void TGameMenuWindow::OnFlyWindowClosed(TFlyWindow* window, int windowId, int value)
{
    (void)window;
    if (windowId == kQuitConfirmId && value == 1) {
        CloseWithResult(result);
        return;
    }
    visible = true;
}

void TGameMenuWindow::Browse(int step)
{
    const int count = rule ? static_cast<int>(rule->tilesets.size()) : 0;
    browseIndex += step;
    // The upper bound is applied first: with no styles it gives -1, which the lower bound then
    // raises to 0.
    if (browseIndex >= count - 1)
        browseIndex = count - 1;
    if (browseIndex < 0)
        browseIndex = 0;
    UpdateBrowseButtons();
    // The style shown is the style in use: the palette takes it at once and
    // the next levels keep it.
    if (!ShowsPreview())
        return;
    const std::string& name = rule->tilesets[static_cast<size_t>(browseIndex)];
    SelectTilesetByName(name);
    GetBoard()->mChosenTileset = name;
}
