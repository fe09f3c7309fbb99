#pragma once
// The main thread waiting for a worker, unless a quit comes first. A worker
// may not come back for a long time, or ever: a library that loops on a
// damaged file, a file system that doesn't answer. While the main thread
// waits for one it keeps looking out for a quit (SIGTERM or SIGINT, a
// window's close, Alt+F4); once one was asked for, it waits no more, and
// what the worker was making is given up: the worker is left to itself
// (its result is kept out of the way, never waited for) and the program
// ends without it. Off the main thread the waits are plain waits.
#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <thread>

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
// Forgets the quit (a new start of the program in the same process).
void ForgetQuitAsked();

// Keeps what a worker given up still holds (a std::future, whose end would
// wait for it; a std::thread, detached) until the process ends.
void AbandonWorker(std::thread worker);
template <class Future>
void AbandonWorker(Future pending);
// Workers given up since the start: the program then ends without running
// the process's exit handlers, which could pull out from under them what
// they still use.
size_t AbandonedWorkers();

// Implementation of AbandonWorker for futures.
void KeepAbandoned(std::shared_ptr<void> held);
template <class Future>
void AbandonWorker(Future pending)
{
    KeepAbandoned(std::make_shared<Future>(std::move(pending)));
}
