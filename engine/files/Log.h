#pragma once
// The log: "log.txt" in the user folder, written anew at each start. Every
// line also goes to SDL's log and is flushed at once. Lines written before the
// user folder exists are kept and written first when it does.
#include "engine/files/Files.h"

#include <chrono>
#include <mutex>
#include <string>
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
    // Closes the file and deletes the instance (last step of shutdown).
    static void Destroy();

    // Writes one printf-style line. Safe to call from any thread.
    void Printf(const char* format, ...) RZ_PRINTF_FORMAT(2, 3);
    // Writes one line as it is.
    void Write(const std::string& line);
    // From a thread that is about to end the process while the main thread
    // may be held anywhere: the line goes to stderr and, when the log and
    // its lock can be had within patience, to the file. Asks nothing of SDL.
    static void WriteLast(const std::string& line, std::chrono::milliseconds patience);

    // The user folder exists: open "user:log.txt" and write what came before.
    void UserFolderReady();
    bool IsFileOpen() const { return mFile.IsOpen(); }

private:
    void WriteToFile(const std::string& line);

    std::timed_mutex mMutex;
    TFile mFile;
    bool mFolderReady = false;
    std::vector<std::string> mPending;
};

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
