#pragma once
// The main thread waiting for a worker, unless a quit comes first. A worker
// may not come back for a long time, or ever: a library that loops on a
// damaged file, a file system that doesn't answer. While the main thread
// waits for one it keeps looking out for a quit (SIGTERM or SIGINT, a
// window's close, Alt+F4, the window destroyed by another program). Once one was asked for, the worker still has
// kQuitPatience to come back, so everything that was on its way is there
// for the quit as before; one that doesn't is given up: it is left to
// itself (its result kept out of the way, never waited for), every wait
// after it gives up at once, and the program ends without them. Off the
// main thread the waits are plain waits.
#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "engine/work/WorkStop.h"
#include "engine/work/WorkerThread.h"

// How long a worker still has to come back once a quit was asked for.
// Well inside the quit's end watch's time (engine/process/QuitDeadline.h), so the
// quit's saves are made after it.
constexpr std::chrono::milliseconds kQuitPatience{1500};

// Waits until done(slice) answers true; done waits at most slice for the
// work and answers whether it is over. False when a quit was asked for
// before the work was over (the caller then gives the work up).
bool WaitForWorkerUnlessQuit(const std::function<bool(std::chrono::milliseconds slice)>& done);

template <class Future>
bool WaitUnlessQuit(const Future& pending)
{
    return WaitForWorkerUnlessQuit(
        [&pending](std::chrono::milliseconds slice) { return pending.wait_for(slice) == std::future_status::ready; });
}

// The thread that runs the frames (and may look into SDL's event queue).
bool OnMainThread();

// A quit was asked for: seen by a wait above, or taken by the main loop.
// From then on the waits above give up at once on work that is not over.
bool QuitAsked();
// The same, looking into SDL's queue too on the main thread (where SDL's
// video runs): a quit found waiting there counts as asked from then on.
bool QuitAskedOrQueued();
// A worker or a main-thread decoding was given up for a quit: from then on
// every load that waits for a worker or decodes on the main thread ends
// without its result. Such a load says nothing about its file, so where one
// comes back empty nothing is logged as missing or damaged.
bool QuitGaveUpLoads();
// Forgets the quit (a new start of the program in the same process).
void ForgetQuitAsked();

// A stop for work on the main thread that answers to a quit the same way:
// the work goes on for kQuitPatience after the quit was seen, then ends at
// its next step, and so does all such work after it in this run. Like
// TQuitWatch it looks into SDL's queue now and then (first after as many
// steps as between two looks, so short work never looks), leaving every
// event where it is.
class TQuitPatience : public TWorkStop
{
public:
    void Look() override;

private:
    long mSteps = 0;
    std::chrono::steady_clock::time_point mSeen{};
    bool mQuitSeen = false;
};

// While it lives, the main thread's reading of a file answers to a quit
// under a TQuitPatience, where SDL's video runs and the work answers to no
// stop of its own; elsewhere (a worker under its own stop, a program without
// a window) it changes nothing.
class TQuitPatienceScope
{
public:
    TQuitPatienceScope();
    TQuitPatienceScope(const TQuitPatienceScope&) = delete;
    TQuitPatienceScope& operator=(const TQuitPatienceScope&) = delete;

private:
    std::optional<TQuitPatience> mStop;
    std::optional<TWorkStopScope> mScope;
};

// Keeps what a worker given up still holds (a std::future, whose end would
// wait for it; a thread, detached) until the process ends, and whether it
// still runs: a future until it is ready, a thread until its work returned.
void AbandonWorker(TWorkerThread worker);
// The same for a worker that shares state with its owner: the state (held)
// is kept too, so the worker never reaches freed memory, and it is never
// freed by the worker.
void AbandonWorker(TWorkerThread worker, std::shared_ptr<void> held);
template <class Future>
void AbandonWorker(Future pending);
// Workers given up since the start, whether they came back since or not:
// the program then ends without running the process's exit handlers, which
// could pull out from under them what they still use, or what they left
// (a sound device opened late, never closed, with its library's threads).
size_t AbandonedWorkers();
// Of those, the ones still running at this moment: a worker that came back
// after it was given up is not among them.
size_t AbandonedWorkersStillBusy();

// Implementation of AbandonWorker: held is kept, busy answers whether the
// worker still runs (asked under the registry's lock).
void KeepAbandoned(std::shared_ptr<void> held, std::function<bool()> busy);
template <class Future>
void AbandonWorker(Future pending)
{
    if (!pending.valid())
        return;
    auto kept = std::make_shared<Future>(std::move(pending));
    const Future* future = kept.get();
    KeepAbandoned(std::move(kept), [future] {
        return future->wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
    });
}
