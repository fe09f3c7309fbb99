#include "engine/display/StderrTee.h"

#include "engine/files/StderrWriter.h"
#include "engine/process/StandardStreams.h"
#include "engine/work/ThreadStart.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The tee that is on, for the game's own lines and for a sanitizer's end.
std::mutex gTeeGuard;
TStderrTee* gTeeOn = nullptr;

} // namespace

// The sanitizers' runtime calls it as it ends the process after a report,
// which went into the pipe.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

void ForwardBeforeDeath()
{
    // A thread that holds the guard is ended with the process: better the
    // report's end lost than a process that never ends.
    std::unique_lock<std::mutex> lock(gTeeGuard, std::try_to_lock);
    if (lock.owns_lock() && gTeeOn)
        gTeeOn->Flush();
    StderrFinalAttempt();
}

} // namespace

TStderrTee::TStderrTee()
{
    std::lock_guard<std::mutex> current(gTeeGuard);
    // With stderr closed there is nothing to forward to, and the pipe would
    // take its number. A descriptor of the game's own that took the number
    // (a thread may be waiting on it) is not stderr: it stays where it is.
    if (gTeeOn || !IsProcessStderr())
        return;
    int data[2];
    int wake[2];
    // The write end stays blocking: a writer waits for room, it never loses
    // text. The thread hands it on to the stderr writer, which never waits
    // on stderr, so the room comes soon.
    if (::pipe2(data, O_CLOEXEC) != 0)
        return;
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(data[0]);
        ::close(data[1]);
        return;
    }
    ::fcntl(data[0], F_SETFL, ::fcntl(data[0], F_GETFL) | O_NONBLOCK);
    mRead = data[0];
    mWakeRead = wake[0];
    mWakeWrite = wake[1];
    std::fflush(stderr);
    mSaved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    // The game's own lines go where stderr went, past the pipe.
    if (mSaved >= 0)
        SetStderrElsewhere(mSaved);
    const bool swapped = mSaved >= 0 && ::dup2(data[1], STDERR_FILENO) >= 0;
    ::close(data[1]);
    const std::string refused = swapped ? TryStartThread(mThread, [this] { Run(); }) : std::string();
    if (!swapped || !refused.empty()) {
        if (swapped)
            ::dup2(mSaved, STDERR_FILENO);
        if (mSaved >= 0)
            SetStderrElsewhere(-1);
        // Told once stderr is back where it was.
        if (!refused.empty())
            TellThreadRefused("the stderr tee", "what a library writes on stderr goes there unread by the game",
                              refused);
        return;
    }
    mOn = true;
    gTeeOn = this;
    static const bool hooked = [] {
        if (__sanitizer_set_death_callback)
            __sanitizer_set_death_callback(ForwardBeforeDeath);
        return true;
    }();
    (void)hooked;
}

TStderrTee::~TStderrTee()
{
    End();
    for (int fd : {mRead, mWakeRead, mWakeWrite, mSaved}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void TStderrTee::End()
{
    {
        std::lock_guard<std::mutex> current(gTeeGuard);
        if (!mOn)
            return;
        mOn = false;
        std::fflush(stderr);
        // Everything written before this is in the pipe.
        ::dup2(mSaved, STDERR_FILENO);
        SetStderrElsewhere(-1);
        gTeeOn = nullptr;
    }
    const char byte = 'e';
    [[maybe_unused]] const ssize_t written = ::write(mWakeWrite, &byte, 1);
    if (mThread.joinable())
        mThread.join();
    Flush();
    // What the tee forwarded is written before whoever writes to descriptor
    // 2 itself from here on, so the lines keep their order (a regular file
    // is written by the writer's own thread); a stderr that takes nothing
    // holds this only briefly.
    WaitStderrTaken(kForwardedPatience);
}

std::string TStderrTee::Kept()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mKept;
}

void TStderrTee::Flush()
{
    while (Pass()) {
    }
}

bool TStderrTee::Pass()
{
    char buffer[4096];
    ssize_t got = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mRead < 0)
            return false;
        do {
            got = ::read(mRead, buffer, sizeof(buffer));
        } while (got < 0 && errno == EINTR);
        if (got <= 0)
            return false;
        const size_t room = mKept.size() < kKeptBytes ? kKeptBytes - mKept.size() : 0;
        mKept.append(buffer, std::min(room, static_cast<size_t>(got)));
    }
    // Never waits on stderr: what it does not take is counted.
    WriteToStderr(std::string(buffer, static_cast<size_t>(got)));
    return true;
}

void TStderrTee::Run()
{
    for (;;) {
        pollfd fds[2] = {{mRead, POLLIN, 0}, {mWakeRead, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        Flush();
        if (fds[1].revents != 0)
            return;
    }
}

void WriteOnStderr(const std::string& text)
{
    WriteToStderr(text);
}
