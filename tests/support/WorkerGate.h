#pragma once
// Holds the worker threads that reach it (through a test hook) until the
// test opens it, as a library that never comes back would hold them. A test
// keeps its gate for the whole process: a worker left behind may reach the
// hook after its test ended.
#include "engine/work/WorkerWait.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class WorkerGate
{
public:
    // Threads that reach Hold from now on are held. configure runs under
    // the gate's lock: the test's own settings, which admit reads.
    void Close(const std::function<void()>& configure = {})
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = false;
        mHeld = 0;
        if (configure)
            configure();
    }

    // Holds the calling thread until the gate opens, when the gate is closed
    // and admit (run under the lock, given how many were held so far) takes
    // it; onHeld runs under the lock once it is held. False when it was not
    // held.
    bool Hold(const std::function<bool(int held)>& admit = {}, const std::function<void()>& onHeld = {})
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mOpen || (admit && !admit(mHeld)))
            return false;
        ++mHeld;
        ++mInside;
        if (onHeld)
            onHeld();
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return mOpen; });
        --mInside;
        mChanged.notify_all();
        return true;
    }

    // Waits until count threads are held.
    void WaitHeld(int count = 1)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this, count] { return mHeld >= count; });
    }

    int Held() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mHeld;
    }

    // Lets every held thread go and waits until each has left Hold.
    void Open()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return mInside == 0; });
    }

private:
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = true;
    int mHeld = 0;
    int mInside = 0;
};

// Waits until every worker given up in this process so far has come back
// (each test lets its held workers go): a test that reads the count of
// workers left behind then counts its own. Only a worker that never comes
// back keeps it waiting, which the caller's HangGuard reports.
inline void WaitUntilNoAbandonedWorkerIsBusy()
{
    while (AbandonedWorkersStillBusy() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
