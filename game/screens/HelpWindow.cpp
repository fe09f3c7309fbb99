/*
 * Shows the help pages in a popup window and connects its buttons to them. Clicks change the page
 * in mPages, and UpdateButtons then hides the arrow that has nowhere to go. Update and DrawSelf
 * pass time, position and fade on to the page set.
 */
#include "game/screens/HelpWindow.h"

#include "gui/Button.h"
#include "gui/WindowManager.h"

const char* const THelpWindow::kFileName = "ui/help.xml";
const char* const THelpWindow::kPagesFile = "help.xml";

namespace {
void ShowButton(TMyButton* button, bool show)
{
    if (!button)
        return;
    button->visible = show;
    if (!show)
        button->hover = false;
}
} // namespace

THelpWindow::THelpWindow(TFlyWindowListener* listener) : TFlyWindow(listener, true, kFileName)
{
    id = kWindowId;
    mPrevious = FindButton(*this, "help_prev");
    mClose = FindButton(*this, "help_close");
    mNext = FindButton(*this, "help_next");
    // The pages must be loaded before UpdateButtons, which reads their count. With no pages, 0 <
    // -1 and 0 > 0 are both false, so both arrows are hidden.
    mPages.Load(kPagesFile);
    UpdateButtons();
}

THelpWindow::~THelpWindow()
{
    mPages.Free();
}

void THelpWindow::UpdateButtons()
{
    ShowButton(mNext, mPages.current < mPages.PageCount() - 1);
    ShowButton(mPrevious, mPages.current > 0);
}

bool THelpWindow::Update(float dt)
{
    mPages.Update(dt);
    return TFlyWindow::Update(dt);
}

void THelpWindow::DrawSelf()
{
    TFlyWindow::DrawSelf();
    // The origin is refreshed on each draw so that the page moves with the window.
    mPages.originX = x;
    mPages.originY = y;
    // The page fades with the window.
    mPages.Draw(mPages.current, fade.current);
}

void THelpWindow::OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button)
{
    (void)parentId, (void)parentWindow, (void)button;
    // Clicks are ignored unless the window is at rest, so a page cannot change while it is flying
    // in or out.
    if (!IsStaying())
        return;
    switch (buttonId) {
    case kPrevious:
        mPages.Previous();
        UpdateButtons();
        break;
    case kClose:
        FlyOut();
        break;
    case kNext:
        mPages.Next();
        UpdateButtons();
        break;
    default:
        break;
    }
}

THelpWindow* OpenHelpWindow(TFlyWindowListener* listener)
{
    auto* window = new THelpWindow(listener);
    GetWindowManager()->AddPopup(window, 0.0f);
    return window;
}
