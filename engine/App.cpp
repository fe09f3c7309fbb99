#include "engine/App.h"

#include "engine/Log.h"
#include "engine/Platform.h"

int RunProgram()
{
    TPlatform::Instance()->SetWorkingDirectory();
    TPlatform::Instance()->SetCompanyFolderName("Kestrune Games");
    TPlatform::Instance()->SetGameFolderName("Rizurude1");
    TPlatform::Instance()->MakeUserFolders();
    TPlatform::Destroy();
    TLog::Destroy();
    return 0;
}
