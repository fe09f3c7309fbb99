#include "support/InstalledWindowManager.h"

#include "support/TestEnv.h"
#include "support/XProperties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// How long the start waits for the manager: bounded only against one that
// never gets there.
constexpr int kStartWaitSteps = 2400; // 50 ms each: two minutes
// How long its end is waited for before it is killed.
constexpr int kEndWaitSteps = 200; // 50 ms each: ten seconds

// A window named by the root's check property may be gone (a manager that
// ended): the error is no fault. The handler is the process's while the
// start looks.
int IgnoreLookError(Display*, XErrorEvent*)
{
    return 0;
}

// A request of the look's refused because another client has what it asked
// for.
bool gRefused = false;

int NoteRefusal(Display*, XErrorEvent* error)
{
    if (error->error_code == BadAccess)
        gRefused = true;
    return 0;
}

// Another client redirects the requests of the root's children: asking for
// them is refused.
bool RootTaken(Display* display)
{
    gRefused = false;
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureRedirectMask);
    XSync(display, False);
    // Taken by the look itself: given back at once.
    if (!gRefused) {
        XSelectInput(display, root, NoEventMask);
        XSync(display, False);
    }
    return gRefused;
}

// The manager says it runs, and its work area is known (leaving a panel out
// when one is asked for).
bool ManagerRuns(Display* display, bool panel)
{
    const Window root = DefaultRootWindow(display);
    const std::vector<unsigned long> check =
        ReadPropertyItems(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty() || check[0] == 0)
        return false;
    const std::vector<unsigned long> itself =
        ReadPropertyItems(display, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (itself.empty() || itself[0] != check[0])
        return false;
    const std::vector<unsigned long> work = ReadPropertyItems(display, root, "_NET_WORKAREA", XA_CARDINAL);
    if (work.size() < 4)
        return false;
    const int screen = DefaultScreen(display);
    return !panel || static_cast<int>(work[3]) < DisplayHeight(display, screen) ||
           static_cast<int>(work[2]) < DisplayWidth(display, screen);
}

} // namespace

bool InstalledWindowManager::Available(const std::string& program)
{
    return access(program.c_str(), X_OK) == 0;
}

InstalledWindowManager::InstalledWindowManager(const std::string& program, const std::string& display, Sign sign)
{
    std::string home = (std::filesystem::temp_directory_path() / "rzwm-XXXXXX").string();
    if (!mkdtemp(home.data()))
        return;
    mHome = home;
    // Everything the child needs is made before fork: after it only
    // async-signal-safe calls are made.
    std::vector<std::string> env = {"DISPLAY=" + display, "HOME=" + mHome, "XDG_CONFIG_HOME=" + mHome + "/config",
                                    "XDG_CACHE_HOME=" + mHome + "/cache", "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
    const std::string log = mHome + "/log.txt";
    mPid = fork();
    if (mPid == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 || chdir(mHome.c_str()) != 0)
            _exit(125);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (mPid < 0)
        return;
    Display* look = XOpenDisplay(display.c_str());
    if (!look)
        return;
    const XErrorHandler before = XSetErrorHandler(sign == Sign::RootTaken ? NoteRefusal : IgnoreLookError);
    for (int step = 0; step < kStartWaitSteps && !mReady; ++step) {
        mReady = sign == Sign::RootTaken ? RootTaken(look) : ManagerRuns(look, sign == Sign::AnnouncedWithPanel);
        if (!mReady && waitpid(mPid, nullptr, WNOHANG) == mPid) {
            mPid = -1;
            break;
        }
        if (!mReady)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XSync(look, False);
    XSetErrorHandler(before);
    XCloseDisplay(look);
}

InstalledWindowManager::~InstalledWindowManager()
{
    if (mPid > 0) {
        // A manager that outlives the request to end (9wm at times) is
        // killed: the test never waits on it for ever.
        kill(mPid, SIGTERM);
        bool ended = false;
        for (int step = 0; step < kEndWaitSteps && !ended; ++step) {
            ended = waitpid(mPid, nullptr, WNOHANG) == mPid;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ended) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }
    if (!mHome.empty())
        RemoveTree(mHome);
}

std::string InstalledWindowManager::Log() const
{
    return mHome.empty() ? std::string() : ReadTextFile(mHome + "/log.txt");
}
