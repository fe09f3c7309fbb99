#pragma once
// The quit's end watch: a thread of its own, from the start's steps to the
// end of the process, that makes sure a quit ends the process in time
// whatever the display does. The quit is only taken on the main thread;
// that thread may be held where it can't look (a reply of an X server that
// stopped answering: a stalled ssh forwarding, a server held in a debugger)
// or busy a long time with work that asks nothing of the display. Once a
// quit is asked for (a quit signal, engine/process/QuitSignals.h; the
// connection to the display closed, as the watch sees on the connection's
// socket without asking Xlib; the shutdown begun), the watch looks at the
// main thread on a clock of its own and ends the process without it only
// for what engine/process/QuitLook.h says: the display not answering, or
// answering too slowly, the main thread held (neither working nor waiting
// on the display or the disk) or working past its cap, or a disk that does
// not come back from a save's call. It never ends the process because the
// disk is slow: every save handed to the save writer is written first.
// Then one line in the log and on stderr names the cause and what was not
// written, and the process ends with exit code 0 as a quit's, without the
// exit handlers (they would talk to the display). Nothing here asks Xlib or
// SDL anything.
#include "engine/process/QuitLook.h"

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

class TQuitDeadline
{
public:
    // Starts the thread, not watching yet; it is the process's watch while
    // it lives.
    TQuitDeadline();
    // Stops the thread (the quit ended normally).
    ~TQuitDeadline();
    TQuitDeadline(const TQuitDeadline&) = delete;
    TQuitDeadline& operator=(const TQuitDeadline&) = delete;

private:
    friend void ArmQuitDeadline(int connection);
    friend void QuitDeadlineShutdownBegun();

    enum class Cause { None, Signal, DisplayClosed, Shutdown };

    void Run();
    void Wake();
    [[noreturn]] void End(Cause cause, TQuitLook& look, const std::string& held);

    int mWakeRead = -1;
    int mWakeWrite = -1;
    std::mutex mMutex;
    bool mArmed = false;
    bool mStop = false;
    bool mShutdown = false;
    int mConnection = -1;
    // The connection's socket, for what waits unsent there at the end.
    int mSocket = -1;
    std::thread mThread;
};

// On the main thread as the start's steps begin: the watch (if one lives)
// watches from here on; connection is the socket of the game window's X
// connection (-1 for none), whose closing is a quit.
void ArmQuitDeadline(int connection);
// On the main thread as the shutdown begins: a quit from here on (the
// connection is no longer watched: SDL is about to close it).
void QuitDeadlineShutdownBegun();

// On the main thread: it is not held (cheap; any time).
void QuitDeadlineBeat();

// While one lives, the main thread is making the quit's saves. Once one
// ended, the saves are made (handed to the save writer).
class TQuitSaving
{
public:
    TQuitSaving();
    ~TQuitSaving();
    TQuitSaving(const TQuitSaving&) = delete;
    TQuitSaving& operator=(const TQuitSaving&) = delete;
};
