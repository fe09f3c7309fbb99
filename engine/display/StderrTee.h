#pragma once
// stderr (descriptor 2) taken into a pipe while one lives: a thread of its
// own forwards every byte to where stderr went before, as it comes (through
// the stderr writer, which never waits on stderr: what stderr does not take
// is counted, engine/files/StderrWriter.h), and
// keeps a copy of the first kKeptBytes of them. What a library writes there
// for no one else to read (libxcb's word of a server that refused a
// connection) is so both shown and known. A sanitizer's report that ends the
// process meanwhile is forwarded whole before the end.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

class TStderrTee
{
public:
    static constexpr size_t kKeptBytes = 1024;
    // How long End waits for stderr to take what the tee forwarded.
    static constexpr std::chrono::milliseconds kForwardedPatience{250};

    // When stderr can't be taken (closed, not the process's stderr but a
    // descriptor of the game's own, engine/process/StandardStreams.h; no
    // pipe, no thread) descriptor 2 stays as it is and nothing is kept.
    TStderrTee();
    // The same as End. One tee is on at a time: one made while another is
    // on stays off.
    ~TStderrTee();
    TStderrTee(const TStderrTee&) = delete;
    TStderrTee& operator=(const TStderrTee&) = delete;

    // What was written so far (its first kKeptBytes). Only what the thread
    // has read: complete once the tee has ended (Kept after End).
    std::string Kept();
    // stderr back, everything forwarded; the copy stays.
    void End();

    // Forwards what waits in the pipe, at once, on the calling thread.
    void Flush();
    // Where stderr went before (-1 when the tee could not be made).
    int Saved() const { return mSaved; }

private:
    void Run();
    // Reads what waits in the pipe and forwards it; false once it is empty.
    bool Pass();

    int mRead = -1;
    int mWakeRead = -1;
    int mWakeWrite = -1;
    // Where stderr went before; -1 when it was closed.
    int mSaved = -1;
    bool mOn = false;
    std::mutex mMutex;
    std::string mKept;
    std::thread mThread;
};

// Writes text on the process's stderr, past a tee that may be on: a line of
// the game's own is never taken for a library's. Through the stderr writer
// (engine/files/StderrWriter.h): never waits on stderr.
void WriteOnStderr(const std::string& text);
