#pragma once
// The program's entry: start-up, the frame loop and shutdown.

// Runs the whole program; 0 after a normal quit, 1 when SDL or the window
// can't be created.
int RunProgram();

struct StartOptions
{
    // Stay in the current folder instead of changing to the executable's
    // (a test program runs the game from a prepared folder).
    bool keepWorkingDirectory = false;
    // The seed of the C library's random numbers; 0 takes one from the
    // system, so each run differs (tests pass their own).
    unsigned randomSeed = 0;
};

// Every start-up step up to and including StartGame; false when SDL or the
// window could not be created (nothing more to shut down then).
bool StartProgram(const StartOptions& options = StartOptions());

// Loads every data file in the fixed order and opens the first screen.
bool StartGame();

// FreeGlobals, then the renderer, the window, the image loader and SDL.
void ShutdownProgram();

// Saves the settings and deletes every global service in teardown order.
void FreeGlobals();

class TMyWindowListener;
// Opens the player-name window for owner (may be null) as a pop-up.
void OpenUserNameWindow(TMyWindowListener* owner);
