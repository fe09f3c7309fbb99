#pragma once
// A window manager installed on the machine (fluxbox, openbox), run on an X
// server of the tests with a home folder of its own (its defaults, and
// nothing of the user's), ended with the object.
#include <string>
#include <sys/types.h>

class InstalledWindowManager
{
public:
    // Whether the program is there to run.
    static bool Available(const std::string& program);

    // Starts the program on the display and waits until it says on the root
    // window that it runs (EWMH's check window) and its work area is known;
    // with panel, until that work area leaves a panel out of the screen.
    // Ready() is false when it did not get there.
    InstalledWindowManager(const std::string& program, const std::string& display, bool panel);
    ~InstalledWindowManager();
    InstalledWindowManager(const InstalledWindowManager&) = delete;
    InstalledWindowManager& operator=(const InstalledWindowManager&) = delete;

    bool Ready() const { return mReady; }
    // What the program printed so far (for a test's failure message).
    std::string Log() const;

private:
    std::string mHome;
    pid_t mPid = -1;
    bool mReady = false;
};
