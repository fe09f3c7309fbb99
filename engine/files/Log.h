#pragma once
// The log: "log.txt" in the user folder, written anew at each start, with
// write(2) (no stdio buffer holds its lines). Every line also goes to
// stderr in SDL's log's form, through a writer that never waits on it
// (engine/files/StderrWriter.h), whole however long it is; where someone
// else took SDL's log output, through SDL's log. Lines written before the user folder exists are kept and written
// first when it does.
//
// Once WriteFileOnThread was called (the program does, with its quit's end
// watch), the file is written by a thread of its own, line after line in
// order as they come, so no thread that logs ever waits on the disk under
// the log; the lines are on their way to the file at once, and the
// shutdown waits for every one of them to be written.
#include "engine/files/Files.h"
#include "engine/files/LogFile.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__GNUC__)
#define RZ_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define RZ_PRINTF_FORMAT(fmt, args)
#endif

class TLog
{
public:
    TLog();
    ~TLog();
    TLog(const TLog&) = delete;
    TLog& operator=(const TLog&) = delete;

    // The one instance, created on first use.
    static TLog* Instance();
    // Writes every line still on its way, however slowly the disk takes
    // them (while each write comes back), closes the file and deletes the
    // instance (last step of shutdown); stderr is given what waits for it.
    static void Destroy();
    // From here on the file is written by a thread of its own. Without one
    // (the system refused it) lines are written as they come.
    static void WriteFileOnThread();
    // Waits until every line so far is in the file, while the disk takes
    // them: gives up on a write not back for kWritePatience. A wait on the
    // disk for the quit's end watch. True when everything was written.
    static bool FlushFile();
    static constexpr std::chrono::seconds kWritePatience{10};

    // Writes one printf-style line. Safe to call from any thread.
    void Printf(const char* format, ...) RZ_PRINTF_FORMAT(2, 3);
    // Writes one line as it is.
    void Write(const std::string& line);
    // From a thread that is about to end the process while the main thread
    // may be held anywhere: the line goes to stderr and, when the log and
    // its lock can be had within patience, to the file (its thread gets two
    // seconds for it). Asks nothing of SDL.
    static void WriteLast(const std::string& line, std::chrono::milliseconds patience);

    // The user folder exists: open "user:log.txt" and write what came before.
    void UserFolderReady();
    bool IsFileOpen() const { return mFile.IsOpen(); }

private:
    void WriteToFile(const std::string& line);
    static void ToFileLast(const std::string& line, const std::string& text, std::chrono::milliseconds patience);
    // Hands a line to the file: to the thread, or written at once.
    void ToFile(const std::string& line);
    // Under mMutex.
    void StartThread();
    // Not under mMutex: logs a refusal of the thread StartThread met.
    void TellThreadRefusal();
    void Run();
    bool WaitWritten(std::unique_lock<std::timed_mutex>& lock, uint64_t count);
    // Stops the thread once everything is written; false when a write did
    // not come back (the thread and the log are then left to it).
    bool StopThread();

    // Held only to hand lines over: never across a write.
    std::timed_mutex mMutex;
    TLogFile mFile;
    bool mFolderReady = false;
    std::vector<std::string> mPending;

    // The file's thread: lines handed to it, how many so far, how many it
    // wrote.
    std::condition_variable_any mChanged;
    std::vector<std::string> mToWrite;
    uint64_t mHanded = 0;
    uint64_t mWritten = 0;
    bool mStop = false;
    std::thread mThread;
    // Why the thread was refused, until told.
    std::string mThreadRefused;
};

// For tests: called on the thread that writes the file before each write
// there (a slow disk may be made so); null (the default) turns it off.
void SetLogWriteHookForTests(std::function<void()> hook);

// While one lives, the lines its thread writes to the log are kept in the
// given list instead of written. Work done on a worker thread ahead of time
// keeps its lines so; the thread that takes the work over writes them with
// TLog::Write at the moment the work would have been done there, so the log
// reads as if it had been.
class TLogCapture
{
public:
    explicit TLogCapture(std::vector<std::string>& lines);
    ~TLogCapture();
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

private:
    std::vector<std::string>* mPrevious;
};

// Accepts the arguments of TLog::Printf and writes nothing.
void LogDebug(TLog* log, const char* format, ...) RZ_PRINTF_FORMAT(2, 3);
