/*
 * Measures the desktop when the application object is built, then drives the windows' update
 * through one task that it creates on the first update. Each later update only checks whether the
 * task is due. A run hands the elapsed seconds to the current host, and skips that call when no
 * host is set.
 */
#include "engine/app/GameApp.h"

#include "engine/app/AppHost.h"
#include "engine/display/Display.h"
#include "engine/app/EngineGlobals.h"
#include "engine/files/Log.h"

#include <SDL.h>

namespace {
constexpr int kAppTaskInterval = 16;
}

TMyAppTask::TMyAppTask(uint32_t previousRun)
    : mPreviousRun(previousRun)
{
}

bool TMyAppTask::Run()
{
    const uint32_t now = Now();
    // The unsigned subtraction survives a wrap of the tick count: from 4294967290 to 10 it gives
    // 16, so 0.016 seconds.
    mLastStep = static_cast<float>(static_cast<uint32_t>(now - mPreviousRun)) / 1000.0f;
    if (TAppHost* host = GetAppHost())
        host->UpdateWindows(mLastStep);
    mPreviousRun = now;
    return true;
}

TGameAppBase::TGameAppBase()
{
    EngineGlobals& g = Globals();
    g.mScaleX = 1.0f;
    g.mScaleY = 1.0f;
    g.mFocused = true;

    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        g.mWidthBeforeStart = desktop.w;
        g.mHeightBeforeStart = desktop.h;
    } else {
        g.mWidthBeforeStart = 0;
        g.mHeightBeforeStart = 0;
    }
    SDL_Rect usable{};
    SDL_GetDisplayUsableBounds(0, &usable);

    TLog* log = TLog::Instance();
    log->Printf("GetSystemMetrics = %d,%d", g.mWidthBeforeStart, g.mHeightBeforeStart);
    log->Printf("SDL_GetDisplayUsableBounds = %d,%d,%d,%d", usable.x, usable.y, usable.w, usable.h);
    log->Printf("mWidthBeforeStart =  %d  mHeightBeforeStart = %d", g.mWidthBeforeStart, g.mHeightBeforeStart);

    // Only a starting value: StartProgram calls SetupResolution and the host's PrepareDisplay
    // after this object is made.
    g.mRealResolutionWidth = GetDesignWidth();
    g.mRealResolutionHeight = GetDesignHeight();
}

TGameAppBase::~TGameAppBase() = default;

void TGameAppBase::Update()
{
    if (!mTask) {
        // The first run measures from the previous frame, not from SDL's start.
        mTask = std::make_unique<TMyAppTask>(Globals().mLastTicks);
        mTask->mInterval = kAppTaskInterval;
        mTask->mFromNow = true;
        mTask->mCatchUp = false;
        // The first run waits one full interval.
        mTask->mDueTime = SDL_GetTicks() + kAppTaskInterval;
    }
    if (mTask->IsDue())
        mTask->Tick();
}
