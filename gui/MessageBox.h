#pragma once
// Ready-made dialogs asking the player something: a caption and a message
// from the text table and one ("ui/mbok.xml") or two ("ui/mbokcancel.xml")
// buttons. The owner learns which button was clicked from OnFlyWindowClosed:
// the id it gave and, as the result, the button's id.
#include "gui/FlyWindow.h"
#include "gui/TextWidgets.h"

#include <string>

class TMessageBoxWindow : public TFlyWindow
{
public:
    TMessageBoxWindow(const std::string& fileName, TFlyWindowListener* owner, const std::string& captionKey,
                      const std::string& messageKey, int windowId);

    // Keeps the button's id as the result and flies out; the owner is told
    // only when the window has closed.
    void OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button) override;

    TSimpleTextImage* CaptionWidget() const { return captionText; }
    TSimpleTextImage* MessageWidget() const { return messageText; }

protected:
    TSimpleTextImage* captionText = nullptr;
    TSimpleTextImage* messageText = nullptr;
};

class TMessageBoxOkWindow : public TMessageBoxWindow
{
public:
    static const char* const kFileName;
    // The same box with room for a longer message.
    static const char* const kLongFileName;
    TMessageBoxOkWindow(TFlyWindowListener* owner, const std::string& captionKey, const std::string& messageKey,
                        int windowId)
        : TMessageBoxWindow(kFileName, owner, captionKey, messageKey, windowId)
    {
    }
    TMessageBoxOkWindow(const std::string& fileName, TFlyWindowListener* owner, const std::string& captionKey,
                        const std::string& messageKey, int windowId)
        : TMessageBoxWindow(fileName, owner, captionKey, messageKey, windowId)
    {
    }
};

class TMessageBoxOkCancelWindow : public TMessageBoxWindow
{
public:
    static const char* const kFileName;
    TMessageBoxOkCancelWindow(TFlyWindowListener* owner, const std::string& captionKey,
                              const std::string& messageKey, int windowId)
        : TMessageBoxWindow(kFileName, owner, captionKey, messageKey, windowId)
    {
    }
};
