/*
 * Remembers which host runs the program and gives hosts their default behaviour: a plain
 * application object, and a shutdown that frees the engine's services before the platform and the
 * log.
 */
#include "engine/AppHost.h"

#include "engine/Cursors.h"
#include "engine/EngineGlobals.h"
#include "engine/GameApp.h"
#include "engine/Log.h"
#include "engine/Messages.h"
#include "engine/Platform.h"
#include "engine/Terms.h"
#include "engine/TrajectoryLibrary.h"
#include "engine/Xml.h"

namespace {
// Not owned: it is only stored and handed out, never deleted here.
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
    TPlatform::Destroy();
    // Last, so that the steps before it can still log.
    TLog::Destroy();
}
