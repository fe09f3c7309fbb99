/*
 * Passes the engine shell's calls on to the game's free functions, the window manager and the
 * sound manager. Losing focus pauses sound and windows and opens one pause window, tracked by a
 * file-wide flag; regaining focus undoes this. The one-argument StartProgram supplies the single
 * static host.
 */
#include "app/GameHost.h"

#include "app/GameApp.h"
#include "engine/files/Log.h"
#include "game/Settings.h"
#include "game/screens/PauseWindow.h"
#include "gui/WindowManager.h"
#include "sound/SoundManager.h"

#include <algorithm>

namespace {
constexpr int kPauseWindowId = 304;

// Set by the first focus loss, cleared by the focus gain that follows, so a
// second loss in a row does not open a second pause window.
bool gFocusPauseOpen = false;
} // namespace

TGameAppBase* TGameHost::CreateApp()
{
    return new TGameApp();
}

void TGameHost::PrepareDisplay()
{
    CreateSettings("mysettings");
    GetSettings()->SetDisplayMode(false, false);
}

bool TGameHost::StartGame()
{
    // Without the :: the member would call itself without end.
    return ::StartGame();
}

void TGameHost::FreeGlobals()
{
    ::FreeGlobals();
}

void TGameHost::SaveForQuit()
{
    ::SaveForQuit();
}

void TGameHost::Update(float dt)
{
    TSoundManager::Instance()->Update(dt);
}

float TGameHost::SecondsUntilDue()
{
    const float windows = TWindowHost::SecondsUntilDue();
    // The sooner time wins: windows due in 0.5 s and sound in 0.2 s give 0.2.
    return TSoundManager::HasInstance() ? std::min(windows, TSoundManager::Instance()->SecondsUntilDue()) : windows;
}

void TGameHost::FocusChanged(bool focused)
{
    TSoundManager::Instance()->PauseAll(!focused);
    if (!focused) {
        if (!gFocusPauseOpen) {
            gFocusPauseOpen = true;
            TMyWindowManager::Instance()->SetPausedAll(true);
            TMyWindowManager::Instance()->AddPopup(new TPauseWindow(), 0);
        }
        return;
    }
    if (gFocusPauseOpen) {
        gFocusPauseOpen = false;
        // RemoveWindowById hands the window back, so it is deleted here; deleting null does
        // nothing.
        delete TMyWindowManager::Instance()->RemoveWindowById(kPauseWindowId);
    }
    TMyWindowManager::Instance()->SetPausedAll(false);
}

TGameHost& GetGameHost()
{
    static TGameHost host;
    return host;
}

bool StartProgram(const StartOptions& options)
{
    // Two arguments select the engine's overload, so this does not recurse.
    return StartProgram(GetGameHost(), options);
}

bool IsFocusPauseOpen()
{
    return gFocusPauseOpen;
}

void ResetFocusPause()
{
    gFocusPauseOpen = false;
}
