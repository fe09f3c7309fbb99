#pragma once
// Work on the main thread meeting a quit: SDL's video runs (so that the
// main thread's loads and decodings answer to a quit), a quit is pushed at
// the first step of the work (engine/work/WorkStop.h), and every step then takes
// at least a few milliseconds, so that the quit's patience runs out after a
// known number of steps however fast the machine is.
#include "engine/work/WorkStop.h"
#include "engine/work/WorkerWait.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>

class QuitAtFirstStep
{
public:
    QuitAtFirstStep() = default;
    ~QuitAtFirstStep()
    {
        SetWorkStepHook(nullptr);
        if (!mStarted)
            return;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ForgetQuitAsked();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    QuitAtFirstStep(const QuitAtFirstStep&) = delete;
    QuitAtFirstStep& operator=(const QuitAtFirstStep&) = delete;

    // Starts SDL's video with an empty queue and no quit seen; false when
    // the video can't start (SDL_GetError tells).
    bool Start()
    {
        mStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ForgetQuitAsked();
        return mStarted;
    }
    // From the next step on: the quit at the first, msPerStep at each.
    void Arm(int msPerStep)
    {
        sPushed = false;
        sMsPerStep = msPerStep;
        SetWorkStepHook(&Step);
    }
    void Disarm() { SetWorkStepHook(nullptr); }
    // Whether a step came since Arm.
    bool Pushed() const { return sPushed.load(); }

private:
    static void Step(bool)
    {
        if (!sPushed.exchange(true)) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        if (sMsPerStep.load() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(sMsPerStep.load()));
    }

    static inline std::atomic<bool> sPushed{false};
    static inline std::atomic<int> sMsPerStep{0};
    bool mStarted = false;
};
