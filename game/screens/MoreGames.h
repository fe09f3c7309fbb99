#pragma once
// A full screen with two buttons that open the web pages named in its UI file
// and a button back to the main menu. One page is opened at a time in the
// whole game (the platform's link opener, engine/process/LinkOpener.h): while
// an opener runs, a sign (the UI file's "opening" label) says so, on this
// visit of the screen and on any later one, and the buttons start nothing
// more; one box says when it failed, if this screen shows as it ends.
#include "engine/process/LinkOpening.h"
#include "gui/ClassicWindow.h"

#include <memory>
#include <string>

class TLinkOpener;

class TMoreGamesWindow : public TClassicWindow
{
public:
    TMoreGamesWindow();
    ~TMoreGamesWindow() override;

    void OnButtonClick(int parentId, TMyWindow* parent, int buttonId, TMyButton* button) override;

    // Opens the link when it is a web address (http or https); anything else
    // is logged and left alone, and fails at once.
    static std::shared_ptr<TLinkOpening> OpenLink(const std::string& link);

    // What opens a link: the system's default handler (tests put a recorder
    // here).
    using LinkOpener = std::shared_ptr<TLinkOpening> (*)(const std::string& link);
    static LinkOpener linkOpener;

    // Opens the link unless a page is being opened already (from this visit
    // or an earlier one); the player is told when it could not be opened, at
    // once or whenever the opener ends with a failure while this screen
    // shows.
    void OpenOrSay(const std::string& link);
    // Openers started from this screen, on any visit, that have not ended
    // yet (at most one).
    size_t WaitingOpeners() const;
    // The label that says a page is being opened.
    static constexpr const char* kOpeningSign = "opening";

    std::string firstLink;
    std::string secondLink;

private:
    static TLinkOpener& Pages();
    // This screen is the one shown, or the one being faded in.
    bool Showing() const;
    void SayNoBrowser();
    // The opener ended: the sign goes, and the box comes when it failed
    // and the screen is shown (the press was on it, or it shows as the
    // opener ends).
    void Ended(TLinkOpening::Outcome outcome, bool shown);
};
