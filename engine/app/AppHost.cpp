#include "engine/app/AppHost.h"

#include "engine/draw/Cursors.h"
#include "engine/app/EngineGlobals.h"
#include "engine/app/GameApp.h"
#include "engine/files/Log.h"
#include "engine/app/Messages.h"
#include "engine/files/Platform.h"
#include "engine/files/SaveWriter.h"
#include "engine/text/Terms.h"
#include "engine/motion/TrajectoryLibrary.h"
#include "engine/work/WorkerWait.h"
#include "engine/files/Xml.h"

namespace {
TAppHost* gHost = nullptr;
}

TGameAppBase* TAppHost::CreateApp()
{
    return new TGameAppBase();
}

void TAppHost::FreeGlobals()
{
    FreeEngineServices();
    FreePlatformAndLog();
}

void SetAppHost(TAppHost* host)
{
    gHost = host;
}

TAppHost* GetAppHost()
{
    return gHost;
}

void FreeEngineServices()
{
    TMessageManager::Destroy();
    TGameCursors::Destroy();
    TTerms::Destroy();
    FreeTrajectoryLibrary();
    FreeSharedXmlDocument();
    SetKeepAwake(false);
    EngineGlobals& g = Globals();
    delete g.mApp;
    g.mApp = nullptr;
}

void FreePlatformAndLog()
{
    // Every save handed to the writer reaches the disk before the program
    // ends, while the log can still take a failure.
    StopSaveWriter();
    // Told last, so workers given up while the globals were freed (the
    // map's previews, the sound device) are counted too; one that came back
    // since it was given up is not left behind.
    if (const size_t workers = AbandonedWorkersStillBusy())
        TLog::Instance()->Printf("quit: %zu workers still busy are left behind", workers);
    TPlatform::Destroy();
    TLog::Destroy();
}
