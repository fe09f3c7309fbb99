#pragma once
// The game under an X server of the test's own, in a copy of this process
// (started once before with the window setting, so it starts windowed):
// the test is another X client to the same server, which reads the
// window's place and picture from the server and tells the copy what to do
// next by one-letter words over a pipe. The copy is made before any thread
// of the test's (a stand-in window manager runs on one).
#include "game/RoadSupport.h"
#include "game/Settings.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct DisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

class WindowGameCopy : public RoadFixture
{
protected:
    // Words between the test and the copy that runs the game.
    static constexpr char kGo = 'g';
    static constexpr char kSettle = 's';
    static constexpr char kEnd = 'e';
    static constexpr char kDone = 'k';
    static constexpr char kFailed = 'x';
    // The copy's exit code when it could not reach the main menu.
    static constexpr int kNotReached = 3;
    // How long the test waits for a word of the copy's: only a hang gets
    // there.
    static constexpr int kWordWaitMs = 300000;

    void TearDown() override
    {
        for (int fd : {mToChild, mFromChild})
            if (fd >= 0)
                close(fd);
        if (mChild > 0) {
            kill(mChild, SIGKILL);
            waitpid(mChild, nullptr, 0);
        }
        RoadFixture::TearDown();
    }

    // The renderer SDL is asked for in the copy: empty for its own choice.
    virtual const char* Renderer() const = 0;
    // In the copy, once the game shows its main menu: the game's window is
    // the X window given.
    virtual void OnMenu(unsigned long window) { (void)window; }
    // In the copy: the answer to a word of the test's own (kFailed for a
    // word it does not know).
    virtual char Answer(char word)
    {
        (void)word;
        return kFailed;
    }

    // Starts the copy; false when it could not be made.
    bool ForkGame(const std::string& display)
    {
        int toChild[2], fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
            return false;
        std::fflush(nullptr);
        mChild = fork();
        if (mChild == 0) {
            close(toChild[1]);
            close(fromChild[0]);
            RunChild(display, toChild[0], fromChild[1]);
        }
        close(toChild[0]);
        close(fromChild[1]);
        mToChild = toChild[1];
        mFromChild = fromChild[0];
        return mChild > 0;
    }

    // Lets the copy start the game; its window once it shows its main menu
    // (0 when it could not get there).
    unsigned long Go()
    {
        const char go = kGo;
        if (write(mToChild, &go, 1) != 1)
            return 0;
        pollfd from{mFromChild, POLLIN, 0};
        unsigned long window = 0;
        if (poll(&from, 1, kWordWaitMs) != 1 || read(mFromChild, &window, sizeof(window)) != sizeof(window))
            return 0;
        return window;
    }

    // Sends a word to the copy and waits for its answer; 0 when it ended or
    // hung.
    char Ask(char word)
    {
        if (write(mToChild, &word, 1) != 1)
            return 0;
        pollfd from{mFromChild, POLLIN, 0};
        char answer = 0;
        if (poll(&from, 1, kWordWaitMs) != 1 || read(mFromChild, &answer, 1) != 1)
            return 0;
        return answer;
    }

    // Ends the game in the copy, which ends with exit code 0.
    void ExpectEnds()
    {
        EXPECT_EQ(Ask(kEnd), 0);
        int status = 0;
        ASSERT_EQ(waitpid(mChild, &status, 0), mChild);
        mChild = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
    }

    std::string OutputPath() const { return mHome.Path() + "/copy-output.txt"; }
    std::string Output() const { return ReadTextFile(OutputPath()); }

    pid_t mChild = -1;

private:
    // In the copy: the game once with the window setting saved, then under
    // the server on its main menu; then it does what the test says.
    [[noreturn]] void RunChild(const std::string& display, int in, int out)
    {
        const int log = open(OutputPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        char word = 0;
        if (read(in, &word, 1) != 1 || word != kGo)
            _exit(kNotReached);
        // A player who chose the window in the options before.
        Start();
        GetSettings()->SetDisplayMode(false, true);
        Stop();

        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("DISPLAY", display.c_str(), 1);
        if (*Renderer())
            setenv("SDL_RENDER_DRIVER", Renderer(), 1);
        else
            unsetenv("SDL_RENDER_DRIVER");
        Start();
        SkipLogos();
        if (HasFailure() || !FramesUntil(MenuReady) || GetSettings()->IsFullscreen())
            _exit(kNotReached);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(Globals().mWindow, &info) || info.subsystem != SDL_SYSWM_X11)
            _exit(kNotReached);
        const unsigned long window = info.info.x11.window;
        if (write(out, &window, sizeof(window)) != static_cast<ssize_t>(sizeof(window)))
            _exit(kNotReached);
        OnMenu(window);
        while (read(in, &word, 1) == 1 && word != kEnd) {
            char answer = kDone;
            if (word == kSettle) {
                // Whatever the window was told comes in, and the frame after
                // it is on the server before the test looks.
                Frames(30);
                XSync(info.info.x11.display, False);
            } else {
                answer = Answer(word);
            }
            std::fflush(nullptr);
            if (write(out, &answer, 1) != 1)
                _exit(kNotReached);
        }
        SetInputObserver(nullptr);
        Stop();
        std::fflush(nullptr);
        _exit(0);
    }

    int mToChild = -1;
    int mFromChild = -1;
};
