#pragma once
// Asks for a new player's name: an edit box that takes digits and Latin and
// Cyrillic letters, up to ten of them, with a default name offered.
#include "game/screens/Navigation.h"
#include "gui/FlyWindow.h"

#include <string>

class TMyEditWindow;

class TUserNameWindow : public TFlyWindow, public TMyWindowListener
{
public:
    static constexpr int kWindowId = kUserNameWindowId;
    static constexpr int kMaxNameLength = 10;

    // The second argument is not used.
    TUserNameWindow(TMyWindowListener* owner, int unused);

    bool FilterEditChar(int editId, int character) override;
    void OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button) override;
    std::string GetEnteredName() const;

    TMyEditWindow* edit = nullptr;
};
