/*
 * Counts the threads the user may still start, logs refused ones and holds the test seam that
 * refuses starts by number. ThreadsLeftToStart adds up, through ThreadsOf, the thread counts found
 * under /proc and takes them from the user's process limit. The seam's counters are atomics, and
 * the set of kinds already told has a mutex, since starts may come from several threads.
 */
#include "engine/work/ThreadStart.h"

#include "engine/files/Log.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <unistd.h>

namespace {
std::atomic<int> gStarts{0};
std::atomic<int> gRefuseFirst{0};
std::atomic<int> gRefuseLast{0};

std::mutex gToldGuard;
std::set<std::string>& Told()
{
    static std::set<std::string> told;
    return told;
}
} // namespace

void TellThreadRefused(const char* what, const char* without, const std::string& reason)
{
    {
        std::lock_guard<std::mutex> lock(gToldGuard);
        // insert answers false in second for a kind that is in the set already, so its later
        // refusals end here.
        if (!Told().insert(what).second)
            return;
    }
    TLog::Instance()->Printf("No thread for %s (%s): %s", what, reason.c_str(), without);
}

namespace {
// The threads of one process, when its real user is user; 0 otherwise.
long ThreadsOf(const std::string& pid, uid_t user)
{
    std::ifstream status("/proc/" + pid + "/status");
    long threads = 0;
    bool mine = false;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Uid:", 0) == 0) {
            // The line lists several ids and the first is the real user's, the one getuid gives.
            const size_t at = line.find_first_of("0123456789", 4);
            mine = at != std::string::npos && std::strtoul(line.c_str() + at, nullptr, 10) == user;
        } else if (line.rfind("Threads:", 0) == 0) {
            threads = std::strtol(line.c_str() + 8, nullptr, 10);
        }
    }
    return mine ? threads : 0;
}
} // namespace

long ThreadsLeftToStart()
{
    rlimit limit{};
    const uid_t user = ::getuid();
    if (user == 0 || ::getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    // Every thread of every process of the user counts against the limit.
    long running = 0;
    const std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc)
        return -1;
    while (const dirent* entry = ::readdir(proc.get())) {
        if (std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            running += ThreadsOf(entry->d_name, user);
    }
    // Capped at 2^30 so that a huge limit fits a long. With 4096 allowed and 4100 running the
    // answer is 0, not -4.
    const long allowed = static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 1L << 30));
    return std::max(0L, allowed - running);
}

bool ThreadRefusedForTests()
{
    const int start = ++gStarts;
    const int first = gRefuseFirst.load();
    return first > 0 && start >= first && start <= gRefuseLast.load();
}

void RefuseThreadsForTests(int first, int last)
{
    // A first of 0 switches refusing off while the count and the range change; first is stored
    // last, once they are in place.
    gRefuseFirst.store(0);
    gStarts.store(0);
    gRefuseLast.store(last);
    gRefuseFirst.store(first);
    std::lock_guard<std::mutex> lock(gToldGuard);
    Told().clear();
}

int ThreadStartsForTests()
{
    return gStarts.load();
}
