#include "engine/files/StderrWriter.h"

#include "engine/work/ThreadStart.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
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
// At most this much goes in one write of the writer's thread.
constexpr size_t kWriteTogether = 64 * 1024;

std::mutex gFileHookGuard;
std::function<void()> gFileHook;

void BeforeFileWrite()
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(gFileHookGuard);
        hook = gFileHook;
    }
    if (hook)
        hook();
}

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
    CloseOwn();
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
    std::unique_lock<std::mutex> lock(mMutex);
    if (mQueue.empty())
        return;
    if (!mThreadTried) {
        const std::string refused = StartThread();
        if (!refused.empty()) {
            // A regular file is then written in place, from this line on.
            lock.unlock();
            {
                std::unique_lock<std::timed_mutex> out(mOut, std::try_to_lock);
                if (out.owns_lock()) {
                    Follow();
                    WriteQueued(false);
                }
            }
            // Its line comes through here too: told once the queue is let go.
            TellThreadRefused("writing stderr", "what stderr does not take at once is written by the next line's writer",
                refused);
            return;
        }
    }
    mChanged.notify_all();
}

std::string TStderrWriter::StartThread()
{
    mThreadTried = true;
    // Without it, what waits is written by the next line's writer, a
    // regular file's in place.
    std::string refused = TryStartThread(mThread, [this] { Run(); });
    if (!refused.empty())
        mThreadRefused.store(true);
    return refused;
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

void TStderrWriter::CloseOwn()
{
    if (mOwn && mFd >= 0)
        ::close(mFd);
    mOwn = false;
    mFd = -1;
}

void TStderrWriter::Follow()
{
    const int target = mTarget ? mTarget() : -1;
    struct stat info{};
    if (target < 0 || ::fstat(target, &info) != 0) {
        CloseOwn();
        mKind = Kind::None;
        mFollowed = false;
        return;
    }
    const bool same = mFollowed && info.st_dev == mDev && info.st_ino == mIno;
    if (same && !mOwn) {
        // The descriptor's number is written to: it may have moved.
        mFd = target;
        return;
    }
    if (same)
        return;
    CloseOwn();
    mFollowed = true;
    mDev = info.st_dev;
    mIno = info.st_ino;
    mFd = target;
    if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
        // The same pipe or terminal, through an open file of the writer's
        // own that never waits; the other writers' stays as it was.
        const std::string self = "/proc/self/fd/" + std::to_string(target);
        const int own = ::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (own >= 0) {
            mFd = own;
            mOwn = true;
            mKind = Kind::NonBlocking;
        } else {
            mKind = Kind::Blocking;
        }
    } else {
        mKind = S_ISSOCK(info.st_mode) ? Kind::Socket : Kind::File;
    }
    if (!mOwn) {
        // A descriptor of the writer's own on the same file: a thread in
        // a write that takes long never finds the number taken by another
        // file once stderr moved.
        const int own = ::fcntl(target, F_DUPFD_CLOEXEC, 3);
        if (own >= 0) {
            mFd = own;
            mOwn = true;
        }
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
    // Only a thread of the writer's own may wait on stderr. A regular file
    // waits for its disk, which may be slow or never answer (a network home
    // folder): it is left to that thread too, unless the system refused the
    // writer one.
    if (mKind == Kind::Blocking && !tWriterThread)
        return 0;
    if (mKind == Kind::File && !tWriterThread && !mThreadRefused.load())
        return 0;
    if (mKind == Kind::File)
        BeforeFileWrite();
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
    // Where only the writer's thread writes, everything that waits goes in
    // one write (up to a bound): a slow disk takes one write's time for all.
    const bool together = mKind == Kind::File || mKind == Kind::Blocking;
    for (;;) {
        std::string text;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mQueue.empty())
                return Outcome::Written;
            size_t from = mFrontDone;
            for (Entry& entry : mQueue) {
                // The place of lines still being dropped is told once they
                // stop, in one line (unless nothing else waits).
                if (entry.text.empty() && &entry == &mQueue.back() && &entry != &mQueue.front())
                    break;
                if (entry.text.empty()) {
                    // The count is told as it stands now; later drops get a
                    // place of their own.
                    entry.text = DroppedLine(entry.dropped);
                    entry.dropped = 0;
                    mQueuedBytes += entry.text.size();
                }
                text.append(entry.text, from, std::string::npos);
                from = 0;
                if (!together || text.size() >= kWriteTogether)
                    break;
            }
        }
        const ssize_t written = WriteSome(text.data(), text.size(), final);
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
        // What was written leaves the queue, entry after entry.
        size_t taken = static_cast<size_t>(written);
        while (taken > 0 && !mQueue.empty()) {
            const size_t left = mQueue.front().text.size() - mFrontDone;
            if (taken < left) {
                mFrontDone += taken;
                break;
            }
            taken -= left;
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
    {
        // What only the writer's thread writes stays its own: the caller
        // gave it its time (StderrFinalAttempt), and the process ends
        // without waiting on it further.
        std::lock_guard<std::mutex> lock(mMutex);
        const bool threadOnly = mKind == Kind::Blocking || (mKind == Kind::File && !mThreadRefused.load());
        if (threadOnly && mThread.joinable())
            return;
    }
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

// How long the process's end waits at most for stderr to take what waits.
constexpr auto kLastAttempt = std::chrono::milliseconds(1000);

std::mutex gProcessGuard;
TStderrWriter* gProcess = nullptr;
pid_t gProcessPid = 0;
// Writers of the processes this one was copied from (their threads did not
// come along): kept, never used.
std::vector<TStderrWriter*>* gInherited = nullptr;

void FinalAttemptAtExit();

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
        // Every way out through exit() (a start that can't go on, the end
        // of main) gives the writer its last attempt too.
        static std::once_flag registered;
        std::call_once(registered, [] { std::atexit(&FinalAttemptAtExit); });
    }
    return *gProcess;
}

void FinalAttemptAtExit()
{
    {
        std::lock_guard<std::mutex> guard(gProcessGuard);
        if (!gProcess || gProcessPid != ::getpid())
            return;
    }
    StderrFinalAttempt(kLastAttempt);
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
    // A write that does not come back (a disk that never answers) keeps
    // the writer's lock; the writer then follows at its next write, through
    // a descriptor of its own that stays valid meanwhile.
    std::unique_lock<std::timed_mutex> out(mOut, std::defer_lock);
    const bool locked = out.try_lock_for(1s);
    where.store(fd);
    if (locked)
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

bool WaitStderrTaken(std::chrono::milliseconds patience)
{
    return ProcessWriter().WaitEmpty(patience);
}

void SetStderrFileWriteHookForTests(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(gFileHookGuard);
    gFileHook = std::move(hook);
}

void SetStderrElsewhere(int fd)
{
    ProcessWriter().Retarget(fd, gElsewhere);
}

void EchoLogLine(const std::string& line)
{
    SDL_LogOutputFunction current = nullptr;
    void* data = nullptr;
    SDL_LogGetOutputFunction(&current, &data);
    if (current != &SdlOutput) {
        SDL_Log("%s", line.c_str());
        return;
    }
    // As SDL_Log would put it, without its limit on a message's length.
    if (SDL_LogGetPriority(SDL_LOG_CATEGORY_APPLICATION) <= SDL_LOG_PRIORITY_INFO)
        WriteToStderr("INFO: " + line + "\n");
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
