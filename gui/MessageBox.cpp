/*
 * Fills a fly window with a caption and a message and turns a button click into the window's
 * result. The base constructor builds the window first, so its children can be looked up by name
 * afterwards.
 */
#include "gui/MessageBox.h"

#include "gui/TextWidgets.h"

const char* const TMessageBoxOkWindow::kFileName = "ui/mbok.xml";
const char* const TMessageBoxOkWindow::kLongFileName = "ui/mblong.xml";
const char* const TMessageBoxOkCancelWindow::kFileName = "ui/mbokcancel.xml";

namespace {
TSimpleTextImage* TextChild(TMyWindow* window, const char* childName)
{
    TMyWindow* child = window->FindChild(childName);
    // The type id guards the static_cast; a missing child or one of another type gives null, and
    // its text is then left unset.
    return child && child->GetTypeId() == 4 ? static_cast<TSimpleTextImage*>(child) : nullptr;
}
} // namespace

TMessageBoxWindow::TMessageBoxWindow(const std::string& fileName, TFlyWindowListener* owner,
                                     const std::string& captionKey, const std::string& messageKey, int windowId)
    : TFlyWindow(owner, true, fileName)
{
    id = windowId;
    captionText = TextChild(this, "caption");
    messageText = TextChild(this, "mess");
    if (captionText)
        captionText->SetTextKey(captionKey);
    if (messageText)
        messageText->SetTextKey(messageKey);
}

void TMessageBoxWindow::OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button)
{
    (void)parentId, (void)parentWindow, (void)button;
    // One answer only: clicks before the box has arrived or while it leaves
    // change nothing.
    if (!IsStaying())
        return;
    // Stored before FlyOut, so the listener can already read it in OnFlyOutStart. OnFlyButtonHook
    // and OnFlyWindowButton are not called for these boxes.
    result = buttonId;
    FlyOut();
}
