/*
 * Writes the line once for each silence of the display that lasts mAfter. The thread sleeps until
 * the earliest moment a silence could fall due and reads the measure afresh at each waking.
 * Nothing but the destructor signals it: that sets mStop, wakes the thread and joins it.
 */
#include "engine/display/DisplaySilenceWatch.h"

#include "engine/display/DisplaySilence.h"
#include "engine/display/StderrTee.h"
#include "engine/work/ThreadStart.h"


TDisplaySilenceWatch::TDisplaySilenceWatch(std::chrono::milliseconds after, std::string line)
    : TDisplaySilenceWatch(DisplaySilence(), after, std::move(line))
{
}

TDisplaySilenceWatch::TDisplaySilenceWatch(const TDisplaySilence& silence, std::chrono::milliseconds after,
                                           std::string line)
    : mSilence(silence), mAfter(after), mLine(std::move(line) + "\n")
{
    StartThread(mThread, "the display's silence watch", "a display that keeps the game waiting is not told",
                [this] { Run(); });
}

TDisplaySilenceWatch::~TDisplaySilenceWatch()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    if (mThread.joinable())
        mThread.join();
}

void TDisplaySilenceWatch::Run()
{
    using Clock = std::chrono::steady_clock;
    // The silence last told, by its beginning.
    bool told = false;
    Clock::time_point toldSince{};
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mStop) {
        const Clock::time_point now = Clock::now();
        const TDisplaySilence::Spell spell = mSilence.Now();
        // A silence is known by its beginning: an answer moves `since`, so the next silence
        // compares as new and is told again.
        const bool known = told && spell.since == toldSince;
        Clock::time_point next = now + mAfter;
        if (spell.waiting && !known) {
            if (now - spell.since >= mAfter) {
                told = true;
                toldSince = spell.since;
                WriteOnStderr(mLine);
            } else {
                // With mAfter at 5000 ms and a silence begun 2000 ms ago, the next look comes in
                // 3000 ms, just when the line falls due.
                next = spell.since + mAfter;
            }
        }
        // No silence can reach the time before next: one not yet begun, or
        // the one told, ends with an answer first.
        mWake.wait_until(lock, next, [this] { return mStop; });
    }
}
