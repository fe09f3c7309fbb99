#pragma once
// A TCP port on the loopback that takes connections and never answers: an X
// server's display (port 6000 + N) that stalls, as a stalled ssh forwarding
// does. The system completes the connections itself; nothing is ever read or
// written. Closing it (the object's end) resets the connections waiting.
#include <string>

class SilentDisplay
{
public:
    SilentDisplay();
    ~SilentDisplay();
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;

    // The DISPLAY value for it, "127.0.0.1:N"; empty when no port was free.
    const std::string& Display() const { return mDisplay; }
    // A connection waits to be taken.
    bool Called() const;

private:
    int mFd = -1;
    std::string mDisplay;
};
