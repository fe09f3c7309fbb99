#pragma once
// The game's page opener: one page is opened at a time in the whole game,
// whichever screen asked for it and however often that screen was left and
// shown again. The opening under way is kept here (the platform object holds
// the one opener, engine/files/Platform.h), not by the screen that started
// it; the frame looks at it every update (Check), so its end is logged once
// when it comes, whatever screen shows then, and told once to whoever
// listens at that moment (the screen that offers the pages, when it shows).
#include "engine/process/LinkOpening.h"

#include <functional>
#include <memory>

class TLinkOpener
{
public:
    using Outcome = TLinkOpening::Outcome;
    // Told of an opening's end; on the main thread, from Check.
    using EndListener = std::function<void(Outcome)>;

    TLinkOpener() = default;
    TLinkOpener(const TLinkOpener&) = delete;
    TLinkOpener& operator=(const TLinkOpener&) = delete;

    // A page is being opened: its opener runs, and nothing more is to be
    // started until its end was seen.
    bool Busy() const { return mOpening != nullptr; }
    // Takes the opening just started; when it is still under way (Waiting)
    // it is watched here until it ends. An opening that has already ended
    // (Opened, Failed, Unknown: its caller tells it) is not kept. Not for
    // when Busy: the caller starts nothing then.
    Outcome Adopt(std::shared_ptr<TLinkOpening> opening);
    // Looks how the opening fares (each frame): logs what its opener's end
    // says, and tells the listener, once.
    void Check();

    // The listener told of the ends from now on, in place of any other;
    // owner names it for StopListening.
    void Listen(const void* owner, EndListener listener);
    // The owner's listener hears no more (another's stays).
    void StopListening(const void* owner);

private:
    std::shared_ptr<TLinkOpening> mOpening;
    const void* mOwner = nullptr;
    EndListener mListener;
};
