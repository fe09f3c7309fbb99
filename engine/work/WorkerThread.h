#pragma once
// A worker thread that tells when its work has returned. A std::thread
// alone doesn't say whether it still runs; once a worker is given up at a
// quit (AbandonWorker), this is how the shutdown knows whether it is still
// busy or came back meanwhile.
#include "engine/work/ThreadStart.h"

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

class TWorkerThread
{
public:
    TWorkerThread() = default;
    // Starts the thread on work. The flag is set as the work returns, after
    // everything work itself does; what is left of the thread then is its
    // end. When the system refuses the thread (logged as for what, with
    // what is done without it), nothing starts: Joinable() is false.
    template <class Work>
    TWorkerThread(const char* what, const char* without, Work work)
        : mReturned(std::make_shared<std::atomic<bool>>(false))
    {
        const bool started =
            StartThread(mThread, what, without, [returned = mReturned, work = std::move(work)]() mutable {
                struct Tell
                {
                    std::atomic<bool>& returned;
                    ~Tell() { returned.store(true, std::memory_order_release); }
                } tell{*returned};
                work();
            });
        if (!started)
            mReturned.reset();
    }

    bool Joinable() const { return mThread.joinable(); }
    void Join() { mThread.join(); }
    // The work has returned (always true for a thread that never started).
    bool Returned() const { return !mReturned || mReturned->load(std::memory_order_acquire); }

    // What AbandonWorker keeps: the thread detached, and the flag it still
    // sets.
    std::shared_ptr<const std::atomic<bool>> Detach()
    {
        mThread.detach();
        return std::move(mReturned);
    }

private:
    std::shared_ptr<std::atomic<bool>> mReturned;
    std::thread mThread;
};
