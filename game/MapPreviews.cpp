#include "game/MapPreviews.h"

#include "engine/Files.h"
#include "engine/Renderer.h"
#include "engine/SaveWriter.h"
#include "engine/SdlWorkerScope.h"
#include "engine/WorkStop.h"
#include "game/ColorByNumber.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <sys/stat.h>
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

TMapPreviews::TMapPreviews(int size, size_t keepAtMost) : mSize(size), mKeepAtMost(keepAtMost)
{
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers);
    // The loaders are made here: making one looks up shared textures, which
    // only the main thread may do.
    for (unsigned i = 0; i < workers; ++i)
        mLoaders.push_back(std::make_unique<TColorByNumber>());
    for (auto& loader : mLoaders) {
        TColorByNumber* own = loader.get();
        mWorkers.emplace_back([this, own] { Work(*own); });
    }
}

TMapPreviews::~TMapPreviews()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
        mQueue.clear();
    }
    // A preview being made ends at its next step: leaving the map (or the
    // game) never waits for a large picture.
    mWorkStop.Request();
    mWork.notify_all();
    for (std::thread& worker : mWorkers)
        worker.join();
}

int TMapPreviews::RunningWorkers()
{
    return gRunningWorkers.load();
}

void TMapPreviews::Work(TColorByNumber& loader)
{
    const RunningWorker running;
    SdlWorkerScope sdlThread;
    const TWorkStopScope stopScope(mWorkStop);
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mWork.wait(lock, [this] { return mStop || !mQueue.empty(); });
        if (mStop)
            return;
        PreviewKey key = std::move(mQueue.front());
        mQueue.pop_front();
        mMaking.push_back(key);
        lock.unlock();

        // A save of the progress still on its way is waited for, so the
        // stamp and the preview both come from the newest file.
        const std::string progress = key.ProgressPath();
        WaitForSaveOf(progress);
        Made made{key, PicturePreview(), StampOf(progress)};
        made.preview = MakePicturePreview(loader, key.file, key.userFolder, key.freeMode, mSize);

        lock.lock();
        mMaking.erase(std::find(mMaking.begin(), mMaking.end(), key));
        // A preview stopped half-way is never handed over.
        if (mStop || made.preview.stopped)
            return;
        mMade.push_back(std::move(made));
        if (mQueue.empty() && mMaking.empty())
            mIdle.notify_all();
    }
}

void TMapPreviews::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(mMutex);
    mIdle.wait(lock, [this] { return mQueue.empty() && mMaking.empty(); });
}

void TMapPreviews::QueueLocked(const PreviewKey& key)
{
    if (std::find(mQueue.begin(), mQueue.end(), key) != mQueue.end() ||
        std::find(mMaking.begin(), mMaking.end(), key) != mMaking.end())
        return;
    mQueue.push_back(key);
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
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mQueue.erase(std::remove_if(mQueue.begin(), mQueue.end(), [this](const PreviewKey& k) { return !IsWanted(k); }),
                     mQueue.end());
        for (const PreviewKey& key : missing)
            QueueLocked(key);
    }
    mWork.notify_all();
    Trim();
}

void TMapPreviews::Collect()
{
    std::vector<Made> made;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        made.swap(mMade);
    }
    bool requeued = false;
    for (Made& m : made) {
        // The progress may have been saved again while the worker read it.
        const std::string progress = m.key.ProgressPath();
        if (IsSavePending(progress) || StampOf(progress) != m.stamp) {
            if (IsWanted(m.key)) {
                std::lock_guard<std::mutex> lock(mMutex);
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
        mWork.notify_all();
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
