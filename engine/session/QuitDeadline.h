#pragma once
// The quit's end watch: a thread of its own, from the start's steps to the
// end of the shutdown, that makes sure a quit ends the process in time
// whatever the main thread is doing. The quit is only taken on the main
// thread; that thread may be held where it can't look (a reply of an X
// server that stopped answering: a stalled ssh forwarding, a server held in
// a debugger) or busy a long time with work that asks nothing of the
// display. Once a quit is asked for (a quit signal, engine/session/QuitSignals.h;
// the connection to the display closed, as the watch sees on the
// connection's socket without asking Xlib; the shutdown begun), the main
// thread has kAnswerTime from the quit, or from the last time it showed it
// was not held (QuitDeadlineBeat: a frame begun, a start step done, a wait
// for a worker or a decoding on the main thread that looked for the quit,
// any use of the processor), to reach the quit's saves, and at most
// kAnswerCap of its processor time after the quit (a main thread only
// slowed by a busy machine still makes its saves); saves it has begun, and
// the rest of the shutdown after them, have until kEndTime. If it has not,
// the watch ends the process itself: one line in the log and on stderr
// naming the cause (the display not answering, its loss, or the main thread
// held) and what is lost (the main thread's own saves, when it never made
// them), the saves already queued written by the save writer, and exit code
// 0 as a quit's, without the exit handlers (they would talk to the display).
// Nothing here asks Xlib or SDL anything.
#include <chrono>
#include <mutex>
#include <thread>

class TQuitDeadline
{
public:
    static constexpr std::chrono::milliseconds kAnswerTime{2500};
    static constexpr std::chrono::milliseconds kAnswerCap{4000};
    static constexpr std::chrono::milliseconds kEndTime{4500};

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
    [[noreturn]] void End(Cause cause, std::chrono::steady_clock::time_point asked);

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

// While one lives, the main thread is making the quit's saves: the watch
// leaves them until kEndTime. Once one ended, the saves are made.
class TQuitSaving
{
public:
    TQuitSaving();
    ~TQuitSaving();
    TQuitSaving(const TQuitSaving&) = delete;
    TQuitSaving& operator=(const TQuitSaving&) = delete;
};
