#include "engine/process/QuitDeadline.h"

#include "engine/files/Log.h"
#include "engine/files/SaveWriter.h"
#include "engine/display/DisplayLoss.h"
#include "engine/process/QuitSignals.h"
#include "engine/process/WakePipe.h"
#include "engine/work/ThreadStart.h"

#include <cstdio>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The process's watch while one lives.
std::mutex gWatchGuard;
TQuitDeadline* gWatch = nullptr;

constexpr std::chrono::milliseconds kLookEvery = TQuitLook::kLookEvery;
// How long the end waits for the log's lock.
constexpr std::chrono::milliseconds kLogPatience{250};

// The watch's wake pipe, made once and kept (engine/process/WakePipe.h).
bool WakePipe(int& readEnd, int& writeEnd)
{
    static const TWakePipe pipe = TWakePipe::Make();
    readEnd = pipe.read;
    writeEnd = pipe.write;
    return pipe.read >= 0;
}

} // namespace

TQuitDeadline::TQuitDeadline()
{
    if (!WakePipe(mWakeRead, mWakeWrite))
        return;
    ForgetQuitSaves();
    // The main thread never waits on the log's file: a thread of its own
    // writes it.
    TLog::WriteFileOnThread();
    {
        std::lock_guard<std::mutex> guard(gWatchGuard);
        gWatch = this;
    }
    WakeEndWatchOnQuitSignal(mWakeWrite);
    // Without the thread a quit is as the main thread takes it.
    StartThread(mThread, "the quit's end watch", "a quit waits for the main thread however long it is held",
                [this] { Run(); });
}

TQuitDeadline::~TQuitDeadline()
{
    {
        std::lock_guard<std::mutex> guard(gWatchGuard);
        if (gWatch == this)
            gWatch = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    Wake();
    if (mThread.joinable())
        mThread.join();
    if (mWakeWrite >= 0)
        WakeEndWatchOnQuitSignal(-1);
}

void TQuitDeadline::Wake()
{
    WakeThrough(mWakeWrite);
}

void TQuitDeadline::Run()
{
    Cause cause = Cause::None;
    TQuitLook look;
    for (;;) {
        int connection = -1;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStop)
                return;
            if (mArmed && cause == Cause::None) {
                connection = mShutdown ? -1 : mConnection;
                if (FirstQuitSignal() != 0)
                    cause = Cause::Signal;
                else if (DisplayLost())
                    cause = Cause::DisplayClosed;
                else if (mShutdown)
                    cause = Cause::Shutdown;
                if (cause != Cause::None)
                    look.Begin();
            }
        }
        int timeout = -1;
        if (cause != Cause::None) {
            int socket = -1;
            if (cause != Cause::DisplayClosed) {
                std::lock_guard<std::mutex> lock(mMutex);
                socket = mSocket;
            }
            const std::string held = look.Look(socket);
            if (!held.empty())
                End(cause, look, held);
            timeout = static_cast<int>(kLookEvery.count());
        }
        pollfd fds[2] = {{mWakeRead, POLLIN, 0}, {connection, POLLRDHUP, 0}};
        const nfds_t count = connection >= 0 && cause == Cause::None ? 2 : 1;
        const int ready = ::poll(fds, count, timeout);
        if (ready > 0 && count == 2 && (fds[1].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0 &&
            cause == Cause::None) {
            cause = Cause::DisplayClosed;
            look.Begin();
        }
        DrainWakes(mWakeRead);
    }
}

void TQuitDeadline::End(Cause cause, TQuitLook& look, const std::string& held)
{
    const double waited = look.Seconds();
    std::string after;
    switch (cause) {
    case Cause::Signal: {
        const char* name = QuitSignalName(FirstQuitSignal());
        after = name ? name : "a quit signal";
        break;
    }
    case Cause::DisplayClosed: {
        const std::string server = DisplayLossCause();
        after = "the connection to the display was closed" + (server.empty() ? "" : " (" + server + ")");
        break;
    }
    default:
        after = "the shutdown began";
        break;
    }
    // From here on no save begins; every one handed over is ended first
    // (written, however slowly the disk takes it, or refused as not begun),
    // and only a call that does not come back is left. The line says what
    // is then on the disk.
    CloseSaves();
    look.WaitForSaves();
    char head[128];
    std::snprintf(head, sizeof(head), "quit: not ended %.1f seconds after ", waited);
    std::string line = head + after + ", " + held + ": the game ends without it (" + look.WhatWasSaved() + ")";
    TLog::WriteLast(line, kLogPatience);
    ::_exit(0);
}

void ArmQuitDeadline(int connection)
{
    std::lock_guard<std::mutex> guard(gWatchGuard);
    if (!gWatch)
        return;
    NoteMainThreadClock();
    {
        std::lock_guard<std::mutex> lock(gWatch->mMutex);
        gWatch->mArmed = true;
        gWatch->mConnection = connection;
        gWatch->mSocket = connection;
    }
    gWatch->Wake();
}

void QuitDeadlineShutdownBegun()
{
    std::lock_guard<std::mutex> guard(gWatchGuard);
    if (!gWatch)
        return;
    {
        std::lock_guard<std::mutex> lock(gWatch->mMutex);
        gWatch->mShutdown = true;
        gWatch->mConnection = -1;
    }
    gWatch->Wake();
}

void QuitDeadlineBeat()
{
    NoteMainThreadBeat();
}

TQuitSaving::TQuitSaving()
{
    NoteQuitSavesBegin();
}

TQuitSaving::~TQuitSaving()
{
    NoteQuitSavesEnd();
}
