#pragma once
// A stand-in window manager on an X server of the tests that frames the
// windows it maps, as openbox or fluxbox do: a program's top-level window
// that asks to be mapped is put into a frame window of the manager's own
// (below a title bar) and mapped there, so its parent is a window of
// another client's. The window is not in the manager's save-set: a frame
// destroyed takes the window with it. Its frames are either mapped first
// (the window is viewable once it maps) or kept unmapped, as by a window
// manager that is still starting (the window maps inside a frame that is
// not: mapped, but not viewable). It sets no word on the root window that
// a window manager runs. Runs on a thread of its own with a connection of
// its own; windows smaller than 64 x 64 pixels (helper windows never
// shown) are mapped as they are.
#include <atomic>
#include <string>
#include <thread>

class FramingManager
{
public:
    enum class Frames {
        Shown,
        // Never mapped.
        Hidden,
    };

    FramingManager(const std::string& display, Frames frames);
    ~FramingManager();
    FramingManager(const FramingManager&) = delete;
    FramingManager& operator=(const FramingManager&) = delete;

    // True once it takes the requests (false when it could not connect, or
    // another window manager has the root).
    bool Ready() const { return mReady.load(); }
    // The windows it framed so far.
    int Framed() const { return mFramed.load(); }
    // Moves each framed window inside its frame (as a window manager does
    // when it lays its decorations out anew): the window is told of its new
    // place. Returns once the server has done it (false when the manager
    // stopped first).
    bool MoveWindows();

private:
    void Run(std::string display, Frames frames);

    std::atomic<bool> mReady{false};
    std::atomic<bool> mFailed{false};
    std::atomic<bool> mStop{false};
    std::atomic<int> mFramed{0};
    std::atomic<int> mMovesAsked{0};
    std::atomic<int> mMovesDone{0};
    std::thread mThread;
};
