#include "gui/SaveFaultText.h"

#include "engine/text/Terms.h"
#include "gui/MessageBox.h"

namespace {

const char* CauseKey(FolderFault kind)
{
    switch (kind) {
    case FolderFault::NoHome:
        return "savewhy_nohome";
    case FolderFault::HomeGone:
        return "savewhy_homegone";
    case FolderFault::Link:
        return "savewhy_link";
    case FolderFault::NotFolder:
        return "savewhy_notfolder";
    case FolderFault::OtherUser:
        return "savewhy_otheruser";
    case FolderFault::CantWrite:
        return "savewhy_cantwrite";
    case FolderFault::DiskFull:
        return "savewhy_diskfull";
    case FolderFault::None:
        break;
    }
    return "";
}

// A long folder name is shown by its end, where the game's own folders are,
// from a whole folder on when one starts there.
std::u16string ShownFolder(const std::string& folder)
{
    std::u16string shown = Utf8ToWide(folder);
    if (shown.size() <= kMaxShownFolderChars)
        return shown;
    size_t from = shown.size() - (kMaxShownFolderChars - 3);
    const size_t slash = shown.find(u'/', from);
    if (slash != std::u16string::npos && slash + 1 < shown.size())
        from = slash;
    else if (shown[from] >= 0xDC00 && shown[from] <= 0xDFFF) // never half a character
        ++from;
    return u"..." + shown.substr(from);
}

// Every "$$" of text becomes part; what part holds is not looked at again.
std::u16string Fill(std::u16string text, const std::u16string& part)
{
    for (size_t at = text.find(u"$$"); at != std::u16string::npos; at = text.find(u"$$", at + part.size()))
        text.replace(at, 2, part);
    return text;
}

} // namespace

std::u16string SaveFaultText(const std::string& leadKey, FolderFault kind, const std::string& folder)
{
    const TTerms* terms = TTerms::Instance();
    return Fill(terms->GetWText(leadKey), Fill(terms->GetWText(CauseKey(kind)), ShownFolder(folder)));
}

TMessageBoxOkWindow* NewSaveFaultBox(TFlyWindowListener* owner, const std::string& captionKey,
                                     const std::u16string& text, int windowId)
{
    auto* box = new TMessageBoxOkWindow(TMessageBoxOkWindow::kLongFileName, owner, captionKey, "", windowId);
    if (TSimpleTextImage* message = box->MessageWidget())
        message->SetWideText(text);
    return box;
}
