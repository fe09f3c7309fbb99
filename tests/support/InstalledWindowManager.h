#pragma once
// A window manager installed on the machine (fluxbox, openbox, twm), run on
// an X server of the tests with a home folder of its own (its defaults, and
// nothing of the user's), ended with the object.
#include <string>
#include <sys/types.h>

class InstalledWindowManager
{
public:
    // Whether the program is there to run.
    static bool Available(const std::string& program);

    // What the start waits for.
    enum class Sign {
        // The manager says on the root window that it runs (EWMH's check
        // window) and its work area is known.
        Announced,
        // The same, and that work area leaves a panel out of the screen.
        AnnouncedWithPanel,
        // It takes the requests of the root's children (as a manager that
        // says nothing on the root window, twm, does).
        RootTaken,
    };

    // Starts the program on the display and waits for the sign. Ready() is
    // false when it did not get there.
    InstalledWindowManager(const std::string& program, const std::string& display, Sign sign);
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
