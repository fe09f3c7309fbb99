#include "gui/SaveFailureNotice.h"

#include "engine/BufferBin.h"
#include "gui/MessageBox.h"
#include "gui/WindowManager.h"

void InstallSaveFailureNotice()
{
    SetSaveFailureListener([told = false](const std::string&) mutable {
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
