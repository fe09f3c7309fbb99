#pragma once
// The program the engine's shell runs. The shell owns SDL, the window, the
// renderer, the frame and the application task; the host brings the
// application object, the data and the windows. Every operation has an empty
// default, so a test can run frames with a host that only routes messages.
#include "engine/app/InputMessage.h"
#include "engine/app/Timer.h"

class TGameAppBase;

class TAppHost
{
public:
    virtual ~TAppHost() = default;

    // Start-up, in this order (StartProgram).
    // The application object the engine globals keep.
    virtual TGameAppBase* CreateApp();
    // After the display modes are read, before the window exists: fixes the
    // real size the window is made with.
    virtual void PrepareDisplay() {}
    // Loads the program's data and opens the first screen.
    virtual bool StartGame() { return true; }
    // Shutdown (ShutdownProgram): frees every service of the program and of
    // the engine, the log last.
    virtual void FreeGlobals();
    // What any quit saves (the program's part; the engine then empties the
    // save writer). Makes no request of the display, no SDL video or render
    // call and no GL call: it also runs from inside the handling of a lost
    // display, in the middle of whatever the main thread was doing there.
    // May be called more than once, and at any step of the shutdown.
    virtual void SaveForQuit() {}

    // Every frame.
    // A message in design coordinates.
    virtual void HandleMessage(const InputMessage& message) { (void)message; }
    // Once per update, before the cursors.
    virtual void Update(float dt) { (void)dt; }
    // The windows' step: the application task's 16 ms step, or the fixed
    // step of a test.
    virtual void UpdateWindows(float dt) { (void)dt; }
    // Draws the windows (the cursor follows).
    virtual void Draw() {}
    // Asked after the update: false when Draw would show exactly what the
    // frame presented last showed (nothing it draws changed since, and no
    // message came), so the frame needs neither drawing nor presenting. The
    // default draws every frame.
    virtual bool NeedsDraw() { return true; }
    // Seconds until something the update advances is due without showing
    // it by then (a timer, a delay, a fade of the music); kNothingDue when
    // nothing is. A frame that needs no drawing waits this long for events.
    virtual float SecondsUntilDue() { return kNothingDue; }
    // True when Draw clears the output itself where it needs a clear (it
    // covers the whole output with a kept frame): the frame then skips its
    // clear.
    virtual bool ClearsOutput() const { return false; }
    // The window gained or lost the focus (logged already).
    virtual void FocusChanged(bool focused) { (void)focused; }
    // The renderer lost its render targets.
    virtual void ReloadRenderTargets() {}
};

// The host the frame reports to; null runs frames with nothing to route.
void SetAppHost(TAppHost* host);
TAppHost* GetAppHost();

// The engine's services, deleted in their teardown order: the message
// manager, the cursors, the text table, the trajectory library, the shared
// XML document, the keep-awake request and the application object.
void FreeEngineServices();
// The platform object, then the log: nothing can be logged afterwards.
void FreePlatformAndLog();
