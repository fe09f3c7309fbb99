#pragma once
// The start's watch, a thread of its own from the moment the quit signals
// are caught until the start's steps look for a quit themselves
// (engine/process/StartSteps.h). Until then the main thread may wait where it can't
// look: for a display that accepts the connection and never answers
// (XOpenDisplay under SDL's video start), for a window being made, for the
// disk. Meanwhile:
// - a quit signal (engine/process/QuitSignals.h) ends the process at once, with
//   exit code 0: nothing was read yet that a quit would save, and nothing
//   is written for it, not even a line in the log; a file the start is
//   writing for the moment only (the user folder's write check) is gone
//   first (TStartEndHold); one the process had pending as it began (a
//   launcher had it blocked) is left to the start's steps, which take it
//   as a quit like any other, unless a wait overruns its deadline (below)
//   or another quit signal comes;
// - a wait given a deadline (WarnIfStillWaiting) that is not over by then
//   is told in one line on stderr; the wait goes on, unless a quit signal
//   waits: the start then ends there.
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

class TStartWatch
{
public:
    TStartWatch();
    // The same as Done.
    ~TStartWatch();
    TStartWatch(const TStartWatch&) = delete;
    TStartWatch& operator=(const TStartWatch&) = delete;

    // line goes to stderr when Answered is not called within after.
    void WarnIfStillWaiting(std::chrono::milliseconds after, std::string line);
    // The wait is over: its line is not said any more.
    void Answered();
    // The start's steps take a quit from here on: a quit signal no longer
    // ends the process here (one that came and was not taken waits for
    // them). The thread ends.
    void Done();

private:
    void Run();
    bool EndIfQuitSignal();
    void Wake();

    int mWakeRead = -1;
    int mWakeWrite = -1;
    std::mutex mMutex;
    bool mStop = false;
    bool mWaiting = false;
    std::chrono::steady_clock::time_point mDeadline{};
    std::string mLine;
    std::thread mThread;
};

// While one lives, a quit signal's end of the start waits: for a file that
// must not stay behind (made, written and removed under the hold). Any
// thread may hold one; holds don't nest.
class TStartEndHold
{
public:
    TStartEndHold();
    ~TStartEndHold();
    TStartEndHold(const TStartEndHold&) = delete;
    TStartEndHold& operator=(const TStartEndHold&) = delete;
};
