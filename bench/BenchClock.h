#pragma once
// The benchmarks' clock, for timing a measured part next to its baseline in
// the same iteration.
#include <chrono>
#include <ctime>

#include <sys/resource.h>

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The calling thread's processor time, in seconds from an arbitrary start:
// for work beside a server that does its own part in another process (the
// X server copying a presented frame), and on a machine busy with other
// work.
inline double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The whole process's processor time (every thread, user and system), in
// seconds from its start.
inline double ProcessSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The steady clock in seconds, from an arbitrary start.
inline double WallSeconds()
{
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}
