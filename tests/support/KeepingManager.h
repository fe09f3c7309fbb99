#pragma once
// A stand-in window manager on an X server of the tests that keeps each
// program's top-level window at a size of its own, as fluxbox keeps a
// maximised window below its toolbar: the window is placed in the work area
// (the screen less a panel along its top) and sized to it when it maps, its
// _NET_WM_STATE says maximised, and a program's later requests to move or
// resize it are refused (it is only told where it is, as ICCCM asks). The
// test can change the kept size later. Runs on a thread of its own with a
// connection of its own; windows smaller than 64 x 64 pixels (helper windows
// never shown) are mapped as they are.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class KeepingManager
{
public:
    struct Area
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    KeepingManager(const std::string& display, Area workArea);
    ~KeepingManager();
    KeepingManager(const KeepingManager&) = delete;
    KeepingManager& operator=(const KeepingManager&) = delete;

    // True once it takes the requests (false when it could not connect, or
    // another window manager has the root).
    bool Ready() const { return mReady.load(); }
    // The windows it keeps so far.
    int Kept() const { return mKept.load(); }
    // Gives every kept window this place and size from now on (the window is
    // told of it as of any change its manager makes). Returns once the
    // server has done it (false when the manager stopped first).
    bool Keep(Area area);

private:
    void Run(std::string display);

    std::atomic<bool> mReady{false};
    std::atomic<bool> mFailed{false};
    std::atomic<bool> mStop{false};
    std::atomic<int> mKept{0};
    std::mutex mAreaLock;
    Area mArea;
    std::atomic<int> mAreasAsked{0};
    std::atomic<int> mAreasDone{0};
    std::thread mThread;
};
