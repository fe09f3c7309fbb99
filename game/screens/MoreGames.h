#pragma once
// A full screen with two buttons that open the web pages named in its UI file
// and a button back to the main menu.
#include "engine/LinkOpening.h"
#include "gui/ClassicWindow.h"

#include <memory>
#include <string>
#include <vector>

class TMoreGamesWindow : public TClassicWindow
{
public:
    TMoreGamesWindow();

    void OnButtonClick(int parentId, TMyWindow* parent, int buttonId, TMyButton* button) override;
    // Looks how the pages being opened fare.
    bool Update(float dt) override;

    // Opens the link when it is a web address (http or https); anything else
    // is logged and left alone, and fails at once.
    static std::shared_ptr<TLinkOpening> OpenLink(const std::string& link);

    // What opens a link: the system's default handler (tests put a recorder
    // here).
    using LinkOpener = std::shared_ptr<TLinkOpening> (*)(const std::string& link);
    static LinkOpener linkOpener;

    // Opens the link; the player is told when it could not be opened, at
    // once or when the opener says so.
    void OpenOrSay(const std::string& link);
    // Openers started from here that have not answered yet.
    size_t WaitingOpeners() const { return openings.size(); }

    std::string firstLink;
    std::string secondLink;

private:
    void SayNoBrowser();

    // The pages whose opener has not answered yet.
    std::vector<std::shared_ptr<TLinkOpening>> openings;
};
