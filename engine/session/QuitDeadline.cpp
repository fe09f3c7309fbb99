#include "engine/session/QuitDeadline.h"

#include "engine/session/DisplayLoss.h"
#include "engine/session/DisplaySilence.h"
#include "engine/files/Log.h"
#include "engine/session/QuitSignals.h"
#include "engine/session/WakePipe.h"
#include "engine/files/SaveWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <linux/sockios.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <string>
#include <system_error>
#include <time.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The process's watch while one lives.
std::mutex gWatchGuard;
TQuitDeadline* gWatch = nullptr;

// The main thread is inside the quit's saves / has made them.
std::atomic<int> gSaving{0};
std::atomic<bool> gSaved{false};
// The main thread's last beat, in steady_clock ticks.
std::atomic<std::chrono::steady_clock::rep> gBeat{0};

// The main thread's processor clock, known once the watch is armed.
clockid_t gMainClock{};
std::atomic<bool> gHaveMainClock{false};
// How often the watch looks at the main thread's processor time while a
// quit waits, and how much of it counts as work (a thread blocked on the
// display uses none; one only slowed by a busy machine keeps using some).
constexpr std::chrono::milliseconds kLookEvery{100};
constexpr long long kWorkNs = 1000000;

// The main thread's processor time in nanoseconds; -1 when unknown.
long long MainThreadCpu()
{
    if (!gHaveMainClock.load())
        return -1;
    timespec t{};
    if (::clock_gettime(gMainClock, &t) != 0)
        return -1;
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// How long the end waits for the log's lock and for the save writer.
constexpr std::chrono::milliseconds kLogPatience{250};
constexpr std::chrono::milliseconds kSavePatience{1000};

// A display silent this long is said to be why the quit did not end.
constexpr std::chrono::milliseconds kSilentEnough{1000};

// The watch's wake pipe, made once and kept (engine/session/WakePipe.h).
bool WakePipe(int& readEnd, int& writeEnd)
{
    static const TWakePipe pipe = TWakePipe::Make();
    readEnd = pipe.read;
    writeEnd = pipe.write;
    return pipe.read >= 0;
}

double SecondsOf(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

TQuitDeadline::TQuitDeadline()
{
    if (!WakePipe(mWakeRead, mWakeWrite))
        return;
    gSaving.store(0);
    gSaved.store(false);
    gBeat.store(0);
    {
        std::lock_guard<std::mutex> guard(gWatchGuard);
        gWatch = this;
    }
    WakeEndWatchOnQuitSignal(mWakeWrite);
    try {
        mThread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // Without the thread a quit is as the main thread takes it.
    }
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
    Clock::time_point asked{};
    // The main thread's processor time at the quit and at the last look.
    long long cpuAtQuit = -1;
    long long cpuSeen = -1;
    for (;;) {
        int connection = -1;
        bool armed = false;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStop)
                return;
            armed = mArmed;
            if (armed && cause == Cause::None) {
                connection = mShutdown ? -1 : mConnection;
                if (FirstQuitSignal() != 0)
                    cause = Cause::Signal;
                else if (DisplayLost())
                    cause = Cause::DisplayClosed;
                else if (mShutdown)
                    cause = Cause::Shutdown;
                if (cause != Cause::None) {
                    asked = Clock::now();
                    cpuAtQuit = cpuSeen = MainThreadCpu();
                }
            }
        }
        int timeout = -1;
        if (cause != Cause::None) {
            const Clock::time_point now = Clock::now();
            // Saves begun are left until the end's time; none begun, only
            // until the answer's.
            const bool saving = gSaving.load() > 0 || gSaved.load();
            // A main thread that works (uses the processor) is not held,
            // however slowly a busy machine lets it go; kAnswerCap of its
            // work after the quit is all it has. Without its clock, the cap
            // is counted on the wall.
            const long long cpu = cpuSeen >= 0 ? MainThreadCpu() : -1;
            if (cpu >= 0 && cpu - cpuSeen >= kWorkNs) {
                QuitDeadlineBeat();
                cpuSeen = cpu;
            }
            const Clock::time_point beat{Clock::duration(gBeat.load())};
            Clock::time_point due = saving ? asked + kEndTime : std::max(asked, beat) + kAnswerTime;
            if (!saving) {
                if (cpu < 0)
                    due = std::min(due, asked + kAnswerCap);
                else if (cpu - cpuAtQuit >= std::chrono::nanoseconds(kAnswerCap).count())
                    due = now;
            }
            if (now >= due) {
                // Saves begun meanwhile get their time.
                if (!saving && (gSaving.load() > 0 || gSaved.load()))
                    continue;
                End(cause, asked);
            }
            timeout = static_cast<int>(
                std::min(std::chrono::ceil<std::chrono::milliseconds>(due - now), kLookEvery).count());
        }
        pollfd fds[2] = {{mWakeRead, POLLIN, 0}, {connection, POLLRDHUP, 0}};
        const nfds_t count = connection >= 0 && cause == Cause::None ? 2 : 1;
        const int ready = ::poll(fds, count, timeout);
        if (ready > 0 && count == 2 && (fds[1].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0 &&
            cause == Cause::None) {
            cause = Cause::DisplayClosed;
            asked = Clock::now();
        }
        DrainWakes(mWakeRead);
    }
}

void TQuitDeadline::End(Cause cause, Clock::time_point asked)
{
    const Clock::time_point now = Clock::now();
    const bool saved = gSaved.load();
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
    int socket = -1;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        socket = mSocket;
    }
    std::string held;
    const TDisplaySilence::Spell silence = DisplaySilence().Now();
    int unsent = 0;
    char text[128];
    if (silence.waiting && now - silence.since >= kSilentEnough) {
        std::snprintf(text, sizeof(text), "the display did not answer (no reply for %.1f seconds)",
                      SecondsOf(now - silence.since));
        held = text;
    } else if (cause != Cause::DisplayClosed && socket >= 0 && ::ioctl(socket, SIOCOUTQ, &unsent) == 0 &&
               unsent > 0) {
        // Requests the server has not read: the game's writes wait on it.
        std::snprintf(text, sizeof(text), "the display did not answer (%d bytes of requests not taken)", unsent);
        held = text;
    } else {
        held = "the main thread did not answer (held or busy)";
    }
    char head[128];
    std::snprintf(head, sizeof(head), "quit: not ended %.1f seconds after ", SecondsOf(now - asked));
    std::string line = head + after + ", " + held + ": the game ends without it (";
    line += saved ? "everything was saved)"
                  : "the saves already queued are written; the settings and a stroke in progress are not saved)";
    TLog::WriteLast(line, kLogPatience);
    DrainSavesWithin(kSavePatience);
    ::_exit(0);
}

void ArmQuitDeadline(int connection)
{
    std::lock_guard<std::mutex> guard(gWatchGuard);
    if (!gWatch)
        return;
    clockid_t clock{};
    if (::pthread_getcpuclockid(::pthread_self(), &clock) == 0) {
        gMainClock = clock;
        gHaveMainClock.store(true);
    }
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
    gBeat.store(Clock::now().time_since_epoch().count());
}

TQuitSaving::TQuitSaving()
{
    ++gSaving;
}

TQuitSaving::~TQuitSaving()
{
    gSaved.store(true);
    --gSaving;
}
