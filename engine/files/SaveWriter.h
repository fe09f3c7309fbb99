#pragma once
// The game's save files are written by one background thread, so a save
// never holds up a frame. Files are written in the order they were first
// handed over; a file handed over again while its older state still waits
// is written once, with the newest state, in the older one's place.
#include <chrono>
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
    // The same for at most patience; false when files still wait.
    bool DrainWithin(std::chrono::milliseconds patience);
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
// From any thread, while the main thread may be held anywhere: waits at most
// patience for every queued save to be written, by the writer's own thread
// (also while StopSaveWriter empties it). False when files still wait.
bool DrainSavesWithin(std::chrono::milliseconds patience);
// Waits until a queued save of path (path scheme applies) is written.
void WaitForSaveOf(const std::string& path);
// A save of path (path scheme applies) is queued or being written: the file
// on disk is not yet its newest state. Never waits.
bool IsSavePending(const std::string& path);
// Drops a queued save of path and waits for one under way (the file is
// about to be deleted).
void CancelSaveOf(const std::string& path);
