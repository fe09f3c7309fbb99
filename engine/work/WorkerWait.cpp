#include "engine/work/WorkerWait.h"

#include "engine/app/EngineGlobals.h"
#include "engine/files/Log.h"
#include "engine/process/QuitDeadline.h"
#include "engine/process/QuitWatch.h"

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

// A worker given up: what it holds, and whether it still runs.
struct AbandonedWorker
{
    std::shared_ptr<void> held;
    std::function<bool()> busy;
};

std::mutex gAbandonedMutex;
// Never freed: a worker given up may still be running when the program
// ends. Reached from here, so a leak check does not count it.
std::vector<AbandonedWorker>* gAbandoned = nullptr;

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

} // namespace

bool QuitAskedOrQueued()
{
    if (QuitAsked())
        return true;
    if (!QuitQueuedHere())
        return false;
    gQuitSeen.store(true);
    return true;
}

bool WaitForWorkerUnlessQuit(const std::function<bool(std::chrono::milliseconds slice)>& done)
{
    const bool mainThread = OnMainThread();
    const std::chrono::milliseconds slice = mainThread ? kLookEvery : kOffMainSlice;
    bool quit = false;
    std::chrono::steady_clock::time_point quitSeen;
    while (!done(std::chrono::milliseconds(0))) {
        if (gGaveUp.load())
            return false;
        // Waiting, not held: the quit's patience bounds the wait.
        if (mainThread)
            QuitDeadlineBeat();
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
    // Working and looking for the quit, not held: the quit's patience
    // bounds the work.
    QuitDeadlineBeat();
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

void KeepAbandoned(std::shared_ptr<void> held, std::function<bool()> busy)
{
    std::lock_guard<std::mutex> lock(gAbandonedMutex);
    if (!gAbandoned)
        gAbandoned = new std::vector<AbandonedWorker>();
    gAbandoned->push_back(AbandonedWorker{std::move(held), std::move(busy)});
}

void AbandonWorker(TWorkerThread worker)
{
    AbandonWorker(std::move(worker), nullptr);
}

void AbandonWorker(TWorkerThread worker, std::shared_ptr<void> held)
{
    if (!worker.Joinable())
        return;
    // The flag is kept with the worker's record: the worker sets it last.
    std::shared_ptr<const std::atomic<bool>> returned = worker.Detach();
    KeepAbandoned(std::move(held), [returned] { return !returned->load(std::memory_order_acquire); });
}

size_t AbandonedWorkers()
{
    std::lock_guard<std::mutex> lock(gAbandonedMutex);
    return gAbandoned ? gAbandoned->size() : 0;
}

size_t AbandonedWorkersStillBusy()
{
    std::lock_guard<std::mutex> lock(gAbandonedMutex);
    if (!gAbandoned)
        return 0;
    size_t busy = 0;
    for (const AbandonedWorker& worker : *gAbandoned)
        busy += worker.busy() ? 1 : 0;
    return busy;
}
