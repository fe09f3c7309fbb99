// Holds the first look of the program's watch threads at their descriptors
// until the program's connection to the X server begins, as threads that a
// busy machine schedules late would look: the first poll() of every thread
// but the main one waits until the first connection setup
// (xcb_connect_to_fd) begins, and that setup then waits until each thread let
// go is inside its poll, so the descriptors it polls are looked up while the
// connection is made. Preloaded into the built program (LD_PRELOAD, after
// the sanitizer's runtime): the program's own xcb_connect_to_fd reaches this
// one as the next definition, and every poll() of the process comes here.
// Dormant unless RZ_HOLD_FIRST_POLLS is set. The waits are bounded (a
// minute) only so that a fault never hangs.
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kHangGuard = 60s;

std::mutex gGuard;
std::condition_variable gConnecting;
bool gConnectionBegun = false;
// The threads whose first poll was held.
std::vector<pid_t> gHeld;
thread_local bool tLooked = false;

bool Active()
{
    static const bool active = std::getenv("RZ_HOLD_FIRST_POLLS") != nullptr;
    return active;
}

pid_t ThreadId()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// The thread is blocked in poll (or ppoll); true also once it is gone.
bool InPoll(pid_t thread)
{
    const std::string path = "/proc/self/task/" + std::to_string(thread) + "/syscall";
    FILE* file = std::fopen(path.c_str(), "re");
    if (!file)
        return true;
    long number = -1;
    const int got = std::fscanf(file, "%ld", &number);
    std::fclose(file);
    if (got != 1)
        return false; // "running"
#ifdef SYS_poll
    if (number == SYS_poll)
        return true;
#endif
    return number == SYS_ppoll;
}

template <typename F>
F Next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int poll(struct pollfd* fds, nfds_t count, int timeout)
{
    using F = int (*)(struct pollfd*, nfds_t, int);
    static const F real = Next<F>("poll");
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    if (Active() && !tLooked && ThreadId() != ::getpid()) {
        tLooked = true;
        std::unique_lock<std::mutex> lock(gGuard);
        if (!gConnectionBegun) {
            gHeld.push_back(ThreadId());
            gConnecting.wait_for(lock, kHangGuard, [] { return gConnectionBegun; });
        }
    }
    return real(fds, count, timeout);
}

xcb_connection_t* xcb_connect_to_fd(int fd, xcb_auth_info_t* auth_info)
{
    using F = xcb_connection_t* (*)(int, xcb_auth_info_t*);
    static const F real = Next<F>("xcb_connect_to_fd");
    if (!real)
        return nullptr;
    if (Active()) {
        std::vector<pid_t> held;
        {
            std::lock_guard<std::mutex> lock(gGuard);
            if (!gConnectionBegun) {
                gConnectionBegun = true;
                held = gHeld;
            }
        }
        gConnecting.notify_all();
        const auto until = std::chrono::steady_clock::now() + kHangGuard;
        for (pid_t thread : held) {
            while (!InPoll(thread) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(1ms);
        }
    }
    return real(fd, auth_info);
}

} // extern "C"
