#pragma once
// The pipe that wakes a watch thread waiting in poll(), from another thread
// or from a signal handler. Non-blocking and closed on exec. A watch makes
// its pipe once and keeps it for the process's life: a signal handler that
// read the write end's number just before the watch ended may still write
// to it.

struct TWakePipe
{
    int read = -1;
    int write = -1;

    // -1 in both ends when the pipe could not be made.
    static TWakePipe Make();
};

// Writes one byte to the write end; a full pipe already holds a wake.
// Async-signal-safe; -1 does nothing.
void WakeThrough(int writeEnd);

// Reads every wake waiting in the read end.
void DrainWakes(int readEnd);
