#include "engine/display/DisplaySilence.h"

void TDisplaySilence::Asked(Clock::time_point now)
{
    // The silence of a new wait counts from its beginning; one that begins
    // beside a wait already outstanding keeps that wait's count. The time
    // goes first: a wait seen outstanding has its time.
    if (mWaiting.load() == 0)
        mSince.store(now.time_since_epoch().count());
    mWaiting.fetch_add(1);
}

void TDisplaySilence::Answered(Clock::time_point now)
{
    mSince.store(now.time_since_epoch().count());
    mAnswers.fetch_add(1);
    mWaiting.fetch_sub(1);
}

TDisplaySilence::Spell TDisplaySilence::Now() const
{
    Spell spell;
    spell.waiting = mWaiting.load() > 0;
    spell.since = Clock::time_point(Clock::duration(mSince.load()));
    return spell;
}

unsigned TDisplaySilence::Answers() const
{
    return mAnswers.load();
}

TDisplaySilence& DisplaySilence()
{
    static TDisplaySilence silence;
    return silence;
}

TDisplayWait::TDisplayWait()
{
    DisplaySilence().Asked(TDisplaySilence::Clock::now());
}

TDisplayWait::~TDisplayWait()
{
    DisplaySilence().Answered(TDisplaySilence::Clock::now());
}
