#pragma once
// Starting a thread the system may refuse. std::thread and std::async throw
// when no thread can be made (the user's processes at their limit, no
// address space left for a stack); every thread of the game starts through
// here instead, and the place that asked does the work itself when it is
// refused. A refusal is logged once per kind of thread, saying what is done
// without it.
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

// Logs that no thread could be started for what (once per what in a run),
// with the system's reason and what the game does without it.
void TellThreadRefused(const char* what, const char* without, const std::string& reason);

// True when the test seam refuses this start (counts the start).
bool ThreadRefusedForTests();

// How many more threads the system lets this process's user start (its
// process limit, RLIMIT_NPROC, less the threads the user runs now); -1 when
// the limit doesn't hold (none set, or the user is root).
long ThreadsLeftToStart();

// Refuses the starts numbered first to last (from 1, counted from this
// call) of the threads started through here; first 0 refuses none.
void RefuseThreadsForTests(int first, int last);
// Starts made through here since the last RefuseThreadsForTests.
int ThreadStartsForTests();

// Starts thread on work; the system's reason when no thread could be made
// (thread left as it was), empty when it started. Nothing is logged: for a
// place that holds a lock the log's line would need (the log's and the
// stderr writer's own threads), which tells it once it let go.
template <class Work>
std::string TryStartThread(std::thread& thread, Work&& work)
{
    if (ThreadRefusedForTests())
        return std::make_error_code(std::errc::resource_unavailable_try_again).message();
    try {
        thread = std::thread(std::forward<Work>(work));
        return {};
    } catch (const std::system_error& error) {
        return error.code().message();
    }
}

// Starts thread on work; false (thread left as it was) when no thread
// could be made, which is then logged.
template <class Work>
bool StartThread(std::thread& thread, const char* what, const char* without, Work&& work)
{
    const std::string refused = TryStartThread(thread, std::forward<Work>(work));
    if (refused.empty())
        return true;
    TellThreadRefused(what, without, refused);
    return false;
}

// std::async on a thread of its own; an empty future (valid() false) when
// no thread could be made, which is then logged.
template <class Work>
auto StartAsync(const char* what, const char* without, Work&& work) -> std::future<std::invoke_result_t<Work>>
{
    if (ThreadRefusedForTests()) {
        TellThreadRefused(what, without, std::make_error_code(std::errc::resource_unavailable_try_again).message());
        return {};
    }
    try {
        return std::async(std::launch::async, std::forward<Work>(work));
    } catch (const std::system_error& error) {
        TellThreadRefused(what, without, error.code().message());
        return {};
    }
}
