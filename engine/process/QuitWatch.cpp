#include "engine/process/QuitWatch.h"

#include "engine/display/DisplayLoss.h"
#include "engine/app/InputTranslation.h"
#include "engine/process/QuitSignals.h"
#include "engine/display/WindowLoss.h"

#include <SDL.h>

#include <vector>

namespace {

// True when a queued event of a type from first to last is a quit request.
// Peeking leaves the events in the queue, in their order.
bool QuitAmong(Uint32 first, Uint32 last)
{
    const int count = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, first, last);
    if (count <= 0)
        return false;
    std::vector<SDL_Event> events(static_cast<size_t>(count));
    const int seen = SDL_PeepEvents(events.data(), count, SDL_PEEKEVENT, first, last);
    for (int i = 0; i < seen; ++i) {
        if (IsQuitRequest(events[static_cast<size_t>(i)]))
            return true;
    }
    return false;
}

} // namespace

bool TQuitWatch::LostNow()
{
    // The look first: a display lost is met in it.
    const bool window = WindowLostNow();
    return window || DisplayLost();
}

bool TQuitWatch::QuitQueued()
{
    // Quit signals become SDL's quit event and the window system's events
    // enter the queue here.
    TakeQuitSignal();
    // The game's own look first: a display lost meanwhile is met there, and
    // SDL's pump, which would meet it where nothing checks, is not asked.
    if (WindowSystemLostNow())
        return true;
    SDL_PumpEvents();
    return WindowLost() || DisplayLost() || SDL_HasEvent(SDL_QUIT) == SDL_TRUE ||
           QuitAmong(SDL_WINDOWEVENT, SDL_WINDOWEVENT) || QuitAmong(SDL_KEYDOWN, SDL_KEYDOWN);
}

void TQuitWatch::Look()
{
    if (Requested() || mSteps++ % kStepsPerLook != 0)
        return;
    if (QuitQueued())
        Request();
}
