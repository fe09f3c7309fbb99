// Refuses threads as the system does when the user's processes are at their
// limit: pthread_create answers EAGAIN and starts nothing. Every thread of
// the process is made through pthread_create (std::thread, std::async,
// SDL_CreateThread, the sound library's mixer), so whatever asks for one
// sees the refusal the system would give. Preloaded into the built program
// (LD_PRELOAD, after the sanitizer's runtime, whose own pthread_create
// reaches this one as the next definition). Dormant unless its environment
// says:
//   RZ_REFUSE_THREAD=N            the Nth thread the main thread asks for
//                                 (from 1) is refused;
//   RZ_REFUSE_THREADS_OFF_MAIN=1  every thread another thread asks for is;
//   RZ_REFUSE_DRIVER_THREADS=1    every thread a GL driver ("*_dri.so", Mesa's
//                                 llvmpipe draws with threads of its own)
//                                 asks for is ("driver");
//   RZ_REFUSE_THREAD_NOTE=path    each refusal appends a line to path
//                                 ("main N" or "off-main").
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

long Setting(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::strtol(value, nullptr, 10) : 0;
}

bool OnMainThread()
{
    return ::syscall(SYS_gettid) == ::getpid();
}

void Note(const std::string& line)
{
    const char* path = std::getenv("RZ_REFUSE_THREAD_NOTE");
    if (!path)
        return;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

std::atomic<long> gMainAsked{0};

// Whether a GL driver's code is among the callers.
bool AskedByTheDriver()
{
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        if (::dladdr(frames[i], &info) != 0 && info.dli_fname && std::strstr(info.dli_fname, "_dri.so"))
            return true;
    }
    return false;
}

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument)
{
    static const Create real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    static const long refusedOnMain = Setting("RZ_REFUSE_THREAD");
    static const bool refuseOffMain = Setting("RZ_REFUSE_THREADS_OFF_MAIN") != 0;
    static const bool refuseDriver = Setting("RZ_REFUSE_DRIVER_THREADS") != 0;
    if (refuseDriver && AskedByTheDriver()) {
        Note("driver");
        return EAGAIN;
    }
    if (OnMainThread()) {
        const long asked = ++gMainAsked;
        if (asked == refusedOnMain) {
            Note("main " + std::to_string(asked));
            return EAGAIN;
        }
    } else if (refuseOffMain) {
        Note("off-main");
        return EAGAIN;
    }
    if (!real)
        return EAGAIN;
    return real(thread, attributes, start, argument);
}
