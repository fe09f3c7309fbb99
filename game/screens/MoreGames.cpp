#include "game/screens/MoreGames.h"

#include "engine/Log.h"
#include "engine/Platform.h"
#include "game/screens/Navigation.h"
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
}

bool TMoreGamesWindow::OpenLink(const std::string& link)
{
    if (!IsWebLink(link)) {
        TLog::Instance()->Printf("moregames: link \"%s\" is not a web address, not opened", link.c_str());
        return false;
    }
    TPlatform::Instance();
    if (linkOpener)
        linkOpener(link);
    return true;
}

void TMoreGamesWindow::OnButtonClick(int parentId, TMyWindow* parent, int buttonId, TMyButton* button)
{
    (void)parentId, (void)parent, (void)button;
    switch (buttonId) {
    case 1:
        ShowMainMenu();
        break;
    case 10:
        OpenLink(firstLink);
        break;
    case 11:
        OpenLink(secondLink);
        break;
    default:
        break;
    }
}

void ShowMoreGames()
{
    GetWindowManager()->ShowScreen(new TMoreGamesWindow(), true, 1);
}
