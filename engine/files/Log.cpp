#include "engine/files/Log.h"

#include "engine/files/Platform.h"

#include <SDL.h>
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
thread_local std::vector<std::string>* tCapture = nullptr;
} // namespace

TLogCapture::TLogCapture(std::vector<std::string>& lines) : mPrevious(tCapture)
{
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
    std::lock_guard<std::timed_mutex> life(gLife);
    delete gLog;
    gLog = nullptr;
}

void TLog::WriteLast(const std::string& line, std::chrono::milliseconds patience)
{
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += static_cast<size_t>(written);
    }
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
    gLog->WriteToFile(line);
}

void TLog::Printf(const char* format, ...)
{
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
    std::lock_guard<std::timed_mutex> lock(mMutex);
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
    mFile.Flush();
}

void TLog::UserFolderReady()
{
    const bool hasFolder = !TPlatform::Instance()->GetUserFolder().empty();
    std::lock_guard<std::timed_mutex> lock(mMutex);
    mFolderReady = true;
    // Opened without following a link planted in its place.
    if (!hasFolder || !mFile.OpenFile("user:log.txt", true)) {
        mFile.Close();
        SDL_Log("the log file can't be written; the log goes to the terminal only");
    } else {
        std::lock_guard<std::timed_mutex> life(gLife);
        gLastPath = ResolvePath("user:log.txt");
    }
    for (const std::string& line : mPending)
        WriteToFile(line);
    mPending.clear();
}

void LogDebug(TLog*, const char*, ...)
{
}
