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
    if (const TUIBaseBox* record = holder ? holder->FindObject("wgp") : nullptr)
        firstLink = record->mParam;
    if (const TUIBaseBox* record = holder ? holder->FindObject("wgc") : nullptr)
        secondLink = record->mParam;
    ShowChild(kOpeningSign, false);
}

std::shared_ptr<TLinkOpening> TMoreGamesWindow::OpenLink(const std::string& link)
{
    std::shared_ptr<TLinkOpening> opening;
    if (!IsWebLink(link))
        TLog::Instance()->Printf("moregames: link \"%s\" is not a web address, not opened", link.c_str());
    else if (linkOpener)
        opening = linkOpener(link);
    return opening ? opening : std::make_shared<TLinkOpening>(TLinkOpening::Outcome::Failed);
}

void TMoreGamesWindow::OpenOrSay(const std::string& link)
{
    // A press while a page is being opened starts no second opener: the
    // sign already says that one is on its way.
    if (opening)
        return;
    std::shared_ptr<TLinkOpening> started = OpenLink(link);
    const TLinkOpening::Outcome outcome = started->Check();
    if (outcome == TLinkOpening::Outcome::Waiting) {
        opening = std::move(started);
        ShowChild(kOpeningSign, true);
    } else {
        Ended(outcome);
    }
}

bool TMoreGamesWindow::Update(float dt)
{
    const bool result = TClassicWindow::Update(dt);
    if (opening) {
        const TLinkOpening::Outcome outcome = opening->Check();
        if (outcome != TLinkOpening::Outcome::Waiting) {
            opening.reset();
            Ended(outcome);
        }
    }
    return result;
}

void TMoreGamesWindow::Ended(TLinkOpening::Outcome outcome)
{
    ShowChild(kOpeningSign, false);
    if (outcome == TLinkOpening::Outcome::Failed)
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
