#pragma once
// The game's save files are written by one background thread, so a save
// never holds up a frame. Files are written in the order they were first
// handed over; a file handed over again while its older state still waits
// is written once, with the newest state, in the older one's place. When
// the system gives no thread for it, each file is written by the thread
// that hands it over, before Queue returns.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TSaveWriter
{
public:
    // Writes one file: resolved target, the name given for the log, content.
    using WriteFunction =
        std::function<bool(const std::string& target, const std::string& name, const std::vector<uint8_t>& content)>;

    // Starts the thread; by default every file goes through WriteSaveFile.
    explicit TSaveWriter(WriteFunction write = WriteFunction());
    // Writes everything still queued, then stops the thread.
    ~TSaveWriter();
    TSaveWriter(const TSaveWriter&) = delete;
    TSaveWriter& operator=(const TSaveWriter&) = delete;

    // Hands content for target over to the thread (name is for the log).
    void Queue(const std::string& target, const std::string& name, std::vector<uint8_t> content);
    // Waits until every file handed over is written.
    void Drain();
    // Waits until no write of target is queued or under way.
    void WaitFor(const std::string& target);
    // Drops a queued write of target and waits for one under way.
    void Cancel(const std::string& target);
    // A write of target is queued or under way (does not wait).
    bool IsPending(const std::string& target) const;
    // Files written (or failed) so far.
    int WrittenCount() const;

private:
    struct Job
    {
        std::string target;
        std::string name;
        std::vector<uint8_t> content;
    };

    void Run();
    // Without the thread: writes job at once on the calling thread.
    void WriteInCaller(Job job);
    // Writes job with mMutex held by lock on entry and exit, not during.
    void Write(const Job& job, std::unique_lock<std::mutex>& lock);
    bool Pending(const std::string& target) const;

    WriteFunction mWrite;
    mutable std::mutex mMutex;
    std::condition_variable mWork;
    std::condition_variable mDone;
    std::deque<Job> mQueue;
    std::string mWriting;
    bool mBusy = false;
    bool mStop = false;
    int mWritten = 0;
    // Held while a file is written without the thread.
    std::mutex mInCaller;
    std::thread mThread;
};

// The program's save writer, started after the window exists and stopped at
// shutdown; null while it does not run (saves are then written at once).
TSaveWriter* GetSaveWriter();
void StartSaveWriter();
// Writes everything queued and stops the thread.
void StopSaveWriter();
// Waits until every queued save is written (nothing when the writer is off).
void DrainSaves();
// What the quit's end watch reads of the saves, from any thread, while the
// main thread may be held anywhere; nothing here waits on the writer.
//
// Each call of a save's that comes back from the disk (the temporary file's
// open and lock, its truncation, each write, the fsync, the rename, the
// folder's open and fsync) and each file done count one step: the writer
// goes on.
void NoteSaveStep();
uint64_t SaveSteps();
// Files handed over to a writer and not yet written or failed.
int SavesOutstanding();
// Marks the moment a quit began: SavesNotWrittenSince names, after it, the
// files still queued or under way and those whose save failed since (until
// a later save of the same file is written).
uint64_t SaveOutcomeMark();
std::vector<std::string> SavesNotWrittenSince(uint64_t mark);
// The files renamed into place (whole on the disk) whose folder's open or
// fsync has not come back yet. SavesNotWrittenSince does not name them
// (unless a newer state of one is still to be written).
std::vector<std::string> SavesFolderNotFlushed();

// While one lives, the file of name was renamed into place: it is written,
// and its folder is being flushed.
class TSaveRenamed
{
public:
    explicit TSaveRenamed(const std::string& name);
    ~TSaveRenamed();
    TSaveRenamed(const TSaveRenamed&) = delete;
    TSaveRenamed& operator=(const TSaveRenamed&) = delete;

private:
    std::string mName;
};
// A thread waits for the writer (for a file to be written, or for the
// writer to empty its queue and stop), or for the disk otherwise (the log's
// file): it waits on the disk.
bool SomeoneWaitsForSaves();

// While one lives, its thread waits on the disk.
class TDiskWait
{
public:
    TDiskWait();
    ~TDiskWait();
    TDiskWait(const TDiskWait&) = delete;
    TDiskWait& operator=(const TDiskWait&) = delete;
};

// While one lives, a save of name is under way on the disk: begun unless
// the saves were closed (then nothing may be written, and name is counted
// as not written).
class TSaveBegun
{
public:
    explicit TSaveBegun(const std::string& name);
    ~TSaveBegun();
    TSaveBegun(const TSaveBegun&) = delete;
    TSaveBegun& operator=(const TSaveBegun&) = delete;
    explicit operator bool() const { return mBegun; }

private:
    bool mBegun = false;
};
// The process is about to end without the main thread: no save begins from
// here on (those under way go on).
void CloseSaves();
// Saves begun and not yet ended.
int SavesUnderWay();
// Waits until a queued save of path (path scheme applies) is written.
void WaitForSaveOf(const std::string& path);
// A save of path (path scheme applies) is queued or being written: the file
// on disk is not yet its newest state. Never waits.
bool IsSavePending(const std::string& path);
// Drops a queued save of path and waits for one under way (the file is
// about to be deleted).
void CancelSaveOf(const std::string& path);
