#include "engine/files/SaveWriter.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Files.h"
#include "engine/work/SdlWorkerScope.h"

#include <algorithm>
#include <memory>

TSaveWriter::TSaveWriter(WriteFunction write) : mWrite(std::move(write))
{
    if (!mWrite)
        mWrite = WriteSaveFile;
    mThread = std::thread([this] { Run(); });
}

TSaveWriter::~TSaveWriter()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWork.notify_all();
    mThread.join();
}

void TSaveWriter::Queue(const std::string& target, const std::string& name, std::vector<uint8_t> content)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto queued =
            std::find_if(mQueue.begin(), mQueue.end(), [&](const Job& job) { return job.target == target; });
        if (queued != mQueue.end()) {
            queued->name = name;
            queued->content = std::move(content);
            return;
        }
        mQueue.push_back(Job{target, name, std::move(content)});
    }
    mWork.notify_one();
}

bool TSaveWriter::Pending(const std::string& target) const
{
    if (mBusy && mWriting == target)
        return true;
    return std::any_of(mQueue.begin(), mQueue.end(), [&](const Job& job) { return job.target == target; });
}

void TSaveWriter::Drain()
{
    std::unique_lock<std::mutex> lock(mMutex);
    mDone.wait(lock, [this] { return mQueue.empty() && !mBusy; });
}

bool TSaveWriter::DrainWithin(std::chrono::milliseconds patience)
{
    std::unique_lock<std::mutex> lock(mMutex);
    return mDone.wait_for(lock, patience, [this] { return mQueue.empty() && !mBusy; });
}

void TSaveWriter::WaitFor(const std::string& target)
{
    std::unique_lock<std::mutex> lock(mMutex);
    mDone.wait(lock, [&] { return !Pending(target); });
}

void TSaveWriter::Cancel(const std::string& target)
{
    std::unique_lock<std::mutex> lock(mMutex);
    mQueue.erase(std::remove_if(mQueue.begin(), mQueue.end(), [&](const Job& job) { return job.target == target; }),
                 mQueue.end());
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

void TSaveWriter::Run()
{
    SdlWorkerScope sdlThread;
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mWork.wait(lock, [this] { return mStop || !mQueue.empty(); });
        // Stopping still writes everything that was handed over.
        if (mQueue.empty())
            return;
        Job job = std::move(mQueue.front());
        mQueue.pop_front();
        mBusy = true;
        mWriting = job.target;
        lock.unlock();
        mWrite(job.target, job.name, job.content);
        lock.lock();
        mBusy = false;
        mWriting.clear();
        ++mWritten;
        mDone.notify_all();
    }
}

namespace {
std::unique_ptr<TSaveWriter> gWriter;
// Held while the writer is made or stopped, and by DrainSavesWithin.
std::timed_mutex gWriterLife;
} // namespace

TSaveWriter* GetSaveWriter()
{
    return gWriter.get();
}

void StartSaveWriter()
{
    std::lock_guard<std::timed_mutex> life(gWriterLife);
    if (!gWriter)
        gWriter = std::make_unique<TSaveWriter>();
}

void StopSaveWriter()
{
    std::lock_guard<std::timed_mutex> life(gWriterLife);
    gWriter.reset();
}

bool DrainSavesWithin(std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::unique_lock<std::timed_mutex> life(gWriterLife, std::defer_lock);
    // Not had in time: StopSaveWriter is writing what was queued.
    if (!life.try_lock_until(deadline))
        return false;
    if (!gWriter)
        return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return gWriter->DrainWithin(std::max(left, std::chrono::milliseconds(0)));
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
