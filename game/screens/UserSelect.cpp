/*
 * Keeps the labels in step with the user list in the settings, while a click on a label moves only
 * selectedIndex. Creating and deleting go through popups that report back to OnFlyWindowClosed,
 * which changes the settings, sets changed and refills the labels. The opener then asks
 * ChosenUserIndex, which gives an index only when changed was set.
 */
#include "game/screens/UserSelect.h"

#include "engine/text/StringUtils.h"
#include "game/Settings.h"
#include "game/screens/Navigation.h"
#include "gui/Button.h"
#include "gui/MessageBox.h"
#include "gui/TextWidgets.h"
#include "gui/WindowManager.h"
#include "gui/ui/UIInfoHolder.h"
#include "gui/ui/UITextRecords.h"
#include "gui/ui/UIWindowRecords.h"

TSelectUserWindow::TSelectUserWindow(TFlyWindowListener* owner)
    : TFlyWindow(owner, false, std::string())
{
    id = kWindowId;
    changed = false;
    // Built here rather than by the base constructor, where virtual calls would not yet reach the
    // CreateHolder and CreateChild overrides below.
    TFlyWindow::Build("ui/selectuser.xml", true);
    const TUIFlyWindow* record = FlyRecord();
    // Without a positive mTime there is no flight: the window starts at rest, and the tweens jump
    // to their ends so that it is placed there.
    flyState = record && record->mTime > 0.0f ? kFlyStart : kStaying;
    if (record && flyState == kStaying) {
        tweenX.SetValue(tweenX.to);
        tweenY.SetValue(tweenY.to);
        PlaceOnTweens();
    }

    deleteButton = dynamic_cast<TMyButton*>(FindChild("delete"));
    okButton = dynamic_cast<TMyButton*>(FindChild("ok"));
    createButton = dynamic_cast<TMyButton*>(FindChild("create"));
    SetButtonsListener(this);
    // labels[0] is the child "name1", and so on. A missing child leaves null, so each use of a
    // label tests it first.
    for (int i = 0; i < kMaxUsers; ++i)
        labels[i] = dynamic_cast<TSimpleTextSelected*>(FindChild(FormatString("name%i", i + 1)));

    TSettings* settings = GetSettings();
    if (settings->GetUserCount() == 0) {
        selectedIndex = -1;
    } else {
        selectedIndex = settings->GetCurrentUserIndex();
        // No current user: the first row is highlighted, but changed stays false, so closing right
        // away hands the opener no index.
        if (selectedIndex == -1)
            selectedIndex = 0;
    }
    RefreshList();
    UpdateDeleteButton();
}

std::unique_ptr<TUIInfoHolder> TSelectUserWindow::CreateHolder()
{
    return std::make_unique<TUIInfoHolderSelectUser>();
}

TMyWindow* TSelectUserWindow::CreateChild(TUIBaseBox& record)
{
    if (record.mCreate && record.mKind == kUITextSelected) {
        if (auto* r = dynamic_cast<TUITextSelected*>(&record))
            return CreateSimpleTextSelected(*r, this);
    }
    return TFlyWindow::CreateChild(record);
}

void TSelectUserWindow::Mark(TSimpleTextSelected* label, bool selected)
{
    label->selected = selected;
    label->color = selected ? label->selectedColor : label->leaveColor;
}

void TSelectUserWindow::RefreshList()
{
    // Blank every row first, so rows past the end do not keep old names: going from three users to
    // two empties labels[2].
    for (TSimpleTextSelected* label : labels) {
        if (!label)
            continue;
        label->SetWideText(std::u16string());
        Mark(label, false);
        label->SetListener(this);
    }
    TSettings* settings = GetSettings();
    const int count = settings->GetUserCount();
    for (int j = 0; j < count && j < kMaxUsers; ++j) {
        if (TSimpleTextSelected* label = labels[j]) {
            label->SetText(settings->GetUserName(j));
            Mark(label, j == selectedIndex);
        }
    }
}

void TSelectUserWindow::UpdateDeleteButton()
{
    if (deleteButton)
        deleteButton->disabled = GetSettings()->GetUserCount() == 0;
}

void TSelectUserWindow::OnWindowMouseUp(TMyWindow* window, const WindowMouseEvent& event)
{
    (void)event;
    const int count = GetSettings()->GetUserCount();
    int released = -1;
    for (int i = 0; i < kMaxUsers; ++i)
        if (labels[i] && labels[i] == window)
            released = i;
    // Rows past the last user are blank and cannot be picked: with two users, a release on the
    // third label ends here and the old mark stays.
    if (released < 0 || released >= count)
        return;
    for (int i = 0; i < count && i < kMaxUsers; ++i)
        if (labels[i])
            Mark(labels[i], i == released);
    if (released != selectedIndex) {
        selectedIndex = released;
        changed = true;
    }
}

void TSelectUserWindow::OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button)
{
    (void)parentId, (void)parentWindow, (void)button;
    // Clicks are ignored until the window has come to rest.
    if (!IsStaying())
        return;
    TMyWindowManager* manager = GetWindowManager();
    switch (buttonId) {
    case 1:
        if (GetSettings()->GetUserCount() >= kMaxUsers)
            manager->AddPopup(new TMessageBoxOkWindow(this, "SelectUserTitle", "NoMorePlayersAvalible", -1), 0);
        else
            OpenUserNameWindow(this);
        break;
    case 2:
        if (selectedIndex >= 0)
            manager->AddPopup(new TMessageBoxOkCancelWindow(this, "DeletePlayerTitle", "DeleteWarning", kDeleteConfirmId), 0);
        break;
    case 3:
    // Both ids close with the same result, so the opener learns of a pick through ChosenUserIndex
    // and not from the closing value.
    case 4:
        CloseWithResult(0);
        break;
    default:
        break;
    }
}

void TSelectUserWindow::OnFlyWindowClosed(TFlyWindow* window, int windowId, int value)
{
    TSettings* settings = GetSettings();
    // Each popup counts only when it closes with 1. The plain message boxes are opened with -1,
    // which matches neither branch.
    if (windowId == kDeleteConfirmId && value == 1) {
        settings->DeleteUser(selectedIndex);
        changed = true;
        // The deleted index no longer names the same player, so the pick falls back to the first
        // user, or to -1 when the list is empty.
        selectedIndex = settings->GetUserCount() > 0 ? 0 : -1;
        RefreshList();
        UpdateDeleteButton();
    } else if (windowId == kUserNameWindowId && value == 1) {
        std::string name;
        if (!EnteredUserName(window, name))
            return;
        // A name already in the list adds nobody and leaves selectedIndex and changed as they
        // were.
        if (settings->UserNameExists(name)) {
            GetWindowManager()->AddPopup(new TMessageBoxOkWindow(this, "", "EnterCorrectName", -1), 0);
            return;
        }
        settings->AddUser(name);
        selectedIndex = settings->GetCurrentUserIndex();
        changed = true;
        RefreshList();
        UpdateDeleteButton();
    }
}

void OpenUserSelectWindow(TFlyWindowListener* owner)
{
    GetWindowManager()->AddPopup(new TSelectUserWindow(owner), 0);
}

// Writes index only when it returns true. An emptied list fails here even with changed set,
// because selectedIndex is then -1.
bool ChosenUserIndex(TFlyWindow* window, int& index)
{
    const auto* select = dynamic_cast<TSelectUserWindow*>(window);
    if (!select || !select->changed || select->selectedIndex < 0)
        return false;
    index = select->selectedIndex;
    return true;
}
