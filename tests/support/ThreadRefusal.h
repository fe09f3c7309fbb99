#pragma once
// While one lives, the threads the game starts (engine/work/ThreadStart.h)
// are refused as the system refuses them when it has none to give.
#include "engine/work/ThreadStart.h"

#include <climits>

class ThreadRefusal
{
public:
    // Refuses the starts numbered first to last from now (every one by
    // default).
    explicit ThreadRefusal(int first = 1, int last = INT_MAX) { RefuseThreadsForTests(first, last); }
    ~ThreadRefusal() { RefuseThreadsForTests(0, 0); }
    ThreadRefusal(const ThreadRefusal&) = delete;
    ThreadRefusal& operator=(const ThreadRefusal&) = delete;
};
