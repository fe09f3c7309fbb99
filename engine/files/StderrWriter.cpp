#include "engine/files/StderrWriter.h"

#include "engine/work/ThreadStart.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Room kept free in a socket's send buffer for the count: a short message
// takes about a kilobyte of the buffer with the kernel's bookkeeping.
constexpr int kSocketRoom = 4096;
constexpr size_t kSocketOverhead = 1024;
// Room kept free in a pipe: an eighth of it, within these bounds (a pipe
// fills by pages, whose ends a line that does not fit leaves unused).
constexpr int kPipeRoomMin = 256;
constexpr int kPipeRoomMax = 8192;
// How often the thread tries again while stderr takes nothing.
constexpr auto kRetry = 50ms;

thread_local bool tWriterThread = false;

uint64_t LinesIn(const std::string& text)
{
    const auto lines = static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n'));
    return std::max<uint64_t>(lines, 1);
}

} // namespace

TStderrWriter::TStderrWriter(Target target, size_t bound) : mTarget(target), mBound(bound)
{
}

TStderrWriter::~TStderrWriter()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mChanged.notify_all();
    if (mThread.joinable())
        mThread.join();
    if (mKind == Kind::NonBlocking && mFd >= 0)
        ::close(mFd);
}

std::string TStderrWriter::DroppedLine(uint64_t count)
{
    return "(" + std::to_string(count) + (count == 1 ? " line" : " lines") + " not shown: stderr took nothing)\n";
}

uint64_t TStderrWriter::Dropped() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mDropped;
}

void TStderrWriter::Put(const std::string& text)
{
    if (text.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mQueuedBytes + text.size() > mBound) {
            const uint64_t lines = LinesIn(text);
            mDropped += lines;
            // One place for every line dropped since the last one kept.
            if (!mQueue.empty() && mQueue.back().text.empty())
                mQueue.back().dropped += lines;
            else
                mQueue.push_back(Entry{std::string(), lines});
        } else {
            mQueue.push_back(Entry{text, 0});
            mQueuedBytes += text.size();
        }
    }
    // In place, as far as stderr takes it without waiting. Whoever writes
    // looks again once it let go, so a line handed over meanwhile is not
    // left behind.
    for (;;) {
        std::unique_lock<std::timed_mutex> out(mOut, std::try_to_lock);
        if (!out.owns_lock())
            break;
        Follow();
        const Outcome outcome = WriteQueued(false);
        out.unlock();
        std::lock_guard<std::mutex> lock(mMutex);
        if (mQueue.empty()) {
            mChanged.notify_all();
            return;
        }
        if (outcome != Outcome::Written)
            break;
    }
    std::string refused;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mQueue.empty())
            return;
        if (!mThreadTried)
            refused = StartThread();
        mChanged.notify_all();
    }
    // Its line comes through here too: told once the queue is let go.
    if (!refused.empty())
        TellThreadRefused("writing stderr", "what stderr does not take at once waits for the next line", refused);
}

std::string TStderrWriter::StartThread()
{
    mThreadTried = true;
    // Without it, what waits is written by the next line's writer.
    return TryStartThread(mThread, [this] { Run(); });
}

void TStderrWriter::Run()
{
    tWriterThread = true;
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mStop) {
        if (mQueue.empty()) {
            mChanged.wait(lock, [this] { return mStop || !mQueue.empty(); });
            continue;
        }
        lock.unlock();
        Outcome outcome = Outcome::Written;
        {
            std::lock_guard<std::timed_mutex> out(mOut);
            Follow();
            outcome = WriteQueued(false);
        }
        lock.lock();
        mChanged.notify_all();
        if (outcome != Outcome::Written && !mQueue.empty())
            mChanged.wait_for(lock, kRetry, [this] { return mStop; });
    }
}

bool TStderrWriter::WaitEmpty(std::chrono::milliseconds patience)
{
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, patience, [this] { return mQueue.empty(); });
}

void TStderrWriter::Follow()
{
    const int target = mTarget ? mTarget() : -1;
    struct stat info{};
    if (target < 0 || ::fstat(target, &info) != 0) {
        if (mKind == Kind::NonBlocking && mFd >= 0)
            ::close(mFd);
        mFd = -1;
        mKind = Kind::None;
        mFollowed = false;
        return;
    }
    const bool same = mFollowed && info.st_dev == mDev && info.st_ino == mIno;
    if (same && mKind != Kind::NonBlocking) {
        // The descriptor's number is written to: it may have moved.
        mFd = target;
        return;
    }
    if (same)
        return;
    if (mKind == Kind::NonBlocking && mFd >= 0)
        ::close(mFd);
    mFollowed = true;
    mDev = info.st_dev;
    mIno = info.st_ino;
    mFd = target;
    if (S_ISSOCK(info.st_mode)) {
        mKind = Kind::Socket;
    } else if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
        // The same pipe or terminal, through an open file of the writer's
        // own that never waits; the other writers' stays as it was.
        const std::string self = "/proc/self/fd/" + std::to_string(target);
        const int own = ::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (own >= 0) {
            mFd = own;
            mKind = Kind::NonBlocking;
        } else {
            mKind = Kind::Blocking;
        }
    } else {
        mKind = Kind::File;
    }
    mPipe = S_ISFIFO(info.st_mode);
}

bool TStderrWriter::HasRoomFor(size_t size) const
{
    if (mKind == Kind::Socket) {
        int buffer = 0;
        socklen_t length = sizeof(buffer);
        int queued = 0;
        if (::getsockopt(mFd, SOL_SOCKET, SO_SNDBUF, &buffer, &length) != 0 || ::ioctl(mFd, SIOCOUTQ, &queued) != 0)
            return true;
        return static_cast<long long>(queued) + static_cast<long long>(size + kSocketOverhead) + kSocketRoom <=
               buffer;
    }
    if (mKind == Kind::NonBlocking && mPipe) {
        const int capacity = ::fcntl(mFd, F_GETPIPE_SZ);
        int queued = 0;
        if (capacity <= 0 || ::ioctl(mFd, FIONREAD, &queued) != 0)
            return true;
        const int room = std::clamp(capacity / 8, kPipeRoomMin, kPipeRoomMax);
        return static_cast<long long>(queued) + static_cast<long long>(size) + room <= capacity;
    }
    return true;
}

ssize_t TStderrWriter::WriteSome(const char* data, size_t size, bool final)
{
    if (mKind == Kind::None)
        return static_cast<ssize_t>(size);
    // The room kept is for the count alone.
    if (!final && !HasRoomFor(size))
        return 0;
    // Only a thread of the writer's own may wait on stderr.
    if (mKind == Kind::Blocking && !tWriterThread)
        return 0;
    for (;;) {
        const ssize_t written = mKind == Kind::Socket ? ::send(mFd, data, size, MSG_DONTWAIT)
                                                      : ::write(mFd, data, size);
        if (written >= 0)
            return written;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

TStderrWriter::Outcome TStderrWriter::WriteQueued(bool final)
{
    for (;;) {
        std::string text;
        size_t done = 0;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mQueue.empty())
                return Outcome::Written;
            Entry& front = mQueue.front();
            if (front.text.empty()) {
                // The count is told as it stands now; later drops get a
                // place of their own.
                front.text = DroppedLine(front.dropped);
                front.dropped = 0;
                mQueuedBytes += front.text.size();
            }
            text = front.text;
            done = mFrontDone;
        }
        const ssize_t written = WriteSome(text.data() + done, text.size() - done, final);
        if (written == 0)
            return Outcome::Full;
        std::lock_guard<std::mutex> lock(mMutex);
        if (written < 0) {
            // stderr refuses text (closed, broken): what waits is let go.
            mQueue.clear();
            mQueuedBytes = 0;
            mFrontDone = 0;
            return Outcome::Failed;
        }
        mFrontDone += static_cast<size_t>(written);
        if (mFrontDone >= mQueue.front().text.size()) {
            mQueuedBytes -= std::min(mQueuedBytes, mQueue.front().text.size());
            mQueue.pop_front();
            mFrontDone = 0;
        }
    }
}

void TStderrWriter::FinalAttempt()
{
    std::unique_lock<std::timed_mutex> out(mOut, std::defer_lock);
    if (!out.try_lock_for(100ms))
        return;
    Follow();
    if (WriteQueued(false) != Outcome::Full)
        return;
    // What does not fit is counted with what was dropped before it, in
    // the room kept for that.
    uint64_t notShown = 0;
    bool midLine = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        midLine = mFrontDone > 0;
        for (const Entry& entry : mQueue)
            notShown += entry.text.empty() ? entry.dropped : LinesIn(entry.text);
        mQueue.clear();
        mQueuedBytes = 0;
        mFrontDone = 0;
    }
    const std::string line = (midLine ? "\n" : "") + DroppedLine(notShown);
    [[maybe_unused]] const ssize_t written = WriteSome(line.data(), line.size(), true);
}

// ---- The process's writer ---------------------------------------------------

namespace {

std::atomic<int> gElsewhere{-1};

int ProcessStderr()
{
    const int elsewhere = gElsewhere.load();
    return elsewhere >= 0 ? elsewhere : STDERR_FILENO;
}

std::mutex gProcessGuard;
TStderrWriter* gProcess = nullptr;
pid_t gProcessPid = 0;
// Writers of the processes this one was copied from (their threads did not
// come along): kept, never used.
std::vector<TStderrWriter*>* gInherited = nullptr;

TStderrWriter& ProcessWriter()
{
    std::lock_guard<std::mutex> guard(gProcessGuard);
    const pid_t pid = ::getpid();
    if (gProcess && gProcessPid != pid) {
        if (!gInherited)
            gInherited = new std::vector<TStderrWriter*>();
        gInherited->push_back(gProcess);
        gProcess = nullptr;
    }
    if (!gProcess) {
        gProcess = new TStderrWriter(&ProcessStderr);
        gProcessPid = pid;
    }
    return *gProcess;
}

// SDL's own output, as SDL starts with it.
SDL_LogOutputFunction gSdlOwnOutput = [] {
    SDL_LogOutputFunction own = nullptr;
    void* data = nullptr;
    SDL_LogGetOutputFunction(&own, &data);
    return own;
}();

void SdlOutput(void*, int, SDL_LogPriority priority, const char* message)
{
    static const char* const kPrefixes[] = {"", "VERBOSE", "DEBUG", "INFO", "WARN", "ERROR", "CRITICAL"};
    const int index = static_cast<int>(priority);
    const char* prefix = index > 0 && index < static_cast<int>(std::size(kPrefixes)) ? kPrefixes[index] : "INFO";
    WriteToStderr(std::string(prefix) + ": " + (message ? message : "") + "\n");
}

} // namespace

void TStderrWriter::Retarget(int fd, std::atomic<int>& where)
{
    std::lock_guard<std::timed_mutex> out(mOut);
    where.store(fd);
    Follow();
}

void WriteToStderr(const std::string& text)
{
    ProcessWriter().Put(text);
}

void StderrFinalAttempt(std::chrono::milliseconds patience)
{
    TStderrWriter& writer = ProcessWriter();
    if (patience.count() > 0)
        writer.WaitEmpty(patience);
    writer.FinalAttempt();
}

void SetStderrElsewhere(int fd)
{
    ProcessWriter().Retarget(fd, gElsewhere);
}

void RouteSdlLogToStderrWriter()
{
    SDL_LogOutputFunction current = nullptr;
    void* data = nullptr;
    SDL_LogGetOutputFunction(&current, &data);
    // An output set on purpose by someone else (a test's) stays.
    if (current != gSdlOwnOutput && current != &SdlOutput)
        return;
    SDL_LogSetOutputFunction(&SdlOutput, nullptr);
}
