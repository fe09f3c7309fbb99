#pragma once
// The map boxes' previews. Each is made whole on a worker thread (picture,
// progress, outline, scaled to the box) while the page already shows, and
// the main thread only uploads it when it is ready. Uploaded previews are
// kept, so a page seen before opens with its previews at once; a kept
// preview is shown again only while its picture's progress file is the one
// it was made from. When the system gives no thread for a worker, the main
// thread makes the page's previews itself as the page opens.
#include "engine/images/Texture.h"
#include "engine/work/WorkerThread.h"
#include "game/PicturePreview.h"

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TColorByNumber;

// Which preview: a picture as a player has painted it in one mode.
struct PreviewKey
{
    std::string file;
    std::string userFolder;
    bool freeMode = false;

    bool operator<(const PreviewKey& other) const;
    bool operator==(const PreviewKey& other) const;
    // The progress file the preview shows.
    std::string ProgressPath() const;
};

// What a file on disk was when it was read: a save replaces the file, so a
// new save gives a new stamp.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    int64_t modifiedNs = 0;
    int64_t size = 0;

    bool operator==(const FileStamp& other) const;
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};
// The stamp of a file (path scheme applies).
FileStamp StampOf(const std::string& path);

class TMapPreviews
{
public:
    // A preview ready to show.
    struct Ready
    {
        // Null when the picture could not be loaded: the box shows no
        // preview.
        TexturePtr texture;
        bool complete = false;
    };

    // Previews are size x size; at most keepAtMost are kept beyond the
    // ones of the page shown.
    TMapPreviews(int size, size_t keepAtMost);
    // Drops the work still queued, stops the previews being made at their
    // next step and waits for the workers to end. At a quit they are
    // waited for as every worker is: one that does not end in time (a
    // decoder stuck in a file system that doesn't answer) is left behind
    // with what it shares, which it keeps alive.
    ~TMapPreviews();
    TMapPreviews(const TMapPreviews&) = delete;
    TMapPreviews& operator=(const TMapPreviews&) = delete;

    // The previews of the page about to show: kept ones still up to date
    // are ready at once, the others are queued for the workers; work queued
    // for pictures no longer wanted is dropped.
    void Want(const std::vector<PreviewKey>& keys);
    // Main thread: uploads the previews the workers finished and answers
    // the preview of key when it is ready.
    bool Find(const PreviewKey& key, Ready& out);
    // Forgets every kept preview (their textures are gone); the next Want
    // has them made again.
    void Forget();
    // Keeps only the previews of these pictures (the map is going away for
    // a while).
    void KeepOnly(const std::vector<PreviewKey>& keys);
    size_t KeptCount() const { return mKept.size(); }
    // Waits until no preview is queued or being made: the next Find has
    // every preview asked for (tests wait for the workers so rather than
    // running frames until they are done).
    void WaitUntilIdle();
    // Preview workers of every map running in the process (tests).
    static int RunningWorkers();
    size_t WorkerCount() const { return mWorkers.size(); }

private:
    struct Made
    {
        PreviewKey key;
        PicturePreview preview;
        FileStamp stamp;
    };
    struct Kept
    {
        Ready ready;
        FileStamp stamp;
        uint64_t lastUse = 0;
    };
    // What the workers share with the map.
    struct Shared;

    static void Work(const std::shared_ptr<Shared>& shared, TColorByNumber& loader);
    // Queues the key unless it is queued or being made already (the lock
    // held).
    void QueueLocked(const PreviewKey& key);
    // Without workers: makes the previews of keys on this thread.
    void MakeHere(const std::vector<PreviewKey>& keys);
    void Collect();
    bool IsWanted(const PreviewKey& key) const;
    void Trim();

    const size_t mKeepAtMost;
    std::shared_ptr<Shared> mShared;
    std::vector<TWorkerThread> mWorkers;

    // Main thread only.
    std::vector<PreviewKey> mWanted;
    std::map<PreviewKey, Kept> mKept;
    uint64_t mUses = 0;
};
