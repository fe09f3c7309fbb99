#pragma once
// A long load on the main thread that answers to a quit asked for while it
// runs. The main loop only sees a quit (a quit signal, engine/process/QuitSignals.h,
// a window's close, Alt+F4, the window destroyed by another program, the
// connection to the display lost) when the load is over; under
// a TQuitWatchScope the load's steps (engine/work/WorkStop.h) look into SDL's
// event queue now and then, and once a quit waits there the load ends at its
// next step as a stopped worker's does. The queue is only looked at: every
// event stays where it was, for the loop to handle in its order.
#include "engine/work/WorkStop.h"

class TQuitWatch : public TWorkStop
{
public:
    // The queue is looked at on the first step and then once every so many:
    // a look takes SDL's events from the system, a step is far cheaper.
    static constexpr long kStepsPerLook = 1024;

    void Look() override;
    // Looks at once (tests). A display found lost ends the process
    // (EndIfDisplayLost).
    static bool QuitQueued();
    // The game's own look alone: the window or the display lost. Asks
    // nothing of SDL.
    static bool LostNow();

private:
    long mSteps = 0;
};

// While it lives, the main thread's long load answers to a quit.
class TQuitWatchScope
{
public:
    TQuitWatchScope() : mScope(mWatch) {}
    TQuitWatchScope(const TQuitWatchScope&) = delete;
    TQuitWatchScope& operator=(const TQuitWatchScope&) = delete;

    // A quit was seen waiting: the load under the scope ended early, if it
    // had not ended before.
    bool QuitSeen() const { return mWatch.Requested(); }

private:
    TQuitWatch mWatch;
    TWorkStopScope mScope;
};
