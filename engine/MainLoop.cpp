#include "engine/MainLoop.h"

#include "engine/Cursors.h"
#include "engine/Display.h"
#include "engine/EngineGlobals.h"
#include "engine/FramePacer.h"
#include "engine/GameApp.h"
#include "engine/InputTranslation.h"
#include "engine/Log.h"
#include "engine/Messages.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "game/screens/PauseWindow.h"
#include "gui/WindowManager.h"
#include "sound/SoundManager.h"

#include <SDL.h>
#include <utility>

namespace {
constexpr int kPauseWindowId = 304;

uint32_t gFixedStepMs = 0;
// Set by the first focus loss, cleared by the focus gain that follows, so a
// second loss in a row does not open a second pause window.
bool gFocusPauseOpen = false;
InputObserver gObserver;

void OnFocusChanged(bool focused)
{
    Globals().mFocused = focused;
    TLog::Instance()->Printf(focused ? "Got Focus" : "Lost Focus");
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
        delete TMyWindowManager::Instance()->RemoveWindowById(kPauseWindowId);
    }
    TMyWindowManager::Instance()->SetPausedAll(false);
}
} // namespace

bool DispatchInputMessage(const InputMessage& message)
{
    const InputMessage msg = ToDesignCoordinates(message);
    switch (msg.type) {
    case kMsgMouseLeave:
        TGameCursors::Instance()->mouseInside = false;
        break;
    case kMsgQuit: {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return false;
    }
    case kMsgMouseMove: {
        TGameCursors* cursors = TGameCursors::Instance();
        cursors->mouseInside = true;
        cursors->mouseX = msg.x;
        cursors->mouseY = msg.y;
        break;
    }
    case kMsgFocus:
        OnFocusChanged(msg.param != 0);
        break;
    case kMsgLeftDown:
    case kMsgLeftUp: {
        TGameCursors* cursors = TGameCursors::Instance();
        if (!cursors->softwareMode) {
            cursors->mouseX = msg.x;
            cursors->mouseY = msg.y;
        }
        break;
    }
    default:
        break;
    }
    TMyWindowManager::Instance()->HandleMessage(msg);
    if (gObserver)
        gObserver(msg);
    return true;
}

void UpdateFrame(float dt)
{
    TSoundManager::Instance()->Update(dt);
    TGameCursors::Instance()->Update(dt);
    // The window manager is created here on first use.
    TMyWindowManager* windows = TMyWindowManager::Instance();
    if (gFixedStepMs > 0) {
        // A fixed step (tests): the windows advance by exactly that step every
        // frame, and the message queue with them, once.
        windows->Update(dt);
    } else {
        if (TMessageManager::Exists())
            TMessageManager::Instance()->Update(dt);
        if (Globals().mApp)
            Globals().mApp->Update();
    }
    KeepDisplayAwake();
}

void KeepDisplayAwake()
{
    SetKeepAwake(IsGameFullscreen() && Globals().mFocused);
}

void DrawFrame()
{
    ApplyRenderScale();
    if (TMyWindowManager::Exists())
        TMyWindowManager::Instance()->Draw();
    TGameCursors::Instance()->Draw();
}

void RunFrame()
{
    EngineGlobals& g = Globals();
    SDL_Event event;
    InputMessages messages;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            g.mQuit = true;
        messages.clear();
        if (!TranslateSdlEvent(event, messages))
            continue;
        for (const InputMessage& msg : messages) {
            if (!DispatchInputMessage(msg)) {
                g.mQuit = true;
                return;
            }
        }
    }
    if (g.mQuit)
        return;

    const uint32_t now = SDL_GetTicks();
    if (gFixedStepMs > 0)
        UpdateFrame(static_cast<float>(gFixedStepMs) / 1000.0f);
    else if (now != g.mLastTicks)
        UpdateFrame(static_cast<float>(static_cast<uint32_t>(now - g.mLastTicks)) / 1000.0f);
    g.mLastTicks = now;

    SDL_Renderer* renderer = GetSDLRenderer();
    if (renderer)
        SDL_RenderClear(renderer);
    DrawFrame();
    if (renderer)
        SDL_RenderPresent(renderer);
    // A fixed step (tests) runs as fast as it can.
    if (gFixedStepMs == 0)
        PaceFrameAfterPresent();
}

void SetFixedFrameStep(uint32_t ms)
{
    gFixedStepMs = ms;
}

bool IsFocusPauseOpen()
{
    return gFocusPauseOpen;
}

void ResetFocusPause()
{
    gFocusPauseOpen = false;
}

void SetInputObserver(InputObserver observer)
{
    gObserver = std::move(observer);
}
