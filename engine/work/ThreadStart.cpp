#include "engine/work/ThreadStart.h"

#include "engine/files/Log.h"

#include <atomic>
#include <mutex>
#include <set>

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
        if (!Told().insert(what).second)
            return;
    }
    TLog::Instance()->Printf("No thread for %s (%s): %s", what, reason.c_str(), without);
}

bool ThreadRefusedForTests()
{
    const int start = ++gStarts;
    const int first = gRefuseFirst.load();
    return first > 0 && start >= first && start <= gRefuseLast.load();
}

void RefuseThreadsForTests(int first, int last)
{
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
