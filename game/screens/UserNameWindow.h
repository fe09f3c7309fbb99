#pragma once
// Asks for a new player's name: an edit box that takes digits, spaces,
// hyphens and the letters and marks the font draws, up to ten of them, with a
// default name offered. Return confirms like OK.
#include "game/screens/Navigation.h"
#include "gui/FlyWindow.h"

#include <string>

class TMyEditWindow;

class TUserNameWindow : public TFlyWindow, public TMyWindowListener
{
public:
    static constexpr int kWindowId = kUserNameWindowId;
    static constexpr int kMaxNameLength = 10;
    static constexpr int kOkId = 1;

    // The second argument is not used.
    TUserNameWindow(TMyWindowListener* owner, int unused);

    bool FilterEditChar(int editId, int character) override;
    void OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button) override;
    void OnEditEnter(int editId, const std::u16string& text) override;
    // The name as typed, without spaces around it.
    std::string GetEnteredName() const;

    TMyEditWindow* edit = nullptr;
};
