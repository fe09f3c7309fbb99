#include "engine/app/MainLoop.h"

#include "engine/app/AppHost.h"
#include "engine/files/BufferBin.h"
#include "engine/draw/Cursors.h"
#include "engine/display/Display.h"
#include "engine/display/DriverWatch.h"
#include "engine/display/DisplayLoss.h"
#include "engine/draw/DrawState.h"
#include "engine/app/EngineGlobals.h"
#include "engine/app/FramePacer.h"
#include "engine/app/GameApp.h"
#include "engine/app/InputTranslation.h"
#include "engine/app/LayoutMapping.h"
#include "engine/files/Log.h"
#include "engine/app/Messages.h"
#include "engine/files/Platform.h"
#include "engine/process/QuitDeadline.h"
#include "engine/process/QuitSignals.h"
#include "engine/images/Renderer.h"
#include "engine/display/WindowLoss.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {
uint32_t gFixedStepMs = 0;
InputObserver gObserver;
FrameCounts gCounts;
// The next frame is presented whatever the host says: nothing was presented
// yet, a message came, or the window needs its picture again.
bool gPresentOwed = true;
// The cursor as the frame presented last drew it.
uint64_t gCursorState = 0;

// Events after which the window needs its picture presented again.
bool AsksForPresent(const SDL_Event& event)
{
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET)
        return true;
    if (event.type != SDL_WINDOWEVENT)
        return false;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        return true;
    default:
        return false;
    }
}

// What the cursor draws; still is false while it animates.
uint64_t CursorState(bool& still)
{
    DrawState state;
    still = TGameCursors::Instance()->AddDrawState(state);
    return state.Value();
}

bool FrameNeedsDrawing()
{
    if (gPresentOwed)
        return true;
    TAppHost* host = GetAppHost();
    if (!host || host->NeedsDraw())
        return true;
    bool still = false;
    const uint64_t cursor = CursorState(still);
    return !still || cursor != gCursorState;
}

// How long a frame that showed nothing new waits for events.
uint32_t IdleWaitMs()
{
    float due = kNothingDue;
    if (TAppHost* host = GetAppHost())
        due = host->SecondsUntilDue();
    if (TMessageManager::Exists()) {
        // In real time the queue advances twice per update (UpdateFrame).
        const float messages = TMessageManager::Instance()->SecondsUntilDue();
        due = std::min(due, gFixedStepMs > 0 ? messages : messages * 0.5f);
    }
    // Not a number or beyond the longest wait: the longest wait.
    if (!(due * 1000.0f < static_cast<float>(kMaxIdleWaitMs)))
        return kMaxIdleWaitMs;
    return std::max<uint32_t>(1u, static_cast<uint32_t>(std::ceil(std::max(0.0f, due) * 1000.0f)));
}

void WaitForEvents()
{
    ++gCounts.waited;
    gCounts.lastWaitMs = IdleWaitMs();
    // A fixed step (tests) never waits for real time.
    if (gFixedStepMs == 0)
        SDL_WaitEventTimeout(nullptr, static_cast<int>(gCounts.lastWaitMs));
}

void OnFocusChanged(bool focused)
{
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
    if (TAppHost* host = GetAppHost())
        host->HandleMessage(msg);
    if (gObserver)
        gObserver(msg);
    return true;
}

void UpdateFrame(float dt)
{
    // A save that failed on the save writer's thread is told now, not only
    // when the next save comes.
    PassOnSaveFailures();
    // A page being opened is looked at whatever screen shows: its end is
    // logged when it comes, and told to the screen listening then.
    if (TPlatform::Exists())
        TPlatform::Instance()->LinkOpener().Check();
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
    // Not held: a quit asked for is taken below.
    QuitDeadlineBeat();
    UpdateLayoutMapping();
    // A display found lost by a look of the game's since the last frame (a
    // quit watch's, during the start or a wait): SDL's events are not read
    // from a dead connection.
    EndIfDisplayLost();
    // A quit signal becomes SDL's quit event, taken below with the others.
    TakeQuitSignal();
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            g.mQuit = true;
        if (AsksForPresent(event))
            gPresentOwed = true;
        messages.clear();
        if (!TranslateSdlEvent(event, messages))
            continue;
        gPresentOwed = true;
        for (const InputMessage& msg : messages) {
            if (!DispatchInputMessage(msg)) {
                g.mQuit = true;
                return;
            }
        }
    }
    if (!g.mQuit && DisplayLost()) {
        // Nothing more can be asked of the server (a real loss never gets
        // here: it ends the process).
        TLog::Instance()->Printf("the connection to the display was lost (%s): quit", DisplayLossCause().c_str());
        g.mQuit = true;
    }
    if (!g.mQuit && WindowLost()) {
        // Destroyed by another program: nothing is drawn to it again.
        TLog::Instance()->Printf("the game window was destroyed by another program (%s): quit",
                                 WindowLossCause().c_str());
        g.mQuit = true;
    }
    if (g.mQuit)
        return;

    const uint32_t now = SDL_GetTicks();
    if (gFixedStepMs > 0)
        UpdateFrame(static_cast<float>(gFixedStepMs) / 1000.0f);
    else if (now != g.mLastTicks)
        UpdateFrame(static_cast<float>(static_cast<uint32_t>(now - g.mLastTicks)) / 1000.0f);
    g.mLastTicks = now;
    ++gCounts.frames;

    if (!FrameNeedsDrawing()) {
        WaitForEvents();
        return;
    }
    // The window or the connection gone since the events were taken:
    // nothing is drawn to it (the next frame takes the quit; a display
    // lost ends the process here).
    if (WindowSystemLostNow())
        return;
    gPresentOwed = false;
    bool cursorStill = false;
    gCursorState = CursorState(cursorStill);
    SDL_Renderer* renderer = GetSDLRenderer();
    const TAppHost* host = GetAppHost();
    {
        // Until the first frame is shown, a GL driver that waits for ever
        // (for a thread the system refused it) ends the game with a line.
        std::optional<TDriverWait> driver;
        if (gCounts.presented == 0)
            driver.emplace("showing the first frame");
        if (renderer && !(host && host->ClearsOutput()))
            SDL_RenderClear(renderer);
        DrawFrame();
        // Looked at again just before the present (a display lost ends the
        // process here).
        if (renderer && !WindowSystemLostNow()) {
            SDL_RenderPresent(renderer);
            ++gCounts.presented;
        }
    }
    if (gCounts.presented == 1)
        EndDriverWatch();
    // A fixed step (tests) runs as fast as it can.
    if (gFixedStepMs == 0)
        PaceFrameAfterPresent();
}

const FrameCounts& GetFrameCounts()
{
    return gCounts;
}

void SetFixedFrameStep(uint32_t ms)
{
    gFixedStepMs = ms;
}

void SetInputObserver(InputObserver observer)
{
    gObserver = std::move(observer);
}
