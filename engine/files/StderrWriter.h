#pragma once
// What the game says on stderr (the log's echo through SDL's log, SDL's own
// lines, the watches' lines, what a library writes while stderr is put
// aside) never holds the thread that says it. stderr may take nothing for
// a long time: a pipe or a socket whose reader stopped reading, a terminal
// stopped by Ctrl+S. So text is handed to a writer that writes at once what
// stderr takes without waiting, and keeps the rest, in order, in a bounded
// queue that a thread of its own writes as stderr takes it. Text past the
// bound is dropped and counted; where it would have been, one line says how
// many lines were not shown once stderr takes bytes again. The log's file
// keeps every line.
//
// Against a pipe or a terminal the writer writes through a descriptor of
// its own, opened anew on the same pipe or terminal without waiting
// (/proc/self/fd), so nothing changes for other writers of stderr; against a
// socket it sends without waiting. Against a pipe or a socket whose fill it
// can see it leaves a little room free, so that the count of lines not shown
// still fits at the process's end (FinalAttempt). A regular file waits for
// its disk, which may be slow or never answer: only the writer's thread
// writes there (in place only where the system refused the writer one).
// Every descriptor written to is the writer's own (a duplicate, or the
// non-blocking one), so a write that never comes back holds nothing that
// another thread needs.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

class TStderrWriter
{
public:
    // About this much text waits while stderr takes nothing.
    static constexpr size_t kQueueBytes = 256 * 1024;

    // Writes to the descriptor target() answers at each write (-1: none,
    // text is dropped silently).
    using Target = int (*)();
    explicit TStderrWriter(Target target, size_t bound = kQueueBytes);
    // Stops the thread; what still waits is not written.
    ~TStderrWriter();
    TStderrWriter(const TStderrWriter&) = delete;
    TStderrWriter& operator=(const TStderrWriter&) = delete;

    // Hands text over (normally whole lines); never waits on stderr.
    void Put(const std::string& text);
    // In place, without waiting on stderr: what waits and fits, and, when
    // something was dropped or does not fit, the line that counts it, using
    // the room kept for it; what only the writer's thread writes (a regular
    // file, a pipe without a descriptor of the writer's own) is left to it.
    // The process ends after this.
    void FinalAttempt();
    // Waits up to patience while stderr takes what waits; true once nothing
    // waits.
    bool WaitEmpty(std::chrono::milliseconds patience);
    // Lines dropped so far.
    uint64_t Dropped() const;

    // The line that says count lines were not shown.
    static std::string DroppedLine(uint64_t count);

private:
    friend void SetStderrElsewhere(int fd);

    // What the descriptor written to is: none; a pipe or terminal of the
    // writer's own that never waits; a socket; a regular file; a pipe or
    // terminal that may wait (only the thread writes there).
    enum class Kind { None, NonBlocking, Socket, File, Blocking };
    struct Entry
    {
        std::string text;
        // A place of dropped text: how many lines (text empty).
        uint64_t dropped = 0;
    };
    enum class Outcome { Written, Full, Failed };

    // Under mOut: the descriptor for target's stderr, opened anew when
    // stderr changed.
    void Follow();
    // Under mOut: closes the descriptor of the writer's own.
    void CloseOwn();
    // Under mOut: writes what waits until stderr takes no more.
    Outcome WriteQueued(bool final);
    // Under mOut: one write of text from offset; bytes taken, 0 when full,
    // -1 on failure.
    ssize_t WriteSome(const char* data, size_t size, bool final);
    // Under mOut: room left before the room kept for the count.
    bool HasRoomFor(size_t size) const;
    // Under mMutex: the reason the thread was refused, empty when it started.
    std::string StartThread();
    void Run();
    // Sets where (the target's choice) under mOut.
    void Retarget(int fd, std::atomic<int>& where);

    Target mTarget;
    const size_t mBound;

    // The queue.
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<Entry> mQueue;
    size_t mQueuedBytes = 0;
    // Bytes of the first entry already written.
    size_t mFrontDone = 0;
    uint64_t mDropped = 0;
    bool mStop = false;
    bool mThreadTried = false;
    // The system refused the writer its thread: a regular file is then
    // written in place.
    std::atomic<bool> mThreadRefused{false};

    // The descriptor written to, by whoever holds mOut.
    std::timed_mutex mOut;
    int mFd = -1;
    Kind mKind = Kind::None;
    dev_t mDev = 0;
    ino_t mIno = 0;
    bool mFollowed = false;
    bool mPipe = false;
    // mFd is the writer's own (closed when stderr moves).
    bool mOwn = false;

    std::thread mThread;
};

// The process's stderr writer (made on first use, never destroyed): it
// writes to descriptor 2, or where stderr went while it is put aside.
void WriteToStderr(const std::string& text);
// The process ends: the final attempt, in place, after waiting up to
// patience for stderr to take what waits. The end of the process through
// exit() makes it by itself, with a second's patience.
void StderrFinalAttempt(std::chrono::milliseconds patience = std::chrono::milliseconds(0));
// Waits up to patience while stderr takes what waits; true once nothing
// waits. Never longer: stderr may be a pipe nobody reads.
bool WaitStderrTaken(std::chrono::milliseconds patience);
// For tests: called on the thread that writes before each write to a
// regular file under stderr (a slow disk may be made so); null (the
// default) turns it off.
void SetStderrFileWriteHookForTests(std::function<void()> hook);
// Where stderr went while descriptor 2 is put aside (-1: descriptor 2
// again). The descriptor stays open until this is called again.
void SetStderrElsewhere(int fd);
// SDL's log output goes to the writer, as SDL would have written it (unless
// an output of someone else's is set).
void RouteSdlLogToStderrWriter();
// One line of the game's log to SDL's log: while its output is the
// writer's, straight to the writer in SDL's form and whole (SDL cuts a
// message at its own bound); otherwise through SDL_Log.
void EchoLogLine(const std::string& line);
