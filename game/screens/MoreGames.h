#pragma once
// A full screen with two buttons that open the web pages named in its UI file
// and a button back to the main menu. One page is opened at a time: while
// its opener runs, a sign (the UI file's "opening" label) says so and the
// buttons start nothing more; one box says when it failed.
#include "engine/session/LinkOpening.h"
#include "gui/ClassicWindow.h"

#include <memory>
#include <string>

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

    // Opens the link unless a page is being opened already; the player is
    // told when it could not be opened, at once or whenever the opener ends
    // with a failure.
    void OpenOrSay(const std::string& link);
    // Openers started from here that have not ended yet (at most one).
    size_t WaitingOpeners() const { return opening ? 1 : 0; }
    // The label that says a page is being opened.
    static constexpr const char* kOpeningSign = "opening";

    std::string firstLink;
    std::string secondLink;

private:
    void SayNoBrowser();
    // The opener ended: the sign goes, and the box comes when it failed.
    void Ended(TLinkOpening::Outcome outcome);

    // The page whose opener runs, if any.
    std::shared_ptr<TLinkOpening> opening;
};
