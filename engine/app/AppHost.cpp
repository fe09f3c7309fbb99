#include "engine/AppHost.h"

#include "engine/Cursors.h"
#include "engine/EngineGlobals.h"
#include "engine/GameApp.h"
#include "engine/Log.h"
#include "engine/Messages.h"
#include "engine/Platform.h"
#include "engine/SaveWriter.h"
#include "engine/Terms.h"
#include "engine/TrajectoryLibrary.h"
#include "engine/WorkerWait.h"
#include "engine/Xml.h"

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
