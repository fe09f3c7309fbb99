#include "gui/SaveFailureNotice.h"

#include "engine/BufferBin.h"
#include "engine/Platform.h"
#include "gui/MessageBox.h"
#include "gui/WindowManager.h"

void InstallSaveFailureNotice()
{
    // A copy of the game started beside a running one saves nothing, and
    // was told so at its start: no save of it is a surprise.
    const bool alreadyTold = TPlatform::Instance()->UserFolderInUse();
    SetSaveFailureListener([told = alreadyTold](const std::string&) mutable {
        if (told || !TMyWindowManager::Exists())
            return;
        told = true;
        TMyWindowManager::Instance()->AddPopup(new TMessageBoxOkWindow(nullptr, "", "savefailed", -1), 0.0f);
    });
}

void RemoveSaveFailureNotice()
{
    SetSaveFailureListener(nullptr);
}
