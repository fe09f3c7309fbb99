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
    // is logged and left alone.
    static bool OpenLink(const std::string& link);

    // What opens a link: the system's default handler (tests put a recorder
    // here).
    using LinkOpener = void (*)(const std::string& link);
    static LinkOpener linkOpener;

    std::string firstLink;
    std::string secondLink;
};
