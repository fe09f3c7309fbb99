#include "engine/files/Log.h"

#include "engine/files/Platform.h"
#include "engine/files/SaveWriter.h"
#include "engine/files/StderrWriter.h"
#include "engine/work/ThreadStart.h"

#include <SDL.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <cstdarg>
#include <cstdio>
#include <unistd.h>

namespace {
TLog* gLog = nullptr;
// Held while the instance is deleted, and by WriteLast while it writes.
std::timed_mutex gLife;
// The log file's path once it was opened (under gLife): WriteLast appends
// there after the log was closed.
std::string gLastPath;
constexpr size_t kLineBufferSize = 10240;
// How long the process's last line waits for the log's thread to write it
// after the lines before it.
constexpr std::chrono::seconds kLastLineWait{2};
thread_local std::vector<std::string>* tCapture = nullptr;
// A log whose thread a write never gave back (kept, never deleted).
TLog* gLeftToItsThread = nullptr;
// The file is written by a thread of its own from here on.
std::atomic<bool> gOnThread{false};
std::mutex gHookGuard;
std::function<void()> gWriteHook;

void BeforeFileWrite()
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(gHookGuard);
        hook = gWriteHook;
    }
    if (hook)
        hook();
}
} // namespace

void SetLogWriteHookForTests(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(gHookGuard);
    gWriteHook = std::move(hook);
}

TLogCapture::TLogCapture(std::vector<std::string>& lines) : mPrevious(tCapture)
{
    tCapture = &lines;
}

TLogCapture::~TLogCapture()
{
    tCapture = mPrevious;
}

TLog::TLog()
{
    RouteSdlLogToStderrWriter();
    if (gOnThread.load())
        StartThread();
}

TLog::~TLog()
{
    StopThread();
    mFile.Close();
    if (gLog == this)
        gLog = nullptr;
}

TLog* TLog::Instance()
{
    if (!gLog) {
        gLog = new TLog();
        gLog->TellThreadRefusal();
    }
    return gLog;
}

void TLog::Destroy()
{
    {
        std::lock_guard<std::timed_mutex> life(gLife);
        if (gLog && !gLog->StopThread()) {
            // A write of the file that never came back: the log is left to
            // its thread, and the lines after go to stderr only.
            gLeftToItsThread = gLog;
            gLog = nullptr;
        }
        delete gLog;
        gLog = nullptr;
    }
    // What stderr did not take yet, as far as it takes it now.
    StderrFinalAttempt(std::chrono::milliseconds(250));
}

void TLog::WriteFileOnThread()
{
    gOnThread.store(true);
    TLog* log = Instance();
    {
        std::lock_guard<std::timed_mutex> lock(log->mMutex);
        log->StartThread();
    }
    log->TellThreadRefusal();
}

void TLog::StartThread()
{
    if (mThread.joinable() || mStop)
        return;
    // Without it, lines are written as they come.
    mThreadRefused = TryStartThread(mThread, [this] { Run(); });
}

void TLog::TellThreadRefusal()
{
    std::string refused;
    {
        std::lock_guard<std::timed_mutex> lock(mMutex);
        refused.swap(mThreadRefused);
    }
    if (!refused.empty())
        TellThreadRefused("writing the log", "each line is written to log.txt as it comes", refused);
}

bool TLog::FlushFile()
{
    if (!gLog)
        return true;
    TLog* log = gLog;
    std::unique_lock<std::timed_mutex> lock(log->mMutex);
    if (!log->mThread.joinable())
        return true;
    const TDiskWait disk;
    return log->WaitWritten(lock, log->mHanded);
}

bool TLog::WaitWritten(std::unique_lock<std::timed_mutex>& lock, uint64_t count)
{
    // Every write that comes back is progress, however slow.
    while (mWritten < count) {
        const uint64_t seen = mWritten;
        if (!mChanged.wait_for(lock, kWritePatience, [&] { return mWritten != seen; }))
            return false;
    }
    return true;
}

bool TLog::StopThread()
{
    {
        std::unique_lock<std::timed_mutex> lock(mMutex);
        if (!mThread.joinable())
            return true;
        const TDiskWait disk;
        if (!WaitWritten(lock, mHanded)) {
            mStop = true;
            mChanged.notify_all();
            lock.unlock();
            mThread.detach();
            return false;
        }
        mStop = true;
    }
    mChanged.notify_all();
    mThread.join();
    return true;
}

void TLog::Run()
{
    std::unique_lock<std::timed_mutex> lock(mMutex);
    for (;;) {
        mChanged.wait(lock, [this] { return mStop || !mToWrite.empty(); });
        if (mToWrite.empty())
            return;
        std::vector<std::string> lines;
        lines.swap(mToWrite);
        lock.unlock();
        // What came meanwhile is written in one go, in order.
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        if (mFile.IsOpen()) {
            BeforeFileWrite();
            mFile.Write(text);
        }
        lock.lock();
        mWritten += lines.size();
        mChanged.notify_all();
    }
}

void TLog::WriteLast(const std::string& line, std::chrono::milliseconds patience)
{
    const std::string text = line + "\n";
    // Handed to stderr's writer at once; the process ends after the log's
    // file had its chance, and stderr its last attempt.
    WriteToStderr(text);
    ToFileLast(line, text, patience);
    StderrFinalAttempt(patience);
}

void TLog::ToFileLast(const std::string& line, const std::string& text, std::chrono::milliseconds patience)
{
    std::unique_lock<std::timed_mutex> life(gLife, std::defer_lock);
    if (!life.try_lock_for(patience))
        return;
    if (!gLog) {
        // Closed by the shutdown: the line goes after its last.
        if (gLastPath.empty())
            return;
        const int fd = ::open(gLastPath.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return;
        [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
        ::close(fd);
        return;
    }
    std::unique_lock<std::timed_mutex> lock(gLog->mMutex, std::defer_lock);
    if (!lock.try_lock_for(patience) || !gLog->mFolderReady)
        return;
    if (!gLog->mThread.joinable()) {
        gLog->WriteToFile(line);
        return;
    }
    // After the lines before it, as far as the disk takes them in time.
    gLog->ToFile(line);
    const uint64_t count = gLog->mHanded;
    gLog->mChanged.wait_for(lock, kLastLineWait, [&] { return gLog->mWritten >= count; });
}

void TLog::Printf(const char* format, ...)
{
    char buffer[kLineBufferSize];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    if (static_cast<size_t>(length) < sizeof(buffer)) {
        va_end(again);
        Write(buffer);
        return;
    }
    // A line longer than the buffer (a very long path in it) is written
    // whole.
    std::string line(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(line.data(), line.size(), format, again);
    va_end(again);
    line.resize(static_cast<size_t>(length));
    Write(line);
}

void TLog::Write(const std::string& line)
{
    if (tCapture) {
        tCapture->push_back(line);
        return;
    }
    {
        std::lock_guard<std::timed_mutex> lock(mMutex);
        if (!mFolderReady) {
            if (mPending.size() < 4096)
                mPending.push_back(line);
        } else {
            ToFile(line);
        }
    }
    // The echo on stderr, with no lock of the log's held.
    EchoLogLine(line);
}

void TLog::ToFile(const std::string& line)
{
    if (!mThread.joinable() || mStop) {
        WriteToFile(line);
        return;
    }
    mToWrite.push_back(line);
    ++mHanded;
    mChanged.notify_all();
}

void TLog::WriteToFile(const std::string& line)
{
    if (!mFile.IsOpen())
        return;
    BeforeFileWrite();
    mFile.Write(line + "\n");
}

void TLog::UserFolderReady()
{
    const bool hasFolder = !TPlatform::Instance()->GetUserFolder().empty();
    std::lock_guard<std::timed_mutex> lock(mMutex);
    mFolderReady = true;
    // Opened without following a link planted in its place.
    if (!hasFolder || !mFile.Open("user:log.txt")) {
        mFile.Close();
        SDL_Log("the log file can't be written; the log goes to the terminal only");
    } else {
        std::lock_guard<std::timed_mutex> life(gLife);
        gLastPath = ResolvePath("user:log.txt");
    }
    for (const std::string& line : mPending)
        ToFile(line);
    mPending.clear();
}

void LogDebug(TLog*, const char*, ...)
{
}
