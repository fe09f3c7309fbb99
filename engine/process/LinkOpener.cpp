/*
 * Keeps the one opening still under way, polls it through Check, and passes its end to the current
 * listener.
 */
#include "engine/process/LinkOpener.h"

#include <utility>

TLinkOpener::Outcome TLinkOpener::Adopt(std::shared_ptr<TLinkOpening> opening)
{
    if (!opening)
        return Outcome::Failed;
    const Outcome outcome = opening->Check();
    if (outcome == Outcome::Waiting)
        mOpening = std::move(opening);
    return outcome;
}

void TLinkOpener::Check()
{
    if (!mOpening)
        return;
    const Outcome outcome = mOpening->Check();
    if (outcome == Outcome::Waiting)
        return;
    // Let go before the listener is called, so Busy is already false there and a new opening can
    // be adopted.
    mOpening.reset();
    // A copy: the listener may stop listening, or listen anew, as it hears.
    const EndListener listener = mListener;
    if (listener)
        listener(outcome);
}

void TLinkOpener::Listen(const void* owner, EndListener listener)
{
    mOwner = owner;
    mListener = std::move(listener);
}

void TLinkOpener::StopListening(const void* owner)
{
    // A late call from a former owner must not remove its successor's listener.
    if (mOwner != owner)
        return;
    mOwner = nullptr;
    mListener = nullptr;
}
