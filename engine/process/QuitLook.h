#pragma once
// What the quit's end watch (engine/process/QuitDeadline.h) sees of the main
// thread once a quit began, and what it judges from it. Time is counted on
// the watch's own clock: the time between two of its looks, so a stretch in
// which the process did not run (stopped by SIGSTOP or SIGTSTP, held in a
// debugger, a suspended machine) counts as one look, not as time the main
// thread kept the quit waiting.
//
// At each look the main thread is
// - working: it used the processor, or beat (QuitDeadlineBeat);
// - waiting on the display: a wait for the X server is outstanding
//   (engine/display/DisplaySilence.h), or its requests wait unsent;
// - waiting on the disk: it waits for the save writer, which is never cut
//   while each of its calls comes back;
// - or held, which is none of these.
// The quit ends without the main thread when it has not worked for
// kAnswerTime, held or waiting on the display (not on the disk), naming the
// display when it waits on it; when the display has answered so slowly that its
// waits took kSlowDisplay in all after the quit's saves (kSlowBeforeSaves
// before them); when it worked kAnswerCap of its processor time before its saves (or after them),
// or when it waits on a save writer whose call has not come back for
// kDiskPatience.
#include <chrono>
#include <cstdint>
#include <string>

class TQuitLook
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds kLookEvery{100};
    static constexpr std::chrono::milliseconds kAnswerTime{2500};
    static constexpr std::chrono::milliseconds kAnswerCap{4000};
    static constexpr std::chrono::milliseconds kSlowDisplay{2500};
    static constexpr std::chrono::milliseconds kSlowBeforeSaves{10000};
    static constexpr std::chrono::milliseconds kDiskPatience{10000};

    // The quit begins now.
    void Begin();
    // One look, about kLookEvery after the last; socket is the game window's
    // X connection (-1 when it is not to be asked). Empty while the quit may
    // go on; otherwise why it ends without the main thread, as the watch's
    // line says it ("the display did not answer (...)", ...).
    std::string Look(int socket);
    // The seconds counted since the quit.
    double Seconds() const;
    // Waits while a save is under way or the save writer has files to
    // write, and their calls come back; gives up on a call that has not
    // come back for kDiskPatience.
    void WaitForSaves();
    // What the quit saved, for the watch's line: "everything was saved", or
    // what was not written.
    std::string WhatWasSaved() const;

private:
    // The time to count since the last look.
    Clock::duration Step();

    Clock::time_point mLast{};
    Clock::duration mCounted{};
    long long mCpuAtQuit = -1;
    long long mCpuSeen = -1;
    long long mCpuAtSaved = -1;
    Clock::rep mBeatSeen = 0;
    Clock::duration mHeld{};
    Clock::duration mDisplayWaits{};
    Clock::duration mDisplayWaitsSaved{};
    Clock::duration mStuck{};
    unsigned mAnswersAtQuit = 0;
    uint64_t mStepsSeen = 0;
    uint64_t mOutcomeMark = 0;
};

// The main thread's marks, kept for the watch (see QuitDeadline.h).
void NoteMainThreadClock();
void NoteMainThreadBeat();
void NoteQuitSavesBegin();
void NoteQuitSavesEnd();
void ForgetQuitSaves();
