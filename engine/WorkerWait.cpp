#include "engine/WorkerWait.h"

#include "engine/EngineGlobals.h"
#include "engine/Log.h"
#include "engine/QuitWatch.h"

#include <SDL.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// The thread that starts SDL's video and runs the frames: the one that may
// look into SDL's event queue.
const std::thread::id gMainThread = std::this_thread::get_id();

} // namespace

bool OnMainThread()
{
    return std::this_thread::get_id() == gMainThread;
}

namespace {

// How long a wait on the main thread goes between two looks for a quit.
constexpr std::chrono::milliseconds kLookEvery{20};
// A wait off the main thread only checks, now and then, whether a quit came.
constexpr std::chrono::milliseconds kOffMainSlice{200};

std::atomic<bool> gQuitSeen{false};
// A worker was given up for the quit: nothing is waited for any more.
std::atomic<bool> gGaveUp{false};

std::mutex gAbandonedMutex;
// Never freed: a worker given up may still be running when the program
// ends. Reached from here, so a leak check does not count it.
std::vector<std::shared_ptr<void>>* gAbandoned = nullptr;
size_t gAbandonedThreads = 0;
// What the threads given up share with their owners; never freed either.
std::vector<std::shared_ptr<void>>* gKeptForThreads = nullptr;

// From now on nothing is waited for; said once in the log (by the main
// thread, whose log is sure to be there), since the loads given up (their
// files may be whole) say nothing themselves.
void GiveUp()
{
    if (!gGaveUp.exchange(true) && OnMainThread())
        TLog::Instance()->Printf("quit: loads still under way are given up");
}

bool QuitQueuedHere()
{
    if (!OnMainThread() || SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    return TQuitWatch::QuitQueued();
}

// Whether a quit was asked for, looking into SDL's queue on the main
// thread.
bool QuitAskedOrQueued()
{
    if (QuitAsked())
        return true;
    if (!QuitQueuedHere())
        return false;
    gQuitSeen.store(true);
    return true;
}

} // namespace

bool WaitForWorkerUnlessQuit(const std::function<bool(std::chrono::milliseconds slice)>& done)
{
    const bool mainThread = OnMainThread();
    const std::chrono::milliseconds slice = mainThread ? kLookEvery : kOffMainSlice;
    bool quit = false;
    std::chrono::steady_clock::time_point quitSeen;
    while (!done(std::chrono::milliseconds(0))) {
        if (gGaveUp.load())
            return false;
        if (!quit && QuitAskedOrQueued()) {
            quit = true;
            quitSeen = std::chrono::steady_clock::now();
        }
        if (quit && std::chrono::steady_clock::now() - quitSeen >= kQuitPatience) {
            GiveUp();
            return false;
        }
        if (done(slice))
            return true;
    }
    return true;
}

bool QuitAsked()
{
    if (gQuitSeen.load())
        return true;
    // The main loop's flag is the main thread's own.
    return OnMainThread() && Globals().mQuit;
}

bool QuitGaveUpLoads()
{
    return gGaveUp.load();
}

void ForgetQuitAsked()
{
    gQuitSeen.store(false);
    gGaveUp.store(false);
}

void TQuitPatience::Look()
{
    if (Requested())
        return;
    if (gGaveUp.load()) {
        Request();
        return;
    }
    // The first look comes after as many steps as between two: a short
    // decoding never looks, and could never be stopped before its end.
    if (++mSteps % TQuitWatch::kStepsPerLook != 0)
        return;
    if (!mQuitSeen && QuitAskedOrQueued()) {
        mQuitSeen = true;
        mSeen = std::chrono::steady_clock::now();
    }
    if (mQuitSeen && std::chrono::steady_clock::now() - mSeen >= kQuitPatience) {
        GiveUp();
        Request();
    }
}

TQuitPatienceScope::TQuitPatienceScope()
{
    if (!OnMainThread() || InWorkStopScope() || SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    mStop.emplace();
    mScope.emplace(*mStop);
}

void KeepAbandoned(std::shared_ptr<void> held)
{
    std::lock_guard<std::mutex> lock(gAbandonedMutex);
    if (!gAbandoned)
        gAbandoned = new std::vector<std::shared_ptr<void>>();
    gAbandoned->push_back(std::move(held));
}

void AbandonWorker(std::thread worker)
{
    AbandonWorker(std::move(worker), nullptr);
}

void AbandonWorker(std::thread worker, std::shared_ptr<void> held)
{
    if (!worker.joinable())
        return;
    worker.detach();
    std::lock_guard<std::mutex> lock(gAbandonedMutex);
    ++gAbandonedThreads;
    if (!held)
        return;
    if (!gKeptForThreads)
        gKeptForThreads = new std::vector<std::shared_ptr<void>>();
    gKeptForThreads->push_back(std::move(held));
}

size_t AbandonedWorkers()
{
    std::lock_guard<std::mutex> lock(gAbandonedMutex);
    return gAbandonedThreads + (gAbandoned ? gAbandoned->size() : 0);
}
