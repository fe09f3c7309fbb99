#pragma once
// The program's shell: start-up, the frame loop and shutdown. The host
// (engine/AppHost.h) brings the program's application object, data and
// windows.
class TAppHost;

// Runs the whole program with the host; 0 after a normal quit, 1 when SDL or
// the window can't be created.
int RunProgram(TAppHost& host);

struct StartOptions
{
    // Stay in the current folder instead of changing to the executable's
    // (a test program runs the game from a prepared folder).
    bool keepWorkingDirectory = false;
};

// Every start-up step up to and including the host's StartGame; false when
// SDL or the window could not be created (nothing more to shut down then).
// The host stays the frame's host until ShutdownProgram.
bool StartProgram(TAppHost& host, const StartOptions& options = StartOptions());

// The host's FreeGlobals, then the renderer, the window, the image loader and
// SDL.
void ShutdownProgram();
