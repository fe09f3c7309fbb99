#pragma once
// The composition root: the game as the engine's shell runs it. It loads
// every subsystem's data in the fixed order, opens the first screen, routes
// the frame to the window manager, pauses the game while the window has no
// focus and frees everything in teardown order.
#include "engine/app/App.h"
#include "gui/WindowHost.h"

class TGameHost : public TWindowHost
{
public:
    TGameAppBase* CreateApp() override;
    // The settings ("mysettings") set the real size from the desktop.
    void PrepareDisplay() override;
    bool StartGame() override;
    void FreeGlobals() override;
    // The stroke in progress and the settings (SaveForQuit below).
    void SaveForQuit() override;
    // The sound manager's step.
    void Update(float dt) override;
    // The windows' and the sound manager's.
    float SecondsUntilDue() override;
    // Sound pauses and the pause window opens while the focus is away.
    void FocusChanged(bool focused) override;
};

// The one game host.
TGameHost& GetGameHost();

// Every start-up step with the game's host (see StartProgram in engine/app/App.h).
bool StartProgram(const StartOptions& options = StartOptions());

// Loads every data file in the fixed order and opens the first screen.
bool StartGame();
// What every quit saves, and nothing that talks to the display: a stroke
// whose button is still held (its regions, as its release would save them),
// and the settings when they were read at this start (a quit before would
// write defaults over them). Options changed in a window still open are in
// the settings by then. Runs first in FreeGlobals, and from inside the
// handling of a lost display; a second call saves nothing new.
void SaveForQuit();
// Saves (SaveForQuit) and frees every service of every subsystem in teardown
// order: the windows first, the log last.
void FreeGlobals();

// True while the pause window opened by a focus loss is up.
bool IsFocusPauseOpen();
// Forgets the focus pause (shutdown, tests).
void ResetFocusPause();
