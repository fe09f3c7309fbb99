/*
 * Opens web links named in the screen's UI records and keeps the waiting sign in step with the
 * platform's link opener. A press goes through OpenOrSay to OpenLink, which vets the address, and
 * the opening it returns is handed to the shared opener. Its end comes back at once or later
 * through the listener set in the constructor; both ways meet in Ended. The opener outlives a
 * visit, so a new screen takes up its state and must unregister when destroyed.
 */
#include "game/screens/MoreGames.h"

#include "engine/files/Log.h"
#include "engine/files/Platform.h"
#include "game/screens/Navigation.h"
#include "gui/MessageBox.h"
#include "gui/WindowManager.h"
#include "gui/ui/UIInfoHolder.h"

#include <algorithm>
#include <cctype>

namespace {
bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() > prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // std::tolower is undefined for negative values other than EOF, which a plain char
               // can hold for non-ASCII bytes, hence the casts.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

bool IsWebLink(const std::string& link)
{
    if (!StartsWithNoCase(link, "http://") && !StartsWithNoCase(link, "https://"))
        return false;
    // No spaces or control characters: the text goes to the system's opener.
    return std::none_of(link.begin(), link.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}
} // namespace

TMoreGamesWindow::LinkOpener TMoreGamesWindow::linkOpener = &ShellOpen;

TMoreGamesWindow::TMoreGamesWindow()
    : TClassicWindow("ui/moregames.xml", true)
{
    // Without the record the link stays empty; IsWebLink then refuses it and a press ends in the
    // failure box.
    if (const TUIBaseBox* record = holder ? holder->FindObject("wgp") : nullptr)
        firstLink = record->mParam;
    if (const TUIBaseBox* record = holder ? holder->FindObject("wgc") : nullptr)
        secondLink = record->mParam;
    // A page asked for on an earlier visit may still be on its way.
    ShowChild(kOpeningSign, Pages().Busy());
    // Showing() is asked when the opener ends, not now, so a failure that arrives after the player
    // has moved on raises no box. The callback holds this, which the destructor must withdraw.
    Pages().Listen(this, [this](TLinkOpening::Outcome outcome) { Ended(outcome, Showing()); });
}

TMoreGamesWindow::~TMoreGamesWindow()
{
    if (TPlatform::Exists())
        Pages().StopListening(this);
}

TLinkOpener& TMoreGamesWindow::Pages()
{
    return TPlatform::Instance()->LinkOpener();
}

size_t TMoreGamesWindow::WaitingOpeners() const
{
    return Pages().Busy() ? 1 : 0;
}

bool TMoreGamesWindow::Showing() const
{
    const TMyWindowManager* manager = GetWindowManager();
    // During a fade the incoming screen decides: this one counts while it is coming in, but no
    // longer once another screen is on its way, even if it is still on top.
    return manager->IncomingScreen() == this ||
           (manager->GetTopScreen() == this && manager->IncomingScreen() == nullptr);
}

std::shared_ptr<TLinkOpening> TMoreGamesWindow::OpenLink(const std::string& link)
{
    std::shared_ptr<TLinkOpening> opening;
    if (!IsWebLink(link))
        TLog::Instance()->Printf("moregames: link \"%s\" is not a web address, not opened", link.c_str());
    else if (linkOpener)
        opening = linkOpener(link);
    // A refused link, an unset opener and an opener that returned null all become an already
    // failed opening, so callers need no null check.
    return opening ? opening : std::make_shared<TLinkOpening>(TLinkOpening::Outcome::Failed);
}

void TMoreGamesWindow::OpenOrSay(const std::string& link)
{
    // A press while a page is being opened starts no second opener: the
    // sign already says that one is on its way.
    if (Pages().Busy())
        return;
    // Waiting means the listener will report the end later; any other outcome is final and is
    // dealt with here.
    const TLinkOpening::Outcome outcome = Pages().Adopt(OpenLink(link));
    if (outcome == TLinkOpening::Outcome::Waiting)
        ShowChild(kOpeningSign, true);
    else
        Ended(outcome, true);
}

void TMoreGamesWindow::Ended(TLinkOpening::Outcome outcome, bool shown)
{
    ShowChild(kOpeningSign, false);
    if (outcome == TLinkOpening::Outcome::Failed && shown)
        SayNoBrowser();
}

void TMoreGamesWindow::SayNoBrowser()
{
    GetWindowManager()->AddPopup(new TMessageBoxOkWindow(nullptr, "MoreGamesTitle", "MoreGamesNoBrowser", -1), 0);
}

void TMoreGamesWindow::OnButtonClick(int parentId, TMyWindow* parent, int buttonId, TMyButton* button)
{
    (void)parentId, (void)parent, (void)button;
    switch (buttonId) {
    case 1:
        ShowMainMenu();
        break;
    case 10:
        OpenOrSay(firstLink);
        break;
    case 11:
        OpenOrSay(secondLink);
        break;
    default:
        break;
    }
}

void ShowMoreGames()
{
    GetWindowManager()->ShowScreen(new TMoreGamesWindow(), true, 1);
}
