#pragma once
// What the player reads when progress can't be kept: a text of the text
// table whose "$$" stands for the cause, and a cause that names the folder
// ("... is a link, not a folder.", "... can't be written."), shown in a
// message box with room for a long folder name.
#include "engine/files/UserFolderFault.h"

#include <string>

class TFlyWindowListener;
class TMessageBoxOkWindow;

// Folder names longer than this many characters are shown by their end.
constexpr size_t kMaxShownFolderChars = 64;

// The text of leadKey with its "$$" replaced by the cause of kind, which
// names folder.
std::u16string SaveFaultText(const std::string& leadKey, FolderFault kind, const std::string& folder);

// A message box with one button, the caption of captionKey and text (the
// owner may be null).
TMessageBoxOkWindow* NewSaveFaultBox(TFlyWindowListener* owner, const std::string& captionKey,
                                     const std::u16string& text, int windowId);
