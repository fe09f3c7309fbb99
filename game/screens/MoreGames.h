#pragma once
// A full screen with two buttons that open the web pages named in its UI file
// and a button back to the main menu.
#include "gui/ClassicWindow.h"

#include <string>

class TMoreGamesWindow : public TClassicWindow
{
public:
    TMoreGamesWindow();

    void OnButtonClick(int parentId, TMyWindow* parent, int buttonId, TMyButton* button) override;

    // Opens the link when it is a web address (http or https); anything else
    // is logged and left alone. False when nothing was opened.
    static bool OpenLink(const std::string& link);

    // What opens a link: the system's default handler (tests put a recorder
    // here); false when it could not.
    using LinkOpener = bool (*)(const std::string& link);
    static LinkOpener linkOpener;

    // Opens the link, or tells the player that it could not be opened.
    void OpenOrSay(const std::string& link);

    std::string firstLink;
    std::string secondLink;
};
