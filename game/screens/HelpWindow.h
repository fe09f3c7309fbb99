#pragma once
// The help dialog: the pages of "help.xml" one at a time, with buttons to the
// previous and next page and a close button.
#include "game/screens/Navigation.h"
#include "game/screens/HelpPageSet.h"
#include "gui/FlyWindow.h"

class TMyButton;

class THelpWindow : public TFlyWindow
{
public:
    static constexpr int kWindowId = 333;
    static const char* const kFileName;
    static const char* const kPagesFile;
    // Button ids of "ui/help.xml".
    static constexpr int kPrevious = 1;
    static constexpr int kClose = 2;
    static constexpr int kNext = 3;

    explicit THelpWindow(TFlyWindowListener* listener);
    ~THelpWindow() override;

    bool Update(float dt) override;
    void DrawSelf() override;
    void OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button) override;

    HelpPageSet& Pages() { return mPages; }
    TMyButton* PreviousButton() const { return mPrevious; }
    TMyButton* NextButton() const { return mNext; }
    TMyButton* CloseButton() const { return mClose; }

private:
    void UpdateButtons();

    TMyButton* mPrevious = nullptr;
    TMyButton* mClose = nullptr;
    TMyButton* mNext = nullptr;
    HelpPageSet mPages;
};

