#include "engine/process/QuitLook.h"

#include "engine/files/SaveWriter.h"
#include "engine/display/DisplaySilence.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <linux/sockios.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <thread>
#include <time.h>
#include <vector>

namespace {

using Clock = TQuitLook::Clock;

// The main thread is inside the quit's saves / has made them.
std::atomic<int> gSaving{0};
std::atomic<bool> gSaved{false};
// The main thread's last beat, in steady_clock ticks.
std::atomic<Clock::rep> gBeat{0};

// The main thread's processor clock, known once the watch is armed.
clockid_t gMainClock{};
std::atomic<bool> gHaveMainClock{false};

// Processor time that counts as work between two looks (a thread blocked
// on the display uses none; one only slowed by a busy machine keeps using
// some).
constexpr long long kWorkNs = 1000000;
// A look later than this after the last one means the process did not run
// meanwhile: that stretch counts as one look.
constexpr std::chrono::milliseconds kNotRun{1000};
// A display silent this long in the wait at hand did not answer; one that
// answered since is slow.
constexpr std::chrono::milliseconds kSilentEnough{1000};

// The main thread's processor time in nanoseconds; -1 when unknown.
long long MainThreadCpu()
{
    if (!gHaveMainClock.load())
        return -1;
    timespec t{};
    if (::clock_gettime(gMainClock, &t) != 0)
        return -1;
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

double SecondsOf(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

bool SavesMade()
{
    return gSaved.load() && gSaving.load() == 0;
}

} // namespace

void TQuitLook::Begin()
{
    mLast = Clock::now();
    mCounted = mHeld = mDisplayWaits = mDisplayWaitsSaved = mStuck = {};
    mAnswersAtQuit = DisplaySilence().Answers();
    mCpuAtQuit = mCpuSeen = MainThreadCpu();
    mCpuAtSaved = -1;
    mBeatSeen = gBeat.load();
    mStepsSeen = SaveSteps();
    mOutcomeMark = SaveOutcomeMark();
}

Clock::duration TQuitLook::Step()
{
    const Clock::time_point now = Clock::now();
    Clock::duration step = now - mLast;
    mLast = now;
    if (step > kNotRun)
        step = kLookEvery;
    return std::max(step, Clock::duration::zero());
}

std::string TQuitLook::Look(int socket)
{
    const Clock::duration step = Step();
    mCounted += step;
    const bool saved = SavesMade();

    const long long cpu = mCpuSeen >= 0 ? MainThreadCpu() : -1;
    bool working = false;
    if (cpu >= 0 && cpu - mCpuSeen >= kWorkNs) {
        working = true;
        mCpuSeen = cpu;
    }
    const Clock::rep beat = gBeat.load();
    if (beat != mBeatSeen) {
        working = true;
        mBeatSeen = beat;
    }
    if (saved && mCpuAtSaved < 0)
        mCpuAtSaved = cpu >= 0 ? cpu : 0;

    const TDisplaySilence::Spell silence = DisplaySilence().Now();
    int unsent = 0;
    if (!silence.waiting && !working && socket >= 0 && ::ioctl(socket, SIOCOUTQ, &unsent) != 0)
        unsent = 0;
    const bool display = silence.waiting || unsent > 0;
    const bool disk = SomeoneWaitsForSaves();

    // The save writer's calls come back, or it has nothing to write.
    const uint64_t steps = SaveSteps();
    if (steps != mStepsSeen || SavesOutstanding() == 0)
        mStuck = {};
    else
        mStuck += step;
    mStepsSeen = steps;

    // All the display's waits (a slow display answers each, late), and the
    // time since the main thread last worked, not waiting on the disk.
    if (display) {
        mDisplayWaits += step;
        if (saved)
            mDisplayWaitsSaved += step;
    }
    if (working || (disk && !display))
        mHeld = {};
    else
        mHeld += step;

    char text[160];
    if ((display && mHeld >= kAnswerTime) || mDisplayWaitsSaved >= kSlowDisplay ||
        (!saved && mDisplayWaits >= kSlowBeforeSaves)) {
        const Clock::duration silent = Clock::now() - silence.since;
        if (silence.waiting && silent >= kSilentEnough)
            std::snprintf(text, sizeof(text), "the display did not answer (no reply for %.1f seconds)",
                          SecondsOf(silent));
        else if (silence.waiting && DisplaySilence().Answers() == mAnswersAtQuit)
            std::snprintf(text, sizeof(text), "the display did not answer (no reply since the quit)");
        else if (unsent > 0)
            std::snprintf(text, sizeof(text), "the display did not answer (%d bytes of requests not taken)", unsent);
        else
            std::snprintf(text, sizeof(text),
                          "the display answered too slowly (%.1f seconds of waiting for its replies)",
                          SecondsOf(mDisplayWaits));
        return text;
    }
    if (disk && mStuck >= kDiskPatience) {
        std::snprintf(text, sizeof(text), "the disk did not answer (a save's call not back for %.1f seconds)",
                      SecondsOf(mStuck));
        return text;
    }
    if (mHeld >= kAnswerTime && !disk)
        return "the main thread did not answer (held)";
    const long long cap = std::chrono::nanoseconds(kAnswerCap).count();
    if (cpu >= 0 ? (saved ? cpu - mCpuAtSaved >= cap : cpu - mCpuAtQuit >= cap)
                 : (!saved && mCounted >= kAnswerCap))
        return "the main thread did not answer (busy)";
    return std::string();
}

double TQuitLook::Seconds() const
{
    return SecondsOf(mCounted);
}

void TQuitLook::WaitForSaves()
{
    Step();
    while (SavesOutstanding() > 0 || SavesUnderWay() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const Clock::duration step = Step();
        const uint64_t steps = SaveSteps();
        if (steps != mStepsSeen) {
            mStepsSeen = steps;
            mStuck = {};
        } else {
            mStuck += step;
        }
        if (mStuck >= kDiskPatience)
            return;
    }
}

std::string TQuitLook::WhatWasSaved() const
{
    const auto names = [](const std::vector<std::string>& list) {
        std::string text;
        for (const std::string& name : list)
            text += (text.empty() ? "" : ", ") + name;
        return text;
    };
    const std::vector<std::string> lost = SavesNotWrittenSince(mOutcomeMark);
    const std::vector<std::string> unflushed = SavesFolderNotFlushed();
    // Whole on the disk, though a crash of the system could still lose the
    // rename.
    const std::string renamed = unflushed.empty() ? "" : "written, its folder not flushed: " + names(unflushed);
    std::string told;
    if (!lost.empty())
        told = "not written: " + names(lost);
    if (!renamed.empty())
        told += (told.empty() ? "" : "; ") + renamed;
    if (!SavesMade()) {
        const std::string main = "the settings and a stroke in progress are not saved";
        return lost.empty() ? "the saves already queued are written; " + main + (renamed.empty() ? "" : "; " + renamed)
                            : main + "; " + told;
    }
    return told.empty() ? "everything was saved" : told;
}

void NoteMainThreadClock()
{
    clockid_t clock{};
    if (::pthread_getcpuclockid(::pthread_self(), &clock) == 0) {
        gMainClock = clock;
        gHaveMainClock.store(true);
    }
}

void NoteMainThreadBeat()
{
    gBeat.store(Clock::now().time_since_epoch().count());
}

void NoteQuitSavesBegin()
{
    ++gSaving;
}

void NoteQuitSavesEnd()
{
    gSaved.store(true);
    --gSaving;
}

void ForgetQuitSaves()
{
    gSaving.store(0);
    gSaved.store(false);
    gBeat.store(0);
}
