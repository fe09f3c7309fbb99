#pragma once
// Lists up to six players: pick one, create a new one (through the name
// window) or delete the picked one. The listener reads the pick after the
// window has closed.
#include "game/Settings.h"
#include "gui/FlyWindow.h"

#include <memory>

class TMyButton;
class TSimpleTextSelected;
class TUIInfoHolder;

class TSelectUserWindow : public TFlyWindow, public TFlyWindowListener, public TMyWindowListener
{
public:
    static constexpr int kWindowId = 305;
    static constexpr int kMaxUsers = TMySettings::kMaxPlayers;
    static constexpr int kDeleteConfirmId = 1;

    explicit TSelectUserWindow(TFlyWindowListener* owner);

    std::unique_ptr<TUIInfoHolder> CreateHolder() override;
    TMyWindow* CreateChild(TUIBaseBox& record) override;
    void OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button) override;
    void OnWindowMouseUp(TMyWindow* window, const WindowMouseEvent& event) override;
    void OnFlyWindowClosed(TFlyWindow* window, int windowId, int value) override;
    void RefreshList();

    TMyButton* deleteButton = nullptr;
    TMyButton* okButton = nullptr;
    TMyButton* createButton = nullptr;
    TSimpleTextSelected* labels[kMaxUsers] = {};
    int selectedIndex = -1;
    bool changed = false;

private:
    void UpdateDeleteButton();
    static void Mark(TSimpleTextSelected* label, bool selected);
};
