#include "gui/SaveFailureNotice.h"

#include "engine/BufferBin.h"
#include "engine/Platform.h"
#include "gui/MessageBox.h"
#include "gui/SaveFaultText.h"
#include "gui/WindowManager.h"

namespace {

// The box for a failed save: the cause of this failure when the player can
// be told it, else the general message.
TMessageBoxOkWindow* NewFailureBox(const SaveFailure& failure)
{
    const FolderFault cause = WriteErrorFault(failure.error);
    if (cause != FolderFault::None && !failure.folder.empty())
        return NewSaveFaultBox(nullptr, "savefailed_caption", SaveFaultText("savefailed_cause", cause, failure.folder),
                               -1);
    return new TMessageBoxOkWindow(nullptr, "", "savefailed", -1);
}

} // namespace

void InstallSaveFailureNotice()
{
    // A copy of the game started beside a running one saves nothing, and so
    // does one whose user folder can't be used; the main menu told the
    // player so at the start: no failed save of theirs is a surprise.
    const TPlatform* platform = TPlatform::Instance();
    const bool alreadyTold = platform->UserFolderInUse() || platform->SaveFault().IsFault();
    SetSaveFailureListener([told = alreadyTold](const SaveFailure& failure) mutable {
        if (told || !TMyWindowManager::Exists())
            return;
        told = true;
        TMyWindowManager::Instance()->AddPopup(NewFailureBox(failure), 0.0f);
    });
}

void RemoveSaveFailureNotice()
{
    SetSaveFailureListener(nullptr);
}
