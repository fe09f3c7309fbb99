#include "gui/SaveFailureNotice.h"

#include "engine/BufferBin.h"
#include "engine/Platform.h"
#include "gui/MessageBox.h"
#include "gui/SaveFaultText.h"
#include "gui/WindowManager.h"

namespace {

// The box for a failed save: the user folder's fault when saves could not
// be kept from the start, else the cause of this failure when the player can
// be told it, else the general message.
TMessageBoxOkWindow* NewFailureBox(const SaveFailure& failure)
{
    const UserFolderFault& fault = TPlatform::Instance()->SaveFault();
    if (fault.IsFault())
        return NewSaveFaultBox(nullptr, "savefailed_caption",
                               SaveFaultText("savefailed_folder", fault.kind, fault.folder), -1);
    const FolderFault cause = WriteErrorFault(failure.error);
    if (cause != FolderFault::None && !failure.folder.empty())
        return NewSaveFaultBox(nullptr, "savefailed_caption", SaveFaultText("savefailed_cause", cause, failure.folder),
                               -1);
    return new TMessageBoxOkWindow(nullptr, "", "savefailed", -1);
}

} // namespace

void InstallSaveFailureNotice()
{
    // A copy of the game started beside a running one saves nothing, and
    // was told so at its start: no save of it is a surprise.
    const bool alreadyTold = TPlatform::Instance()->UserFolderInUse();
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
