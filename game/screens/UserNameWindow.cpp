#include "game/screens/UserNameWindow.h"

#include "game/screens/Navigation.h"
#include "gui/WindowManager.h"
#include "engine/Terms.h"
#include "gui/EditBox.h"

#include <SDL.h>

namespace {
// Whoever opens the name window hears of its closing when it listens to fly
// windows.
TFlyWindowListener* AsFlyListener(TMyWindowListener* owner)
{
    return dynamic_cast<TFlyWindowListener*>(owner);
}
} // namespace

TUserNameWindow::TUserNameWindow(TMyWindowListener* owner, int unused)
    : TFlyWindow(AsFlyListener(owner), true, "ui/username.xml")
{
    (void)unused;
    id = kWindowId;
    edit = dynamic_cast<TMyEditWindow*>(FindChild("edit"));
    if (edit) {
        edit->maxLength = kMaxNameLength;
        edit->SetListener(this);
    }
    SDL_StartTextInput();
    if (edit)
        edit->SetWideText(TTerms::Instance()->GetWText("defaultname"), true);
}

bool TUserNameWindow::FilterEditChar(int editId, int character)
{
    (void)editId;
    return (character >= '0' && character <= '9') || (character >= 'A' && character <= 'Z') ||
           (character >= 'a' && character <= 'z') || (character >= 0x410 && character <= 0x44F);
}

void TUserNameWindow::OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button)
{
    if (buttonId == 1 && (!edit || edit->GetText().empty()))
        return;
    TFlyWindow::OnButtonClick(parentId, parentWindow, buttonId, button);
}

std::string TUserNameWindow::GetEnteredName() const
{
    return edit ? TTerms::Instance()->ToNarrow(edit->GetText()) : std::string();
}

void OpenUserNameWindow(TMyWindowListener* owner)
{
    GetWindowManager()->AddPopup(new TUserNameWindow(owner, 0), 0);
}

bool EnteredUserName(TFlyWindow* window, std::string& name)
{
    const auto* nameWindow = dynamic_cast<TUserNameWindow*>(window);
    if (!nameWindow)
        return false;
    name = nameWindow->GetEnteredName();
    return true;
}
