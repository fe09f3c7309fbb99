#pragma once
// The program's shell: start-up, the frame loop and shutdown. The host
// (engine/app/AppHost.h) brings the program's application object, data and
// windows.
class TAppHost;

struct StartOptions
{
    // Stay in the current folder instead of changing to the executable's
    // (a test program runs the game from a prepared folder).
    bool keepWorkingDirectory = false;
    // The seed of the C library's random numbers; 0 takes one from the
    // system, so each run differs (tests pass their own).
    unsigned randomSeed = 0;
};

// Runs the whole program with the host; 0 after a normal quit, 1 when SDL or
// the window can't be created.
int RunProgram(TAppHost& host, const StartOptions& options = StartOptions());

// Every start-up step up to and including the host's StartGame; false when
// SDL or the window could not be created (nothing more to shut down then).
// The host stays the frame's host until ShutdownProgram.
bool StartProgram(TAppHost& host, const StartOptions& options = StartOptions());

// The host's FreeGlobals, then the renderer, the window, the image loader and
// SDL; with the window system gone (engine/display/DisplayLoss.h) only the host's
// FreeGlobals, and the process is to end with _exit.
void ShutdownProgram();
