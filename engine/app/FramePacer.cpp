#include "engine/app/FramePacer.h"

#include "engine/app/EngineGlobals.h"
#include "engine/files/Log.h"
#include "engine/images/Renderer.h"

#include <SDL.h>

void FramePacer::Configure(int refreshHz, bool vsyncReported)
{
    mPeriodUs = 1000000u / static_cast<uint64_t>(refreshHz > 0 ? refreshHz : 60);
    mVsyncReported = vsyncReported;
    mVsyncIneffective = false;
    mFastPresents = 0;
    mHavePrevious = false;
    mDeadlineUs = 0;
}

uint64_t FramePacer::AfterPresent(uint64_t nowUs)
{
    if (mVsyncReported && !mVsyncIneffective && mHavePrevious) {
        // A present that waits for the display can't come back in less than
        // half a refresh period after the previous one.
        const uint64_t interval = nowUs - mPreviousPresentUs;
        mFastPresents = interval * 2 < mPeriodUs ? mFastPresents + 1 : 0;
        if (mFastPresents >= kFastPresentsForNoVsync)
            mVsyncIneffective = true;
    }
    mHavePrevious = true;
    mPreviousPresentUs = nowUs;
    if (!IsCapping())
        return 0;
    // Frames are due on a fixed schedule, so short waits even out; a frame
    // that ran more than a period late starts the schedule afresh instead
    // of letting the following ones run uncapped to catch up.
    if (mDeadlineUs == 0 || nowUs > mDeadlineUs + mPeriodUs) {
        mDeadlineUs = nowUs;
        return 0;
    }
    mDeadlineUs += mPeriodUs;
    return mDeadlineUs > nowUs ? mDeadlineUs - nowUs : 0;
}

namespace {

uint64_t NowUs()
{
    static const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t counter = SDL_GetPerformanceCounter();
    return counter / frequency * 1000000u + counter % frequency * 1000000u / frequency;
}

int DisplayRefreshHz(SDL_Window* window)
{
    const int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) != 0)
        return 0;
    return mode.refresh_rate;
}

} // namespace

void PaceFrameAfterPresent()
{
    static FramePacer pacer;
    static uint64_t configuredFor = 0;
    const Renderer* engineRenderer = GetRenderer();
    SDL_Renderer* renderer = engineRenderer ? engineRenderer->Handle() : nullptr;
    if (!renderer || !Globals().mWindow)
        return;
    if (engineRenderer->Serial() != configuredFor) {
        configuredFor = engineRenderer->Serial();
        SDL_RendererInfo info{};
        const bool vsync = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        pacer.Configure(DisplayRefreshHz(Globals().mWindow), vsync);
    }
    const bool wasCapping = pacer.IsCapping();
    const uint64_t waitUs = pacer.AfterPresent(NowUs());
    if (!wasCapping && pacer.IsCapping())
        TLog::Instance()->Printf("presents don't wait for vsync; frames capped at %d per second",
                                 static_cast<int>(1000000u / pacer.PeriodUs()));
    if (waitUs >= 1000)
        SDL_Delay(static_cast<Uint32>(waitUs / 1000));
}
