/*
 * Ends the process when the main thread, inside a TDriverWait, goes kPatience without using
 * processor time or waiting on the display. The constructor and destructor of TDriverWait switch
 * one process-wide TWatch on and off. Its thread, started at most once, samples the main thread's
 * processor clock and adds up the idle time; work or a wait on the display sets the sum back to
 * zero. EndDriverWatch joins that thread, and later waits do nothing.
 */
#include "engine/display/DriverWatch.h"

#include "engine/display/DisplaySilence.h"
#include "engine/files/Log.h"
#include "engine/process/QuitSignals.h"
#include "engine/work/ThreadStart.h"

#include <condition_variable>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kDriverLookEvery{100};
// A look later than this counts as this (the process stopped, a suspended
// machine): only time the process ran counts.
constexpr std::chrono::milliseconds kDriverLongestStep{500};
constexpr std::chrono::milliseconds kDriverLastLinePatience{250};

class TWatch
{
public:
    // On the main thread.
    void Begin(const char* what)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mEnded)
            return;
        // pthread_self() names the caller, so the clock is the main thread's only because Begin
        // runs there. Without a clock no thread is started.
        if (!mClockKnown)
            mClockKnown = pthread_getcpuclockid(pthread_self(), &mMainClock) == 0;
        mWhat = what;
        mWatching = true;
        if (!mTried && mClockKnown) {
            // Set before the attempt, so a refused thread is not asked for again by the next wait.
            mTried = true;
            // Not under the lock: the refusal's line is logged.
            lock.unlock();
            std::thread thread;
            if (StartThread(thread, "the video driver's watch", "a driver that waits for ever at the first frame holds the game",
                            [this] { Run(); }))
                mThread = std::move(thread);
        }
    }
    void Rest()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mWatching = false;
    }
    void End()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mEnded)
                return;
            mEnded = true;
            mWatching = false;
        }
        mWake.notify_all();
        if (mThread.joinable())
            mThread.join();
    }

private:
    long long MainCpu() const
    {
        timespec now{};
        if (clock_gettime(mMainClock, &now) != 0)
            return -1;
        return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        Clock::duration held{};
        long long cpuSeen = -1;
        Clock::time_point last = Clock::now();
        while (!mEnded) {
            mWake.wait_for(lock, kDriverLookEvery, [this] { return mEnded; });
            const Clock::time_point now = Clock::now();
            // A process stopped for 30 s adds 500 ms, not 30 s: even with every step at that
            // limit, the 10 s of kPatience take 20 looks.
            const Clock::duration step = std::min<Clock::duration>(now - last, kDriverLongestStep);
            last = now;
            if (mEnded)
                return;
            if (!mWatching) {
                // Idle time doesn't carry over from one wait to the next. With cpuSeen at -1, the
                // first look of a new wait counts as work and only sets the reading to compare
                // with.
                held = {};
                cpuSeen = -1;
                continue;
            }
            const long long cpu = MainCpu();
            // A clock that can't be read (-1) counts as work, so a failed reading never ends the
            // game.
            const bool worked = cpu < 0 || cpu != cpuSeen;
            cpuSeen = cpu;
            if (worked || DisplaySilence().Now().waiting) {
                held = {};
                continue;
            }
            held += step;
            if (held >= TDriverWait::kPatience)
                EndTheGame(mWhat);
        }
    }

    // Called with mMutex held and never gives it back: a main thread that returns from the driver
    // just now blocks in Rest until the process ends. _exit runs no exit handlers or static
    // destructors.
    [[noreturn]] static void EndTheGame(const char* what)
    {
        // A quit signal that came meanwhile found no one to log it: the main
        // thread is the one held. The line names it.
        const int signal = FirstQuitSignal();
        const char* name = signal != 0 ? QuitSignalName(signal) : nullptr;
        std::string line = DriverHeldLine(what, TDriverWait::kPatience);
        if (name != nullptr)
            line = std::string("quit: ") + name + " came while the game was held. " + line;
        TLog::WriteLast(line, kDriverLastLinePatience);
        ::_exit(signal != 0 ? 0 : 1);
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    // Just the pointer is kept, so the text must outlive the wait, as a string literal does.
    const char* mWhat = "";
    bool mWatching = false;
    bool mEnded = false;
    bool mTried = false;
    bool mClockKnown = false;
    clockid_t mMainClock{};
    std::thread mThread;
};

TWatch& Watch()
{
    // Never destroyed: the process may end from the watch's own thread.
    static TWatch* watch = new TWatch();
    return *watch;
}

} // namespace

TDriverWait::TDriverWait(const char* what)
{
    Watch().Begin(what);
}

TDriverWait::~TDriverWait()
{
    Watch().Rest();
}

void EndDriverWatch()
{
    Watch().End();
}

std::string DriverHeldLine(const char* what, std::chrono::seconds held)
{
    return "The video driver did not come back from " + std::string(what) + ": " + std::to_string(held.count()) +
           " seconds neither working nor waiting on the display (as a GL driver waiting for a thread the system "
           "refused it does); the game ends. LP_NUM_THREADS=0 has Mesa's GL driver draw without threads of its own";
}
