#pragma once
// The benchmarks' clock, for timing a measured part next to its baseline in
// the same iteration.
#include <chrono>

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}
