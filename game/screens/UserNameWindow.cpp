#include "game/screens/UserNameWindow.h"

#include "game/screens/Navigation.h"
#include "gui/WindowManager.h"
#include "engine/text/Terms.h"
#include "gui/Button.h"
#include "gui/EditBox.h"
#include "gui/fonts/ImageFont.h"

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
        // A letter past the longest name is refused with a shake and this.
        edit->refusedSound = "wrongcolor";
        edit->SetListener(this);
    }
    SDL_StartTextInput();
    if (edit)
        edit->SetWideText(TTerms::Instance()->GetWText("defaultname"), true);
}

bool TUserNameWindow::FilterEditChar(int editId, int character)
{
    (void)editId;
    if ((character >= '0' && character <= '9') || (character >= 'A' && character <= 'Z') ||
        (character >= 'a' && character <= 'z') || character == ' ' || character == '-')
        return true;
    // Beyond ASCII: the letters and marks of every script the name's font
    // draws (é, Ё, ...); other ASCII signs stay out of names.
    if (character < 0xC0 || character > 0xFFFF || character == 0xD7 || character == 0xF7)
        return false;
    ImageFont* font = edit ? edit->TextWidget().GetFont() : nullptr;
    return font && font->CharWidthW(static_cast<char16_t>(character)) > 0;
}

void TUserNameWindow::OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button)
{
    if (buttonId == kOkId && GetEnteredName().empty())
        return;
    TFlyWindow::OnButtonClick(parentId, parentWindow, buttonId, button);
}

void TUserNameWindow::OnEditEnter(int editId, const std::u16string& text)
{
    (void)editId, (void)text;
    // Return confirms the name, as OK does.
    if (!IsStaying() || GetEnteredName().empty())
        return;
    TFlyWindow::OnButtonClick(id, this, kOkId, dynamic_cast<TMyButton*>(FindChild("ok")));
}

std::string TUserNameWindow::GetEnteredName() const
{
    if (!edit)
        return std::string();
    // Spaces around a name are not part of it.
    std::u16string name = edit->GetText();
    const size_t first = name.find_first_not_of(u' ');
    if (first == std::u16string::npos)
        return std::string();
    name = name.substr(first, name.find_last_not_of(u' ') - first + 1);
    return TTerms::Instance()->ToNarrow(name);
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
