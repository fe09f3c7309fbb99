/*
 * Queues save files for a background thread and keeps the books that a quit reads. A job enters
 * through Queue, is taken out by Run and goes through Write, which calls the write function
 * without the lock and then wakes the waiters. Beside the writer object, counters shared by the
 * whole program record which names are outstanding, renamed or failed, and whether new saves may
 * begin. They have their own locks, so reading them does not need the writer's mutex. The free
 * functions at the end turn a path into its resolved target before they ask the writer about it.
 */
#include "engine/files/SaveWriter.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Files.h"
#include "engine/work/SdlWorkerScope.h"
#include "engine/work/ThreadStart.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>

namespace {
// What the end watch reads, shared by every writer: the steps made, the
// files outstanding by their names, and the files whose last save failed
// with the moment it did.
std::atomic<uint64_t> gSteps{0};
std::atomic<int> gWaiters{0};
// Guards the three maps and gOutcomes. It may be taken while a writer's mMutex is held, as Queue
// does through Handed, so code holding it must not go on to take mMutex.
std::mutex gOutcomeGuard;
std::map<std::string, int> gOutstanding;
// Holds the value gOutcomes had at each name's last failure. It is a running number, not a time,
// so it can be compared with a mark.
std::map<std::string, uint64_t> gFailedAt;
uint64_t gOutcomes = 0;
// Files renamed into place whose save has not returned yet (the folder's
// open or fsync is under way), by their names.
std::map<std::string, int> gRenamed;

void Handed(const std::string& name)
{
    std::lock_guard<std::mutex> lock(gOutcomeGuard);
    ++gOutstanding[name];
}

void Done(const std::string& name, bool written)
{
    {
        std::lock_guard<std::mutex> lock(gOutcomeGuard);
        const auto outstanding = gOutstanding.find(name);
        // The count can exceed one: a name queued again while its earlier state is being written
        // stands at 2, and the first Done leaves 1.
        if (outstanding != gOutstanding.end() && --outstanding->second <= 0)
            gOutstanding.erase(outstanding);
        // A later success wipes the earlier failure, so only names whose latest finished save
        // failed stay listed.
        if (written)
            gFailedAt.erase(name);
        else
            gFailedAt[name] = ++gOutcomes;
    }
    NoteSaveStep();
}

void Dropped(const std::string& name)
{
    std::lock_guard<std::mutex> lock(gOutcomeGuard);
    const auto outstanding = gOutstanding.find(name);
    if (outstanding != gOutstanding.end() && --outstanding->second <= 0)
        gOutstanding.erase(outstanding);
}

using WaitForDisk = TDiskWait;

// Saves begin only while this is false; saves under way (counted under the
// guard, so none begins once the quit's end watch closed them).
std::mutex gBeginGuard;
bool gClosed = false;
int gUnderWay = 0;
} // namespace

TDiskWait::TDiskWait()
{
    ++gWaiters;
}

TDiskWait::~TDiskWait()
{
    --gWaiters;
}

TSaveBegun::TSaveBegun(const std::string& name)
{
    {
        std::lock_guard<std::mutex> lock(gBeginGuard);
        // The test and the count share one lock. Once CloseSaves has returned, a save is either
        // already in gUnderWay or refused, so the number can only fall.
        mBegun = !gClosed;
        if (mBegun)
            ++gUnderWay;
    }
    if (!mBegun) {
        std::lock_guard<std::mutex> lock(gOutcomeGuard);
        gFailedAt[name] = ++gOutcomes;
    }
}

TSaveBegun::~TSaveBegun()
{
    // A refused save was never counted, so it must not be subtracted.
    if (!mBegun)
        return;
    std::lock_guard<std::mutex> lock(gBeginGuard);
    --gUnderWay;
}

void CloseSaves()
{
    std::lock_guard<std::mutex> lock(gBeginGuard);
    gClosed = true;
}

int SavesUnderWay()
{
    std::lock_guard<std::mutex> lock(gBeginGuard);
    return gUnderWay;
}

void NoteSaveStep()
{
    ++gSteps;
}

uint64_t SaveSteps()
{
    return gSteps.load();
}

int SavesOutstanding()
{
    std::lock_guard<std::mutex> lock(gOutcomeGuard);
    int count = 0;
    for (const auto& entry : gOutstanding)
        count += entry.second;
    return count;
}

uint64_t SaveOutcomeMark()
{
    std::lock_guard<std::mutex> lock(gOutcomeGuard);
    return gOutcomes;
}

std::vector<std::string> SavesNotWrittenSince(uint64_t mark)
{
    std::lock_guard<std::mutex> lock(gOutcomeGuard);
    std::vector<std::string> names;
    // With a mark of 5, a failure numbered 6 is named and one numbered 5 came before the mark.
    for (const auto& entry : gFailedAt)
        if (entry.second > mark)
            names.push_back(entry.first);
    for (const auto& entry : gOutstanding) {
        // A file renamed into place is written; only a newer state of it
        // still to come is not.
        const auto renamed = gRenamed.find(entry.first);
        // One outstanding and one renamed means the file is in place and is skipped. Two
        // outstanding and one renamed means a newer state still waits, so the name is reported.
        if (renamed != gRenamed.end() && entry.second <= renamed->second)
            continue;
        if (std::find(names.begin(), names.end(), entry.first) == names.end())
            names.push_back(entry.first);
    }
    return names;
}

std::vector<std::string> SavesFolderNotFlushed()
{
    std::lock_guard<std::mutex> lock(gOutcomeGuard);
    std::vector<std::string> names;
    for (const auto& entry : gRenamed)
        names.push_back(entry.first);
    return names;
}

TSaveRenamed::TSaveRenamed(const std::string& name) : mName(name)
{
    std::lock_guard<std::mutex> lock(gOutcomeGuard);
    ++gRenamed[mName];
}

TSaveRenamed::~TSaveRenamed()
{
    std::lock_guard<std::mutex> lock(gOutcomeGuard);
    const auto renamed = gRenamed.find(mName);
    if (renamed != gRenamed.end() && --renamed->second <= 0)
        gRenamed.erase(renamed);
}

bool SomeoneWaitsForSaves()
{
    return gWaiters.load() > 0;
}

TSaveWriter::TSaveWriter(WriteFunction write) : mWrite(std::move(write))
{
    if (!mWrite)
        mWrite = WriteSaveFile;
    // Comes last because Run uses the other members at once. If no thread starts, mThread stays
    // unjoinable, which Queue and the destructor test.
    StartThread(mThread, "the save writer", "each save is written as it is made", [this] { Run(); });
}

TSaveWriter::~TSaveWriter()
{
    {
        // Set under the mutex so that the thread can't miss it between testing its condition and
        // going to sleep.
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWork.notify_all();
    if (mThread.joinable())
        mThread.join();
}

void TSaveWriter::Queue(const std::string& target, const std::string& name, std::vector<uint8_t> content)
{
    if (!mThread.joinable()) {
        WriteInCaller(Job{target, name, std::move(content)});
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Only waiting jobs are searched. A write under way has left the queue, so a new state of
        // the same target becomes a job of its own.
        const auto queued =
            std::find_if(mQueue.begin(), mQueue.end(), [&](const Job& job) { return job.target == target; });
        if (queued != mQueue.end()) {
            // The job is already counted under its old name, so the count moves only when the name
            // changes.
            if (queued->name != name) {
                Dropped(queued->name);
                Handed(name);
            }
            queued->name = name;
            queued->content = std::move(content);
            return;
        }
        mQueue.push_back(Job{target, name, std::move(content)});
        // Counted before the mutex is released, so the thread can't report the job done before it
        // was handed over.
        Handed(name);
    }
    mWork.notify_one();
}

bool TSaveWriter::Pending(const std::string& target) const
{
    // The caller must hold mMutex.
    if (mBusy && mWriting == target)
        return true;
    return std::any_of(mQueue.begin(), mQueue.end(), [&](const Job& job) { return job.target == target; });
}

void TSaveWriter::Drain()
{
    // Made before the lock, so time spent waiting for the mutex counts as waiting too.
    const WaitForDisk disk;
    std::unique_lock<std::mutex> lock(mMutex);
    mDone.wait(lock, [this] { return mQueue.empty() && !mBusy; });
}

void TSaveWriter::WaitFor(const std::string& target)
{
    const WaitForDisk disk;
    std::unique_lock<std::mutex> lock(mMutex);
    mDone.wait(lock, [&] { return !Pending(target); });
}

void TSaveWriter::Cancel(const std::string& target)
{
    const WaitForDisk disk;
    std::unique_lock<std::mutex> lock(mMutex);
    const auto dropped =
        std::remove_if(mQueue.begin(), mQueue.end(), [&](const Job& job) { return job.target == target; });
    for (auto job = dropped; job != mQueue.end(); ++job)
        Dropped(job->name);
    mQueue.erase(dropped, mQueue.end());
    mDone.wait(lock, [&] { return !(mBusy && mWriting == target); });
}

bool TSaveWriter::IsPending(const std::string& target) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return Pending(target);
}

int TSaveWriter::WrittenCount() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mWritten;
}

void TSaveWriter::WriteInCaller(Job job)
{
    // One file at a time, as the thread would, and seen as under way by
    // those who ask meanwhile.
    const std::lock_guard<std::mutex> oneAtATime(mInCaller);
    // mMutex alone would not keep a second caller out, since Write releases it during the disk
    // work.
    std::unique_lock<std::mutex> lock(mMutex);
    Handed(job.name);
    Write(job, lock);
}

void TSaveWriter::Write(const Job& job, std::unique_lock<std::mutex>& lock)
{
    mBusy = true;
    mWriting = job.target;
    lock.unlock();
    const bool written = mWrite(job.target, job.name, job.content);
    // The outcome is recorded before mBusy falls, so whoever wakes from mDone finds it already
    // booked.
    Done(job.name, written);
    lock.lock();
    mBusy = false;
    mWriting.clear();
    // Failed writes count as well.
    ++mWritten;
    mDone.notify_all();
}

void TSaveWriter::Run()
{
    SdlWorkerScope sdlThread;
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mWork.wait(lock, [this] { return mStop || !mQueue.empty(); });
        // Stopping still writes everything that was handed over.
        if (mQueue.empty())
            return;
        // Moved out of the queue, so a later Queue call can't change the content while it is being
        // written.
        Job job = std::move(mQueue.front());
        mQueue.pop_front();
        Write(job, lock);
    }
}

namespace {
std::unique_ptr<TSaveWriter> gWriter;
// Held while the writer is made or stopped.
std::mutex gWriterLife;
} // namespace

TSaveWriter* GetSaveWriter()
{
    return gWriter.get();
}

void StartSaveWriter()
{
    std::lock_guard<std::mutex> life(gWriterLife);
    if (!gWriter)
        gWriter = std::make_unique<TSaveWriter>();
}

void StopSaveWriter()
{
    // Everything queued is written first, however slowly the disk takes it.
    const WaitForDisk disk;
    std::lock_guard<std::mutex> life(gWriterLife);
    gWriter.reset();
}

void DrainSaves()
{
    if (gWriter)
        gWriter->Drain();
}

namespace {
// The resolved path of a name that may be saved; "" for names the path
// scheme refuses (they are logged where they are opened).
std::string SaveTarget(const std::string& path)
{
    static const std::string kUser = "user:";
    // The prefix is left out of the name check but kept for ResolvePath: "user:a.sav" is checked
    // as "a.sav" and resolved whole.
    const bool user = path.compare(0, kUser.size(), kUser) == 0;
    if (!IsSafeRelativeName(user ? path.substr(kUser.size()) : path))
        return std::string();
    return ResolvePath(path);
}
} // namespace

void WaitForSaveOf(const std::string& path)
{
    if (!gWriter)
        return;
    const std::string target = SaveTarget(path);
    if (!target.empty())
        gWriter->WaitFor(target);
}

bool IsSavePending(const std::string& path)
{
    if (!gWriter)
        return false;
    const std::string target = SaveTarget(path);
    return !target.empty() && gWriter->IsPending(target);
}

void CancelSaveOf(const std::string& path)
{
    if (!gWriter)
        return;
    const std::string target = SaveTarget(path);
    if (!target.empty())
        gWriter->Cancel(target);
}
