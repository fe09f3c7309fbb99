#pragma once
// A stand-in window manager on an X server of the tests: it takes every
// top-level window's request to be mapped (as a window manager does, with
// the root window's redirect) and maps the window, or destroys one of them
// instead, as the case says: as soon as the server made it, or when it asks
// to be mapped. The destroyed window never maps, so a program that waits
// for it to map waits for a word that never comes. Runs on a thread of its
// own with a connection of its own; a program's windows are counted in the
// order the server made them, but for windows smaller than 64 x 64 pixels
// (helper windows never shown: SDL's for loading GL is 32 x 32).
#include <atomic>
#include <string>
#include <thread>

class MapRedirect
{
public:
    enum class When {
        // As soon as the server made the window.
        Made,
        // When the window asks to be mapped.
        MapAsked,
    };

    // Destroys the `nth` top-level window made (from 1) at the moment
    // `when`; with MapAsked, 0 names the first window that asks to be
    // mapped, whichever it is. Every other window is mapped as it asks.
    MapRedirect(const std::string& display, When when, int nth);
    ~MapRedirect();
    MapRedirect(const MapRedirect&) = delete;
    MapRedirect& operator=(const MapRedirect&) = delete;

    // True once it takes the requests (false when it could not connect, or
    // another window manager has the root).
    bool Ready() const { return mReady.load(); }
    // The windows it destroyed so far.
    int Destroyed() const { return mDestroyed.load(); }

private:
    void Run(std::string display, When when, int nth);

    std::atomic<bool> mReady{false};
    std::atomic<bool> mFailed{false};
    std::atomic<bool> mStop{false};
    std::atomic<int> mDestroyed{0};
    std::thread mThread;
};
