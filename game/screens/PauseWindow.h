#pragma once
// The screen-covering window shown while the game has lost the focus. It only
// waits: nothing in it reacts to the pointer, and a typed space (or Escape)
// closes it early.
#include "gui/ClassicWindow.h"

class TPauseWindow : public TClassicWindow
{
public:
    static constexpr int kWindowId = 304;
    static const char* const kFileName;

    TPauseWindow();
    void DrawSelf() override;
    // The backdrop and its fade: once it stands the paused game rests.
    bool AddDrawState(DrawState& state) const override;
    void OnTextInput(int character) override;
    // Escape has the same code as its character.
    bool OnKeyDown(const WindowKeyEvent& event) override;
};
