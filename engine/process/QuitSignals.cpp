#include "engine/process/QuitSignals.h"

#include "engine/files/Log.h"
#include "engine/process/WakePipe.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace {

struct QuitSignal
{
    int number;
    const char* name;
};

constexpr QuitSignal kQuitSignals[] = {
    {SIGTERM, "SIGTERM"},
    {SIGINT, "SIGINT"},
    {SIGHUP, "SIGHUP"},
    {SIGQUIT, "SIGQUIT"},
};

// The first quit signal not taken yet, packed so the handler notes it in one
// step: the signal in the low byte (never 0), the siginfo code in the next
// 16 bits, the sender's process id in the high 32. 0 while none waits.
std::atomic<uint64_t> gNoted{0};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "a signal handler may only use lock-free atomics");

uint64_t Pack(int signal, int code, pid_t sender)
{
    return static_cast<uint64_t>(static_cast<uint8_t>(signal)) |
           static_cast<uint64_t>(static_cast<uint16_t>(code)) << 8 |
           static_cast<uint64_t>(static_cast<uint32_t>(sender)) << 32;
}

// The first quit signal since the signals were caught, packed the same way;
// kept when the main thread takes it.
std::atomic<uint64_t> gFirst{0};

// Quit signals caught since the handlers went in, and how many of them had
// come before the first catch's unblocking returned: signals the process
// had pending at its start, which a launcher that had them blocked received.
std::atomic<uint32_t> gCaughtCount{0};
std::atomic<uint32_t> gPendingAtCatch{0};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "a signal handler may only use lock-free atomics");

// The pipes a quit signal wakes, -1 for none: the start's watch's and the
// quit's end watch's.
std::atomic<int> gWakeFd{-1};
std::atomic<int> gEndWakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only use lock-free atomics");

// Runs on whichever thread the signal lands: notes the first signal and
// wakes whoever waits for one (async-signal-safe).
void OnQuitSignal(int signal, siginfo_t* info, void*)
{
    uint64_t none = 0;
    const uint64_t packed = Pack(signal, info ? info->si_code : 0, info ? info->si_pid : 0);
    gNoted.compare_exchange_strong(none, packed);
    none = 0;
    gFirst.compare_exchange_strong(none, packed);
    gCaughtCount.fetch_add(1);
    const int saved = errno;
    for (const int wake : {gWakeFd.load(), gEndWakeFd.load()})
        WakeThrough(wake);
    errno = saved;
}

void OnBrokenPipe(int) {}

bool gCaught = false;
struct sigaction gBefore[std::size(kQuitSignals) + 1];
// Which of the quit signals have the game's handler (the others were
// inherited as ignored and stay so).
bool gReplaced[std::size(kQuitSignals)] = {};

// Puts the handler in over what handles the signal now, kept in before;
// false, with nothing changed, when the signal is ignored.
bool Catch(int signal, void (*handler)(int, siginfo_t*, void*), struct sigaction& before)
{
    if (sigaction(signal, nullptr, &before) != 0)
        return false;
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN)
        return false;
    struct sigaction action{};
    action.sa_sigaction = handler;
    // A call the signal lands in goes on as if nothing came.
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    return sigaction(signal, &action, nullptr) == 0;
}

const char* SignalName(int signal)
{
    for (const QuitSignal& s : kQuitSignals) {
        if (s.number == signal)
            return s.name;
    }
    return nullptr;
}

// The name of a running process, from /proc; empty when it is gone or can't
// be read.
std::string ProcessName(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%d/comm", static_cast<int>(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char name[64];
    const ssize_t got = read(fd, name, sizeof(name) - 1);
    close(fd);
    if (got <= 0)
        return {};
    std::string text(name, static_cast<size_t>(got));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0'))
        text.pop_back();
    // A name is at most 15 bytes; anything else in it is not shown.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return text;
}

} // namespace

namespace {
void UnblockQuitSignals()
{
    sigset_t quits;
    sigemptyset(&quits);
    for (const QuitSignal& s : kQuitSignals)
        sigaddset(&quits, s.number);
    pthread_sigmask(SIG_UNBLOCK, &quits, nullptr);
}
} // namespace

void CatchQuitSignals()
{
    // SDL would put its own handler in for SIGINT and SIGTERM where none is.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (gCaught) {
        UnblockQuitSignals();
        gNoted.store(0);
        gFirst.store(0);
        return;
    }
    gCaught = true;
    gNoted.store(0);
    gFirst.store(0);
    for (size_t i = 0; i < std::size(kQuitSignals); ++i)
        gReplaced[i] = Catch(kQuitSignals[i].number, OnQuitSignal, gBefore[i]);
    struct sigaction pipe{};
    pipe.sa_handler = OnBrokenPipe;
    pipe.sa_flags = SA_RESTART;
    sigemptyset(&pipe.sa_mask);
    sigaction(SIGPIPE, &pipe, &gBefore[std::size(kQuitSignals)]);
    // Only now, with the handlers in: a signal the process had pending is
    // taken by them as the unblocking returns, never by its default action.
    const uint32_t before = gCaughtCount.load();
    UnblockQuitSignals();
    gPendingAtCatch.store(gCaughtCount.load() - before);
}

bool QuitSignalWaitingFromTheStart()
{
    const uint32_t pending = gPendingAtCatch.load();
    return pending > 0 && gNoted.load() != 0 && gCaughtCount.load() == pending;
}

void ReleaseQuitSignals()
{
    if (!gCaught)
        return;
    gCaught = false;
    for (size_t i = 0; i < std::size(kQuitSignals); ++i) {
        if (gReplaced[i])
            sigaction(kQuitSignals[i].number, &gBefore[i], nullptr);
        gReplaced[i] = false;
    }
    sigaction(SIGPIPE, &gBefore[std::size(kQuitSignals)], nullptr);
}

void WakeOnQuitSignal(int fd)
{
    gWakeFd.store(fd);
}

bool QuitSignalWaiting()
{
    return gNoted.load() != 0;
}

void WakeEndWatchOnQuitSignal(int fd)
{
    gEndWakeFd.store(fd);
}

int FirstQuitSignal()
{
    return static_cast<int>(gFirst.load() & 0xff);
}

const char* QuitSignalName(int signal)
{
    return SignalName(signal);
}

bool TakeQuitSignal()
{
    if (gNoted.load() == 0 || SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return false;
    const uint64_t noted = gNoted.exchange(0);
    if (noted == 0)
        return false;
    const int signal = static_cast<int>(noted & 0xff);
    const int code = static_cast<int16_t>(static_cast<uint16_t>(noted >> 8));
    const pid_t sender = static_cast<pid_t>(static_cast<uint32_t>(noted >> 32));
    TLog::Instance()->Write(QuitSignalLine(signal, code, sender));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return true;
}

std::string QuitSignalLine(int signal, int code, pid_t sender)
{
    std::string line = "quit: ";
    if (const char* name = SignalName(signal))
        line += name;
    else
        line += "signal " + std::to_string(signal);
    if (code == SI_KERNEL) {
        // Sent by the kernel itself: a terminal's hang-up or a key typed in
        // it (Ctrl+C, Ctrl+\).
        return line + " from the kernel (a terminal hung up, or a key typed in it)";
    }
    if (code > 0)
        return line + " (code " + std::to_string(code) + ", no sender)";
    line += " from process " + std::to_string(sender);
    const std::string name = ProcessName(sender);
    if (!name.empty())
        line += " (" + name + ")";
    return line;
}
