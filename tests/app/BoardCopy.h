#pragma once
// The game in a copy of this process, under an X server of the test's own,
// taken to the board of the first picture with the frames of the tests and
// with the quit's end watch as the program runs it; its output goes to a
// file the test reads.
#include "engine/process/QuitDeadline.h"
#include "game/RoadSupport.h"
#include "support/HangGuard.h"
#include "support/TestEnv.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Waits for a copy's end: its exit code, 128 + the signal that ended it, or
// -1 when it did not end within bound (which only stops a copy that never
// ends). copy is -1 once it ended.
inline int WaitForCopyEnd(pid_t& copy, std::chrono::seconds bound)
{
    const auto step = std::chrono::milliseconds(50);
    for (auto waited = std::chrono::milliseconds(0); waited < bound; waited += step) {
        int status = 0;
        if (waitpid(copy, &status, WNOHANG) == copy) {
            copy = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(step);
    }
    return -1;
}

// What watches the copy while it runs.
struct CopyWatches
{
    // Ends the copy when it hangs.
    std::unique_ptr<HangGuard> guard;
    // The quit's end watch, from before the start to the end.
    std::unique_ptr<TQuitDeadline> deadline;
};

class BoardCopyFixture : public RoadFixture
{
protected:
    // In the copy: its output to OutputPath(), SDL on the X display given,
    // the watches made (the end watch as RunProgram makes it), then the
    // game started and a new player's first picture opened. False when the
    // board was not reached.
    bool CopyToBoard(const std::string& display, CopyWatches& watches)
    {
        CopyStart(display, watches);
        WaitMap();
        OpenBox(0);
        return !HasFailure() && WaitPlaying(0);
    }

    // As CopyToBoard, but the copy stops at the main menu, a new player's.
    bool CopyToMenu(const std::string& display, CopyWatches& watches)
    {
        CopyStart(display, watches);
        WaitMap();
        MapToMenu();
        return !HasFailure() && TopScreenAs<TMainMenu>() != nullptr;
    }

    // In the copy: the output, the display and the watches, then the game
    // started and a new player made.
    void CopyStart(const std::string& display, CopyWatches& watches)
    {
        const int out = open(OutputPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        watches.guard = std::make_unique<HangGuard>("the copy on the board", std::chrono::minutes(10));
        watches.deadline = std::make_unique<TQuitDeadline>();
        Start();
        SkipLogos();
        NewPlayer("Wren");
    }

    std::string OutputPath() const { return mHome.Path() + "/output.txt"; }
    std::string Output() const { return ReadTextFile(OutputPath()); }
    std::string LogPath() const { return mHome.UserFolder() + "/log.txt"; }
};
