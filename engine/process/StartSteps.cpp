/*
 * Between steps of the start, tells the quit deadline that the main thread is moving, then looks
 * for a quit and returns whether the start ends there.
 */
#include "engine/process/StartSteps.h"

#include "engine/display/DisplayLoss.h"
#include "engine/files/Log.h"
#include "engine/process/QuitDeadline.h"
#include "engine/process/QuitWatch.h"
#include "engine/work/WorkerWait.h"

#include <SDL.h>

namespace {
StartStepHook gHook = nullptr;
} // namespace

bool QuitAfterStartStep(const char* step)
{
    if (gHook)
        gHook(step);
    // Off the main thread, or before SDL's video is up, only QuitAsked decides.
    const bool looks = OnMainThread() && SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (OnMainThread())
        QuitDeadlineBeat();
    // A display found lost is told as the start's quit before the process
    // ends on it.
    const bool lost = looks && TQuitWatch::LostNow();
    // A lost display short-circuits this, so SDL's pump is not reached.
    const bool quit = lost || QuitAsked() || (looks && TQuitWatch::QuitQueued());
    if (quit)
        TLog::Instance()->Printf("quit asked for during the start: it ends after %s", step);
    if (lost)
        EndIfDisplayLost();
    return quit;
}

void SetStartStepHookForTests(StartStepHook hook)
{
    gHook = hook;
}

bool QuitAfterLoggedStep(const char* line)
{
    TLog::Instance()->Printf("%s", line);
    return QuitAfterStartStep(line);
}
