#include "game/MapPreviews.h"

#include "engine/files/Files.h"
#include "engine/images/Renderer.h"
#include "engine/files/SaveWriter.h"
#include "engine/work/SdlWorkerScope.h"
#include "engine/work/WorkStop.h"
#include "engine/work/WorkerWait.h"
#include "game/ColorByNumber.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <tuple>

namespace {
// A page holds eight boxes: more workers than that would wait.
constexpr unsigned kMostWorkers = 8;

std::atomic<int> gRunningWorkers{0};

// Counts a worker from its start to its end.
class RunningWorker
{
public:
    RunningWorker() { ++gRunningWorkers; }
    ~RunningWorker() { --gRunningWorkers; }
    RunningWorker(const RunningWorker&) = delete;
    RunningWorker& operator=(const RunningWorker&) = delete;
};

TexturePtr Upload(SDL_Surface* surface)
{
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!surface || !renderer)
        return TexturePtr();
    SDL_Texture* sdl = SDL_CreateTextureFromSurface(renderer, surface);
    if (!sdl)
        return TexturePtr();
    TexturePtr texture = TexturePtr::CreateEmpty();
    texture->Adopt(sdl);
    return texture;
}
} // namespace

bool PreviewKey::operator<(const PreviewKey& other) const
{
    return std::tie(file, userFolder, freeMode) < std::tie(other.file, other.userFolder, other.freeMode);
}

bool PreviewKey::operator==(const PreviewKey& other) const
{
    return file == other.file && userFolder == other.userFolder && freeMode == other.freeMode;
}

std::string PreviewKey::ProgressPath() const
{
    const std::string path = PictureProgressPath(file, userFolder);
    return freeMode ? FreeProgressPath(path) : path;
}

bool FileStamp::operator==(const FileStamp& other) const
{
    return exists == other.exists && device == other.device && inode == other.inode &&
           modifiedNs == other.modifiedNs && size == other.size;
}

FileStamp StampOf(const std::string& path)
{
    FileStamp stamp;
    const std::string resolved = ResolvePath(path);
    struct stat info{};
    if (resolved.empty() || ::stat(resolved.c_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.size = static_cast<int64_t>(info.st_size);
    return stamp;
}

// The queue, the previews made and the stop live as long as the last worker:
// a worker left behind at a quit reaches none of the map it worked for.
struct TMapPreviews::Shared
{
    explicit Shared(int previewSize) : size(previewSize) {}

    const int size;
    // Made here on the main thread: making one looks up shared textures,
    // which only the main thread may do.
    std::vector<std::unique_ptr<TColorByNumber>> loaders;

    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable idle;
    std::condition_variable ended;
    std::deque<PreviewKey> queue;
    std::vector<PreviewKey> making;
    std::vector<Made> made;
    bool stop = false;
    // Workers of this map that have not ended yet.
    size_t running = 0;
    // The workers' loads stop at their next step once it is requested.
    TWorkStop workStop;
};

TMapPreviews::TMapPreviews(int size, size_t keepAtMost)
    : mKeepAtMost(keepAtMost), mShared(std::make_shared<Shared>(size))
{
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers);
    for (unsigned i = 0; i < workers; ++i)
        mShared->loaders.push_back(std::make_unique<TColorByNumber>());
    std::lock_guard<std::mutex> lock(mShared->mutex);
    for (auto& loader : mShared->loaders) {
        TColorByNumber* own = loader.get();
        ++mShared->running;
        TWorkerThread worker("the map's previews", "the previews are made as each page opens",
                             [shared = mShared, own] { Work(shared, *own); });
        if (!worker.Joinable()) {
            --mShared->running;
            break;
        }
        mWorkers.push_back(std::move(worker));
    }
}

TMapPreviews::~TMapPreviews()
{
    Shared& shared = *mShared;
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.stop = true;
        shared.queue.clear();
    }
    // A preview being made ends at its next step: leaving the map (or the
    // game) never waits for a large picture.
    shared.workStop.Request();
    shared.work.notify_all();
    const bool ended = WaitForWorkerUnlessQuit([&shared](std::chrono::milliseconds slice) {
        std::unique_lock<std::mutex> lock(shared.mutex);
        return shared.ended.wait_for(lock, slice, [&shared] { return shared.running == 0; });
    });
    if (ended) {
        for (TWorkerThread& worker : mWorkers)
            worker.Join();
        return;
    }
    // Given up at a quit: what the workers share stays until the process
    // ends, so none of them ever frees the loaders off the main thread.
    for (TWorkerThread& worker : mWorkers)
        AbandonWorker(std::move(worker), mShared);
}

int TMapPreviews::RunningWorkers()
{
    return gRunningWorkers.load();
}

void TMapPreviews::Work(const std::shared_ptr<Shared>& own, TColorByNumber& loader)
{
    const RunningWorker running;
    SdlWorkerScope sdlThread;
    Shared& shared = *own;
    const TWorkStopScope stopScope(shared.workStop);
    std::unique_lock<std::mutex> lock(shared.mutex);
    // Told under the lock, as the worker's last use of what it shares.
    struct EndTold
    {
        Shared& shared;
        ~EndTold()
        {
            --shared.running;
            shared.ended.notify_all();
        }
    } endTold{shared};
    for (;;) {
        shared.work.wait(lock, [&shared] { return shared.stop || !shared.queue.empty(); });
        if (shared.stop)
            return;
        PreviewKey key = std::move(shared.queue.front());
        shared.queue.pop_front();
        shared.making.push_back(key);
        lock.unlock();

        // A save of the progress still on its way is waited for, so the
        // stamp and the preview both come from the newest file.
        const std::string progress = key.ProgressPath();
        WaitForSaveOf(progress);
        Made made{key, PicturePreview(), StampOf(progress)};
        made.preview = MakePicturePreview(loader, key.file, key.userFolder, key.freeMode, shared.size);

        lock.lock();
        shared.making.erase(std::find(shared.making.begin(), shared.making.end(), key));
        // A preview stopped half-way is never handed over.
        if (shared.stop || made.preview.stopped)
            return;
        shared.made.push_back(std::move(made));
        if (shared.queue.empty() && shared.making.empty())
            shared.idle.notify_all();
    }
}

void TMapPreviews::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(mShared->mutex);
    mShared->idle.wait(lock, [this] { return mShared->queue.empty() && mShared->making.empty(); });
}

void TMapPreviews::QueueLocked(const PreviewKey& key)
{
    std::deque<PreviewKey>& queue = mShared->queue;
    const std::vector<PreviewKey>& making = mShared->making;
    if (std::find(queue.begin(), queue.end(), key) != queue.end() ||
        std::find(making.begin(), making.end(), key) != making.end())
        return;
    queue.push_back(key);
}

bool TMapPreviews::IsWanted(const PreviewKey& key) const
{
    return std::find(mWanted.begin(), mWanted.end(), key) != mWanted.end();
}

void TMapPreviews::Want(const std::vector<PreviewKey>& keys)
{
    mWanted = keys;
    Collect();
    std::vector<PreviewKey> missing;
    for (const PreviewKey& key : keys) {
        const auto kept = mKept.find(key);
        if (kept != mKept.end()) {
            const std::string progress = key.ProgressPath();
            if (!IsSavePending(progress) && StampOf(progress) == kept->second.stamp) {
                kept->second.lastUse = ++mUses;
                continue;
            }
            mKept.erase(kept);
        }
        missing.push_back(key);
    }
    if (mWorkers.empty()) {
        MakeHere(missing);
        Trim();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mShared->mutex);
        std::deque<PreviewKey>& queue = mShared->queue;
        queue.erase(std::remove_if(queue.begin(), queue.end(), [this](const PreviewKey& k) { return !IsWanted(k); }),
                    queue.end());
        for (const PreviewKey& key : missing)
            QueueLocked(key);
    }
    mShared->work.notify_all();
    Trim();
}

void TMapPreviews::MakeHere(const std::vector<PreviewKey>& keys)
{
    Shared& shared = *mShared;
    // Under a stop that answers to a quit, as the main thread's loads are.
    const TQuitPatienceScope patience;
    for (const PreviewKey& key : keys) {
        const std::string progress = key.ProgressPath();
        WaitForSaveOf(progress);
        Made made{key, PicturePreview(), StampOf(progress)};
        made.preview = MakePicturePreview(*shared.loaders.front(), key.file, key.userFolder, key.freeMode, shared.size);
        if (made.preview.stopped)
            break;
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.made.push_back(std::move(made));
    }
    Collect();
}

void TMapPreviews::Collect()
{
    std::vector<Made> made;
    {
        std::lock_guard<std::mutex> lock(mShared->mutex);
        made.swap(mShared->made);
    }
    bool requeued = false;
    for (Made& m : made) {
        // The progress may have been saved again while the worker read it.
        const std::string progress = m.key.ProgressPath();
        if (IsSavePending(progress) || StampOf(progress) != m.stamp) {
            if (IsWanted(m.key)) {
                std::lock_guard<std::mutex> lock(mShared->mutex);
                QueueLocked(m.key);
                requeued = true;
            }
            continue;
        }
        Kept& kept = mKept[m.key];
        kept.ready.texture = Upload(m.preview.image.get());
        kept.ready.complete = m.preview.complete;
        kept.stamp = m.stamp;
        kept.lastUse = ++mUses;
    }
    if (requeued)
        mShared->work.notify_all();
    if (!made.empty())
        Trim();
}

bool TMapPreviews::Find(const PreviewKey& key, Ready& out)
{
    Collect();
    const auto kept = mKept.find(key);
    if (kept == mKept.end())
        return false;
    kept->second.lastUse = ++mUses;
    out = kept->second.ready;
    return true;
}

void TMapPreviews::Forget()
{
    Collect();
    mKept.clear();
}

void TMapPreviews::KeepOnly(const std::vector<PreviewKey>& keys)
{
    for (auto it = mKept.begin(); it != mKept.end();) {
        if (std::find(keys.begin(), keys.end(), it->first) == keys.end())
            it = mKept.erase(it);
        else
            ++it;
    }
}

void TMapPreviews::Trim()
{
    while (mKept.size() > mKeepAtMost + mWanted.size()) {
        auto oldest = mKept.end();
        for (auto it = mKept.begin(); it != mKept.end(); ++it) {
            if (!IsWanted(it->first) && (oldest == mKept.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        }
        if (oldest == mKept.end())
            return;
        mKept.erase(oldest);
    }
}
