#pragma once
// Ends the test program, naming what it watched, when that has not come
// back within a bound of minutes: each step it watches takes a fraction of
// a second, so only a hang gets there, and a failing test is better than a
// run that never ends. It measures no speed.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class HangGuard
{
public:
    HangGuard(std::string name, std::chrono::minutes bound)
        : mName(std::move(name)), mBound(bound), mThread([this] { Watch(); })
    {
    }
    ~HangGuard()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone = true;
        }
        mWake.notify_one();
        mThread.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (!mWake.wait_for(lock, mBound, [this] { return mDone; })) {
            std::fprintf(stderr, "%s: still running after %d minutes, taken as a hang\n", mName.c_str(),
                         static_cast<int>(mBound.count()));
            std::fflush(stderr);
            std::abort();
        }
    }

    std::string mName;
    std::chrono::minutes mBound;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mDone = false;
    std::thread mThread;
};
