#include "engine/process/StartWatch.h"

#include "engine/files/StderrWriter.h"

#include "engine/process/QuitSignals.h"
#include "engine/process/WakePipe.h"
#include "engine/work/ThreadStart.h"

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {

// Taken by a quit signal's end of the start, by a hold and by the watch's
// end: whichever comes first goes first.
std::mutex gEndGuard;
// A watch is on: a quit signal ends the process.
std::atomic<bool> gWatching{false};

// The watch's wake pipe, made once and kept (engine/process/WakePipe.h).
bool StartWakePipe(int& readEnd, int& writeEnd)
{
    static const TWakePipe pipe = TWakePipe::Make();
    readEnd = pipe.read;
    writeEnd = pipe.write;
    return pipe.read >= 0;
}

void WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        done += static_cast<size_t>(written);
    }
}

} // namespace

TStartWatch::TStartWatch()
{
    if (!StartWakePipe(mWakeRead, mWakeWrite)) {
        mWakeRead = mWakeWrite = -1;
        return;
    }
    gWatching.store(true);
    WakeOnQuitSignal(mWakeWrite);
    // Without the thread the start is as it would be without the watch.
    if (!StartThread(mThread, "the start's watch",
                     "a quit signal during the start waits for its steps, and a wait not answered in time is not told",
                     [this] { Run(); }))
        Done();
}

TStartWatch::~TStartWatch()
{
    Done();
}

void TStartWatch::WarnIfStillWaiting(std::chrono::milliseconds after, std::string line)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mWaiting = true;
        mDeadline = std::chrono::steady_clock::now() + after;
        mLine = std::move(line);
    }
    Wake();
}

void TStartWatch::Answered()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mWaiting = false;
}

void TStartWatch::Done()
{
    {
        // A quit signal's end already under way finishes first.
        std::lock_guard<std::mutex> hold(gEndGuard);
        gWatching.store(false);
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
        mWaiting = false;
    }
    Wake();
    if (mThread.joinable())
        mThread.join();
    if (mWakeWrite >= 0)
        WakeOnQuitSignal(-1);
    mWakeWrite = -1;
    mWakeRead = -1;
}

void TStartWatch::Wake()
{
    WakeThrough(mWakeWrite);
}

bool TStartWatch::EndIfQuitSignal()
{
    // One the process had pending as it began is the start's steps' to
    // take, with its line and the quit's saves.
    if (!QuitSignalWaiting() || QuitSignalWaitingFromTheStart())
        return false;
    std::lock_guard<std::mutex> hold(gEndGuard);
    if (!gWatching.load())
        return false;
    // Nothing that the rest of the process holds is touched: no log, no
    // exit handlers (they would talk to a display that may not answer).
    // stderr's writer gets its bounded last attempt.
    StderrFinalAttempt(std::chrono::milliseconds(250));
    ::_exit(0);
}

void TStartWatch::Run()
{
    for (;;) {
        // Also a signal that came before the watch began.
        if (EndIfQuitSignal())
            return;
        int timeout = -1;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStop)
                return;
            if (mWaiting) {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(mDeadline - std::chrono::steady_clock::now());
                timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
            }
        }
        pollfd wake{mWakeRead, POLLIN, 0};
        ::poll(&wake, 1, timeout);
        DrainWakes(mWakeRead);
        std::string line;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStop)
                return;
            if (mWaiting && std::chrono::steady_clock::now() >= mDeadline) {
                mWaiting = false;
                line = mLine + "\n";
            }
        }
        if (!line.empty()) {
            WriteAll(STDERR_FILENO, line);
            // The steps will not look soon: a quit that waits for them
            // ends the start here.
            if (QuitSignalWaiting()) {
                std::lock_guard<std::mutex> hold(gEndGuard);
                if (gWatching.load())
                    ::_exit(0);
            }
        }
    }
}

TStartEndHold::TStartEndHold()
{
    gEndGuard.lock();
}

TStartEndHold::~TStartEndHold()
{
    gEndGuard.unlock();
}
