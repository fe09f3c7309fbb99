/*
 * Runs the program frame by frame: RunFrame turns SDL's events into messages, DispatchInputMessage
 * converts each to design coordinates and routes it to the cursors, the host and the observer,
 * then UpdateFrame advances the state and DrawFrame paints it before the present. The quit flag,
 * the focus and the last tick count live in Globals(), the fixed step and the observer in this
 * file. A quit ends the frame before its update and drawing.
 */
#include "engine/MainLoop.h"

#include "engine/AppHost.h"
#include "engine/Cursors.h"
#include "engine/Display.h"
#include "engine/EngineGlobals.h"
#include "engine/FramePacer.h"
#include "engine/GameApp.h"
#include "engine/InputTranslation.h"
#include "engine/LayoutMapping.h"
#include "engine/Log.h"
#include "engine/Messages.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"

#include <SDL.h>
#include <utility>

namespace {
uint32_t gFixedStepMs = 0;
InputObserver gObserver;

void OnFocusChanged(bool focused)
{
    // Set before the host is told, so its FocusChanged would already find the new value in
    // Globals().
    Globals().mFocused = focused;
    TLog::Instance()->Printf(focused ? "Got Focus" : "Lost Focus");
    if (TAppHost* host = GetAppHost())
        host->FocusChanged(focused);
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
        // Returning here keeps the message from the host and the observer; the queued SDL_QUIT
        // sets mQuit at RunFrame's next poll, whoever the caller was.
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
        // In software mode a button message leaves the cursor position alone; only moves set it
        // here.
        if (!cursors->softwareMode) {
            cursors->mouseX = msg.x;
            cursors->mouseY = msg.y;
        }
        break;
    }
    default:
        break;
    }
    if (TAppHost* host = GetAppHost())
        host->HandleMessage(msg);
    if (gObserver)
        gObserver(msg);
    return true;
}

void UpdateFrame(float dt)
{
    TAppHost* host = GetAppHost();
    if (host)
        host->Update(dt);
    TGameCursors::Instance()->Update(dt);
    if (gFixedStepMs > 0) {
        // A fixed step (tests): the windows advance by exactly that step every
        // frame, and the message queue with them, once.
        if (host)
            host->UpdateWindows(dt);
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
    UpdateLayoutMapping();
    ApplyRenderScale();
    if (TAppHost* host = GetAppHost())
        host->Draw();
    TGameCursors::Instance()->Draw();
}

void RunFrame()
{
    EngineGlobals& g = Globals();
    SDL_Event event;
    InputMessages messages;
    UpdateLayoutMapping();
    while (SDL_PollEvent(&event)) {
        // The loop goes on, so events queued behind the quit are still dispatched.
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
    // The unsigned difference survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 it is 32 ms,
    // a dt of 0.032. Within the same tick no update runs, though the frame is still drawn.
    if (gFixedStepMs > 0)
        UpdateFrame(static_cast<float>(gFixedStepMs) / 1000.0f);
    else if (now != g.mLastTicks)
        UpdateFrame(static_cast<float>(static_cast<uint32_t>(now - g.mLastTicks)) / 1000.0f);
    // Kept current under a fixed step too, so going back to real time does not begin with one huge
    // step.
    g.mLastTicks = now;

    SDL_Renderer* renderer = GetSDLRenderer();
    const TAppHost* host = GetAppHost();
    if (renderer && !(host && host->ClearsOutput()))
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

void SetInputObserver(InputObserver observer)
{
    gObserver = std::move(observer);
}
