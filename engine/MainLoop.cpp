#include "engine/MainLoop.h"

#include "engine/EngineGlobals.h"
#include "engine/GameApp.h"
#include "engine/Log.h"
#include "engine/MainRenderer.h"
#include "engine/Messages.h"
#include "engine/Platform.h"
#include "engine/Utf.h"

#include <SDL.h>
#include <utility>

namespace {
constexpr int kPauseWindowId = 304;
constexpr int kAltMask = KMOD_LALT | KMOD_RALT; // 0x300

uint32_t gFixedStepMs = 0;
// Set by the first focus loss, cleared by the focus gain that follows, so a
// second loss in a row does not open a second pause window.
bool gFocusPauseOpen = false;
InputObserver gObserver;

// Answered by the settings once they exist.
bool IsFullscreen()
{
    return false; // TSettings::IsFullscreen()
}

// Answered by the renderer once it exists.
bool IsDirect3D()
{
    return false; // GetRenderer()->isDirect3D
}

InputMessage MouseMessage(int32_t type, int32_t param, int32_t x, int32_t y)
{
    InputMessage msg;
    msg.type = type;
    msg.param = param;
    msg.x = x;
    msg.y = y;
    msg.mods = Globals().mSavedMods;
    return msg;
}

void TranslateKeyDown(const SDL_KeyboardEvent& key, InputMessages& out)
{
    InputMessage msg;
    msg.type = kMsgKeyDown;
    msg.param = key.keysym.sym;
    msg.mods = key.keysym.mod;
    Globals().mSavedMods = key.keysym.mod;
    if ((key.keysym.mod & kAltMask) != 0 && key.keysym.sym == SDLK_F4)
        msg.type = kMsgQuit;
    out.push_back(msg);
}

void TranslateKeyUp(const SDL_KeyboardEvent& key, InputMessages& out)
{
    InputMessage msg;
    msg.type = kMsgKeyUp;
    msg.param = key.keysym.sym;
    msg.mods = Globals().mSavedMods;
    Globals().mSavedMods = 0;
    out.push_back(msg);
}

void TranslateText(const SDL_TextInputEvent& text, InputMessages& out)
{
    for (char16_t unit : Utf8ToUtf16(text.text)) {
        InputMessage msg;
        msg.type = kMsgText;
        msg.param = static_cast<int32_t>(unit);
        out.push_back(msg);
    }
}

void TranslateMotion(const SDL_MouseMotionEvent& motion, InputMessages& out)
{
    const int32_t param = motion.state == SDL_BUTTON_LMASK ? 1 : 0;
    out.push_back(MouseMessage(kMsgMouseMove, param, motion.x, motion.y));
}

void TranslateButtonDown(const SDL_MouseButtonEvent& button, InputMessages& out)
{
    if (button.button == SDL_BUTTON_LEFT)
        out.push_back(MouseMessage(kMsgLeftDown, 1, button.x, button.y));
    else if (button.button == SDL_BUTTON_RIGHT)
        out.push_back(MouseMessage(kMsgRightButton, 1, button.x, button.y));
}

void TranslateButtonUp(const SDL_MouseButtonEvent& button, InputMessages& out)
{
    int32_t param = 0;
    if (button.button == SDL_BUTTON_LEFT) {
        param = 1;
        out.push_back(MouseMessage(kMsgLeftUp, 1, button.x, button.y));
    } else if (button.button == SDL_BUTTON_RIGHT) {
        out.push_back(MouseMessage(kMsgRightButton, 0, button.x, button.y));
    }
    // The release completing a double click is still delivered as a release
    // first, so every click reaches the windows; the double click follows.
    if (button.clicks == 2)
        out.push_back(MouseMessage(kMsgDoubleClick, param, button.x, button.y));
}

void TranslateWheel(const SDL_MouseWheelEvent& wheel, InputMessages& out)
{
    if (wheel.y == 0)
        return; // a purely horizontal scroll is not a wheel step
    InputMessage msg;
    msg.type = kMsgWheel;
    msg.param = wheel.y > 0 ? 1 : -1;
    msg.mods = Globals().mSavedMods;
    out.push_back(msg);
}

void TranslateWindowEvent(const SDL_WindowEvent& window, InputMessages& out)
{
    EngineGlobals& g = Globals();
    TLog* log = TLog::Instance();
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window.windowID);
    InputMessage msg;
    switch (window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        if (g.mMinimized && !IsFullscreen() && !IsDirect3D()) {
            if (sdlWindow) {
                SDL_RestoreWindow(sdlWindow);
                SDL_MaximizeWindow(sdlWindow);
            }
            g.mMinimized = false;
            log->Printf("SDL_RestoreWindow");
            log->Printf("Window %d exposed", static_cast<int>(window.windowID));
        }
        break;
    case SDL_WINDOWEVENT_RESIZED:
        if (!IsFullscreen()) {
            log->Printf("Window %d moved to %d,%d", static_cast<int>(window.windowID),
                        window.data1, window.data2);
            if (sdlWindow)
                SDL_SetWindowSize(sdlWindow, g.mWindowedResolutionWidth, g.mWindowedResolutionHeight);
            log->Printf("ERROR: %s", SDL_GetError());
            if (sdlWindow)
                SDL_SetWindowPosition(sdlWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        g.mMinimized = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
        log->Printf("SDL_WINDOWEVENT_RESTORED");
        break;
    case SDL_WINDOWEVENT_LEAVE:
        msg.type = kMsgMouseLeave;
        out.push_back(msg);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        msg.type = kMsgFocus;
        msg.param = 1;
        out.push_back(msg);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        msg.type = kMsgFocus;
        msg.param = 0;
        out.push_back(msg);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        msg.type = kMsgQuit;
        out.push_back(msg);
        break;
    default:
        break;
    }
}

void OnFocusChanged(bool focused)
{
    Globals().mFocused = focused;
    TLog::Instance()->Printf(focused ? "Got Focus" : "Lost Focus");
    // TSoundManager::Instance()->PauseAll(!focused);
    if (!focused) {
        if (!gFocusPauseOpen) {
            gFocusPauseOpen = true;
            // TMyWindowManager::Instance()->SetPausedAll(true);
            // TMyWindowManager::Instance()->AddPopup(new TPauseWindow(), 0);
        }
        return;
    }
    if (gFocusPauseOpen) {
        gFocusPauseOpen = false;
        // delete TMyWindowManager::Instance()->RemoveWindowById(kPauseWindowId);
    }
    // TMyWindowManager::Instance()->SetPausedAll(false);
}
} // namespace

bool TranslateSdlEvent(const SDL_Event& event, InputMessages& out)
{
    const size_t before = out.size();
    switch (event.type) {
    case SDL_KEYDOWN:
        TranslateKeyDown(event.key, out);
        break;
    case SDL_KEYUP:
        TranslateKeyUp(event.key, out);
        break;
    case SDL_TEXTINPUT:
        TranslateText(event.text, out);
        break;
    case SDL_MOUSEMOTION:
        TranslateMotion(event.motion, out);
        break;
    case SDL_MOUSEBUTTONDOWN:
        TranslateButtonDown(event.button, out);
        break;
    case SDL_MOUSEBUTTONUP:
        TranslateButtonUp(event.button, out);
        break;
    case SDL_MOUSEWHEEL:
        TranslateWheel(event.wheel, out);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window, out);
        break;
    case SDL_RENDER_TARGETS_RESET:
        TLog::Instance()->Printf("SDL_RENDER_TARGETS_RESET");
        if (Globals().mFocused) {
            // TMyWindowManager::Instance()->ReloadRenderTargets();
        }
        break;
    case SDL_RENDER_DEVICE_RESET:
        TLog::Instance()->Printf("SDL_RENDER_DEVICE_RESET");
        break;
    default:
        break;
    }
    return out.size() > before;
}

InputMessage ToDesignCoordinates(const InputMessage& message)
{
    InputMessage msg = message;
    const EngineGlobals& g = Globals();
    if (g.mApp && g.mScaleX != 0.0f && g.mScaleY != 0.0f) {
        msg.x = static_cast<int32_t>(static_cast<float>(msg.x) * (1.0f / g.mScaleX) - static_cast<float>(g.offsetx));
        msg.y = static_cast<int32_t>(static_cast<float>(msg.y) * (1.0f / g.mScaleY) - static_cast<float>(g.offsety));
    }
    return msg;
}

bool DispatchInputMessage(const InputMessage& message)
{
    const InputMessage msg = ToDesignCoordinates(message);
    switch (msg.type) {
    case kMsgMouseLeave:
        // TGameCursors::Instance()->mouseInside = false;
        break;
    case kMsgQuit: {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return false;
    }
    case kMsgMouseMove:
        // TGameCursors::Instance()->mouseInside = true; mouseX, mouseY := msg.x, msg.y
        break;
    case kMsgFocus:
        OnFocusChanged(msg.param != 0);
        break;
    case kMsgLeftDown:
    case kMsgLeftUp:
        // Unless the cursors draw in software: mouseX, mouseY := msg.x, msg.y
        break;
    default:
        break;
    }
    // TMyWindowManager::Instance()->HandleMessage(msg);
    if (gObserver)
        gObserver(msg);
    return true;
}

void UpdateFrame(float dt)
{
    // TSoundManager::Instance()->Update(dt);
    // TGameCursors::Instance()->Update(dt);
    if (TMessageManager::Exists())
        TMessageManager::Instance()->Update(dt);
    // TMyWindowManager::Instance(): created here on first use.
    if (Globals().mApp)
        Globals().mApp->Update();
    KeepDisplayAwake();
}

void KeepDisplayAwake()
{
    SetKeepAwake(IsFullscreen() && Globals().mFocused);
}

void DrawFrame()
{
    const EngineGlobals& g = Globals();
    if (SDL_Renderer* renderer = GetMainRenderer())
        SDL_RenderSetScale(renderer, g.mScaleX, g.mScaleY);
    // TMyWindowManager::Instance()->Draw();
    // TGameCursors::Instance()->Draw();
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

    SDL_Renderer* renderer = GetMainRenderer();
    if (renderer)
        SDL_RenderClear(renderer);
    DrawFrame();
    if (renderer)
        SDL_RenderPresent(renderer);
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
