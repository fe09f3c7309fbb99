/*
 * Sends each line to SDL's log and to a file in the user's folder. Until UserFolderReady is called
 * the lines also wait in memory, and are then written in their order. A thread with a TLogCapture
 * alive collects its lines in the capture's list instead.
 */
#include "engine/Log.h"

#include "engine/Platform.h"

#include <SDL.h>
#include <cstdarg>
#include <cstdio>

namespace {
TLog* gLog = nullptr;
constexpr size_t kLineBufferSize = 10240;
thread_local std::vector<std::string>* tCapture = nullptr;
} // namespace

TLogCapture::TLogCapture(std::vector<std::string>& lines) : mPrevious(tCapture)
{
    // Captures nest on a thread: the destructor puts the previous one back, so they have to end in
    // reverse order.
    tCapture = &lines;
}

TLogCapture::~TLogCapture()
{
    tCapture = mPrevious;
}

TLog::TLog() = default;

TLog::~TLog()
{
    mFile.Close();
    if (gLog == this)
        gLog = nullptr;
}

TLog* TLog::Instance()
{
    if (!gLog)
        gLog = new TLog();
    return gLog;
}

void TLog::Destroy()
{
    delete gLog;
    gLog = nullptr;
}

void TLog::Printf(const char* format, ...)
{
    // A longer line is cut to fit, at 10239 characters and the closing zero.
    char buffer[kLineBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    Write(buffer);
}

void TLog::Write(const std::string& line)
{
    if (tCapture) {
        tCapture->push_back(line);
        return;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    SDL_Log("%s", line.c_str());
    if (!mFolderReady) {
        if (mPending.size() < 4096)
            mPending.push_back(line);
        return;
    }
    WriteToFile(line);
}

void TLog::WriteToFile(const std::string& line)
{
    if (!mFile.IsOpen())
        return;
    mFile.Write(line.data(), line.size());
    mFile.Write("\n", 1);
    // Flushed after each line, so the lines before a crash have already left the program's buffer.
    mFile.Flush();
}

void TLog::UserFolderReady()
{
    const bool hasFolder = !TPlatform::Instance()->GetUserFolder().empty();
    std::lock_guard<std::mutex> lock(mMutex);
    mFolderReady = true;
    // Opened without following a link planted in its place.
    if (!hasFolder || !mFile.OpenFile("user:log.txt", true)) {
        mFile.Close();
        // Goes to SDL directly, because Printf would lock mMutex again while this thread holds it.
        SDL_Log("the log file can't be written; the log goes to the terminal only");
    }
    for (const std::string& line : mPending)
        WriteToFile(line);
    mPending.clear();
}

void LogDebug(TLog*, const char*, ...)
{
}
