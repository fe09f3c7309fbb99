/*
 * Turns SDL events into the engine's own input messages, appended to a list the caller owns. One
 * event may give none, one or several, and some act directly instead: they change the minimised
 * flag, refit the layout or mark kept textures as lost. Key events leave their modifiers in the
 * shared globals, where later mouse and wheel messages pick them up, so events must be translated
 * in the order they arrived. Positions stay in window pixels until a separate last step maps them
 * into design coordinates.
 */
#include "engine/app/InputTranslation.h"

#include "engine/app/AppHost.h"
#include "engine/display/Display.h"
#include "engine/draw/DrawState.h"
#include "engine/app/EngineGlobals.h"
#include "engine/draw/FrameCache.h"
#include "engine/app/LayoutMapping.h"
#include "engine/files/Log.h"
#include "engine/images/Renderer.h"
#include "engine/text/Utf.h"

#include <SDL.h>

namespace {
constexpr int kAltMask = KMOD_LALT | KMOD_RALT; // 0x300

// False while there is no renderer, so an exposed window can still be restored then.
bool IsDirect3D()
{
    const Renderer* renderer = GetRenderer();
    return renderer && renderer->isDirect3D;
}

// The modifiers come from the last key press, because SDL's mouse events carry none.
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

// Either Alt key will do, and other modifiers held with it don't matter.
bool IsAltF4(const SDL_KeyboardEvent& key)
{
    return (key.keysym.mod & kAltMask) != 0 && key.keysym.sym == SDLK_F4;
}

void TranslateKeyDown(const SDL_KeyboardEvent& key, InputMessages& out)
{
    InputMessage msg;
    msg.type = kMsgKeyDown;
    msg.param = key.keysym.sym;
    msg.mods = key.keysym.mod;
    Globals().mSavedMods = key.keysym.mod;
    if (IsAltF4(key))
        msg.type = kMsgQuit;
    out.push_back(msg);
}

// The saved modifiers are copied into the message before they are cleared. Mouse and wheel
// messages that follow carry 0 until another key goes down.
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
    // An emoji such as U+1F600 gives two messages, 0xD83D then 0xDE00; an empty text gives none.
    for (char16_t unit : Utf8ToUtf16(text.text)) {
        InputMessage msg;
        msg.type = kMsgText;
        msg.param = static_cast<int32_t>(unit);
        out.push_back(msg);
    }
}

void TranslateMotion(const SDL_MouseMotionEvent& motion, InputMessages& out)
{
    // An exact comparison, not a bit test: with left (1) and right (4) both held the state is 5,
    // and param is 0.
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
    // Stays 0 for every button but the left. A middle button gives no release message, yet its
    // double click is still sent, with param 0.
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
    // Only the direction is kept: a wheel.y of 3 gives a single message with param 1.
    msg.param = wheel.y > 0 ? 1 : -1;
    msg.mods = Globals().mSavedMods;
    out.push_back(msg);
}

void TranslateWindowEvent(const SDL_WindowEvent& window, InputMessages& out)
{
    EngineGlobals& g = Globals();
    TLog* log = TLog::Instance();
    // Null when SDL no longer knows the window, so it is tested before use.
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window.windowID);
    InputMessage msg;
    switch (window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        // Acts only on the first exposure after a minimise; ordinary exposures pass through
        // without effect. In full screen or under Direct3D the minimised flag is left as it is.
        if (g.mMinimized && !IsGameFullscreen() && !IsDirect3D()) {
            // Back at the size it had: a window is maximised by its
            // manager or its player, never by the game (its state would
            // say maximised at a size that is not the work area's).
            if (sdlWindow)
                SDL_RestoreWindow(sdlWindow);
            g.mMinimized = false;
            log->Printf("SDL_RestoreWindow");
            log->Printf("Window %d exposed", static_cast<int>(window.windowID));
        }
        break;
    case SDL_WINDOWEVENT_MOVED:
        log->Printf("Window %d moved to %d,%d", static_cast<int>(window.windowID), window.data1, window.data2);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Every change of size, asked for or made by the window manager (or
        // by its absence): the layout is fitted into the size the window
        // really has, and drawing and the pointer follow. Only a window's
        // size is told in the log; full screen takes the screen's.
        if (!IsGameFullscreen())
            log->Printf("Window %d resized to %dx%d", static_cast<int>(window.windowID), window.data1, window.data2);
        UpdateLayoutMapping();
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
        // The shared focus flag is not changed here; the message alone carries the news.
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
} // namespace

// Looks at the event without changing any state or building a message, so the same event can still
// be translated afterwards. SDL_QUIT is recognised only here: TranslateSdlEvent gives no message
// for it.
bool IsQuitRequest(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        return true;
    case SDL_KEYDOWN:
        return IsAltF4(event.key);
    case SDL_WINDOWEVENT:
        return event.window.event == SDL_WINDOWEVENT_CLOSE;
    default:
        return false;
    }
}

bool TranslateSdlEvent(const SDL_Event& event, InputMessages& out)
{
    // The list may already hold messages from earlier events, so the answer compares sizes instead
    // of testing for an empty list. False doesn't mean the event was ignored: a resize refits the
    // layout and still answers false.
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
        // Whatever was kept in a render target is gone, focus or not.
        NoteTextureContentChanged();
        NoteRenderTargetsLost();
        if (Globals().mFocused) {
            if (TAppHost* host = GetAppHost())
                host->ReloadRenderTargets();
        }
        break;
    case SDL_RENDER_DEVICE_RESET:
        TLog::Instance()->Printf("SDL_RENDER_DEVICE_RESET");
        // Unlike the targets' reset above, this doesn't call the host.
        NoteTextureContentChanged();
        NoteRenderTargetsLost();
        break;
    default:
        break;
    }
    return out.size() > before;
}

// Takes off the bar, divides by the scale, then takes off the offset. With scale 2, mLayoutY 50
// and no offset, a y of 250 becomes 100. The cast cuts towards zero, so y 49, one pixel inside the
// bar, gives -0.5 and lands on 0. Without an application object, or with a zero scale, the
// position comes back unchanged, which also avoids a division by zero.
InputMessage ToDesignCoordinates(const InputMessage& message)
{
    InputMessage msg = message;
    const EngineGlobals& g = Globals();
    if (g.mApp && g.mScaleX != 0.0f && g.mScaleY != 0.0f) {
        msg.x = static_cast<int32_t>(static_cast<float>(msg.x - g.mLayoutX) * (1.0f / g.mScaleX) -
                                     static_cast<float>(g.offsetx));
        msg.y = static_cast<int32_t>(static_cast<float>(msg.y - g.mLayoutY) * (1.0f / g.mScaleY) -
                                     static_cast<float>(g.offsety));
    }
    return msg;
}
