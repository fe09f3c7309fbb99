#pragma once
// Holds a program's writes to one file at the system call, as a disk that
// never answers would. A child of the test's, after fork and before exec,
// installs a filter (InstallInChild) that hands each of its writes (write,
// writev, pwrite64, pwritev, pwritev2) to this supervisor, in the test's
// process (Supervise). The supervisor lets every write go on as asked,
// except those to a file it was told to hold (HoldFile): those it never
// answers, so the thread that made one stays in that system call until the
// process ends. Nothing of the program's is changed or preloaded.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

class WriteHold
{
public:
    WriteHold();
    ~WriteHold();
    WriteHold(const WriteHold&) = delete;
    WriteHold& operator=(const WriteHold&) = delete;

    // False where the filter can't be had here (another architecture).
    static bool Available();

    // In the child after fork, right before exec: only calls that are safe
    // there. False when the filter could not be installed (the child should
    // end then).
    bool InstallInChild() const;
    // In the test after fork: takes the child's listener and answers its
    // writes on a thread of its own. False when none came within bound.
    bool Supervise(std::chrono::seconds bound);

    // From now on, no write to the file at path is answered.
    void HoldFile(const std::string& path);
    // Writes held so far (a write interrupted and made again counts again).
    int Held() const { return mHeld.load(); }

private:
    void Run();
    // The file the write of notification's thread goes to.
    static std::string TargetOf(int pid, unsigned long long fd);

    int mChildEnd = -1;
    int mTestEnd = -1;
    int mListener = -1;
    int mStop[2] = {-1, -1};
    std::mutex mGuard;
    std::string mHeldPath;
    std::atomic<int> mHeld{0};
    std::thread mThread;
};
