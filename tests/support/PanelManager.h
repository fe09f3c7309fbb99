#pragma once
// A stand-in window manager on an X server of the tests that keeps a panel
// and frames windows, as fluxbox does on a 1366 x 768 screen: a panel along
// the bottom of the screen is left out of its work area (_NET_WORKAREA); a
// program's top-level window is put into a frame of its own (a title bar
// of 20 pixels, borders of one; _NET_FRAME_EXTENTS says so) where the
// program asked the window to be; a request to move the window moves its
// frame there (ICCCM's gravity: the default puts the frame's corner at the
// place asked for); full screen and maximised (_NET_WM_STATE) take the
// frame away or fit it into the work area, and give the window back the
// place and size it had before; _NET_MOVERESIZE_WINDOW is taken with its
// gravity. It says what it supports on the root window as EWMH asks.
// Runs on a thread of its own with a connection of its own; windows
// smaller than 64 x 64 pixels (helper windows never shown) are mapped as
// they are.
#include <atomic>
#include <string>
#include <thread>

class PanelManager
{
public:
    // The panel's height and the frame's edges.
    static constexpr int kPanelHeight = 20;
    static constexpr int kTitle = 20;
    static constexpr int kBorder = 1;

    explicit PanelManager(const std::string& display);
    ~PanelManager();
    PanelManager(const PanelManager&) = delete;
    PanelManager& operator=(const PanelManager&) = delete;

    // True once it takes the requests (false when it could not connect, or
    // another window manager has the root).
    bool Ready() const { return mReady.load(); }
    // The windows it framed so far.
    int Framed() const { return mFramed.load(); }

private:
    void Run(std::string display);

    std::atomic<bool> mReady{false};
    std::atomic<bool> mFailed{false};
    std::atomic<bool> mStop{false};
    std::atomic<int> mFramed{0};
    std::thread mThread;
};
