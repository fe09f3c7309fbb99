#pragma once
// The owner of the top-level windows: the stack of screens (the top one
// last), the pop-ups drawn over them and the pop-ups still waiting for their
// start delay. Routes every input message to the window that gets it, tracks
// the hovered and the captured window, updates and draws all windows, removes
// windows that report themselves closed and changes screens at once or behind
// a transition. The windows' frame is kept in a texture and drawn anew only
// when an input message came, the window lists changed or a window says it
// changed (or can't tell); otherwise a frame is one copy of the kept one, with
// a running transition drawn live over it. A window may say that only a
// rectangle of what it draws changes (a live area, such as the picture while
// its view moves): the kept frame is copied and only that rectangle is drawn
// anew over it.
#include "engine/draw/FrameCache.h"
#include "engine/app/InputMessage.h"
#include "gui/Fader.h"
#include "gui/Listeners.h"
#include "gui/Window.h"

#include <memory>
#include <vector>

class TMyWindowManager : public TFaderListener
{
public:
    TMyWindowManager() = default;
    // Deletes every window it holds, each once (screens, pop-ups, pending
    // pop-ups and the screen of a running transition), then the transitions.
    ~TMyWindowManager() override;
    TMyWindowManager(const TMyWindowManager&) = delete;
    TMyWindowManager& operator=(const TMyWindowManager&) = delete;

    // The one manager, created on first use.
    static TMyWindowManager* Instance();
    static bool Exists();
    // Deletes the manager with all its windows (shutdown).
    static void Destroy();

    void OnFadeStarted(TFader* fader) override;
    void OnFadeCovered(TFader* fader) override;
    void OnFadeFinished(TFader* fader) override;

    virtual void Update(float dt);
    virtual void Draw();
    virtual bool OnPress(const WindowMouseEvent& event);
    virtual bool OnMove(const WindowMouseEvent& event);
    virtual bool OnRelease(const WindowMouseEvent& event);
    virtual bool OnDrag(const WindowMouseEvent& event);
    virtual bool OnWheel(const WindowMouseEvent& event);
    virtual bool OnDoubleClick(const WindowMouseEvent& event);
    virtual void OnKeyUp(const WindowKeyEvent& event);
    virtual void OnKeyDown(const WindowKeyEvent& event);
    virtual void OnTextInput(int character);
    // The main loop's entry for every input message.
    virtual bool HandleMessage(const InputMessage& message);
    // Shows the window as a pop-up now, or after delay seconds (> 0).
    // The manager owns it from here on.
    virtual void AddPopup(TMyWindow* window, float delay);
    // The manager owns the transition from here on.
    virtual void AddTransition(TFader* fader);
    // Makes the window the top screen: at once (transition 0) or behind the
    // transition of that number (1 = the first). With replace the current top
    // screen goes. The manager owns the window from here on.
    virtual void ShowScreen(TMyWindow* window, bool replace, int transition);
    // Takes the window with that id out of the lists; the caller owns it.
    virtual TMyWindow* RemoveWindowById(int windowId);
    // Takes the window out of the lists; the caller owns it.
    virtual TMyWindow* RemoveWindow(TMyWindow* window);
    virtual void ReloadRenderTargets();

    TMyWindow* FindWindowById(int windowId) const;
    TMyWindow* GetTopActivePopup() const;
    // Deletes every pop-up and pending pop-up, except those the player must
    // see (keepUntilClosed) that have not closed yet.
    void DeleteAllPopups();
    // The window under a design point, with the point in its coordinates.
    TMyWindow* WindowAt(int px, int py, int& localX, int& localY) const;
    // In the screens or pop-ups, or a descendant of one of them.
    bool IsAlive(const TMyWindow* window) const;
    void PopupToFront(TMyWindow* window);
    void SetPausedAll(bool value);

    bool IsScreen(const TMyWindow* window) const;
    bool IsPopup(const TMyWindow* window) const;
    bool IsPending(const TMyWindow* window) const;
    // On (the default), a frame where nothing changed copies the kept frame;
    // off, every frame draws every window (the same pixels).
    void SetFrameCache(bool on);
    bool FrameCacheOn() const { return mCacheFrames; }
    // Asked before the frame's clear: true when the next Draw clears the
    // output itself where it needs to (the kept frame covers the whole
    // output, no bars beside the layout, so a frame that copies it needs no
    // clear).
    bool ClearsOutput() const;
    // True when the next Draw would only copy the kept frame, as it stands,
    // with nothing drawn over it: the frame last drawn still shows what the
    // windows show. Always false with the kept frame off.
    bool ShowsKeptFrame();
    // Seconds of updates until a pending pop-up's delay or something a
    // window that is updated waits for is due (see
    // TMyWindowContainer::SecondsUntilDue); kNothingDue when nothing is.
    float SecondsUntilDue() const;
    // Frames that drew the windows (rather than copying the kept frame).
    uint64_t ComposedFrames() const { return mComposedFrames; }
    // Frames that copied the kept frame and drew only the windows' live
    // area anew (not counted as composed).
    uint64_t LiveAreaFrames() const { return mLiveAreaFrames; }
    // The window that made the last frame draw anew by not keeping still,
    // or null when none did (the frame was kept, or something else changed).
    TMyWindow* ChangingWindow() const { return mChangingWindow; }

    const std::vector<TMyWindow*>& Screens() const { return mScreens; }
    const std::vector<TMyWindow*>& Popups() const { return mPopups; }
    const std::vector<TMyWindow*>& Pending() const { return mPending; }
    TMyWindow* GetTopScreen() const { return mScreens.empty() ? nullptr : mScreens.back(); }
    TMyWindow* HoverWindow() const { return mHover; }
    TMyWindow* CaptureWindow() const { return mCapture; }
    int CaptureMask() const { return mCaptureMask; }
    TFader* ActiveTransition() const { return mActiveTransition; }
    TMyWindow* IncomingScreen() const { return mIncoming; }

private:
    void TrackHover(WindowMouseEvent event);
    // Clears the hover window; the old one, when alive, is told it was left.
    void LeaveHover();
    // The hover window is cleared unless it is still alive.
    void ForgetDeadHover();
    // Forgets hover, capture and transition screens that are the window or
    // inside it, then deletes it.
    void DeleteWindow(TMyWindow* window);
    void ForgetWindow(const TMyWindow* window);
    // Removes a closed top-level window: out of the lists, hidden, deleted
    // when it deletes itself.
    void CloseWindow(TMyWindow* window);
    WindowMouseEvent LocalEvent(const TMyWindow* window, const WindowMouseEvent& event) const;
    // Counts a composed frame and draws every window.
    void DrawWindows();
    void DrawEveryWindow();
    // Draws every window again inside the live area alone (design units),
    // over the kept frame just copied.
    void DrawLiveArea(const int* area);
    // Folds what the frame's windows draw into the state; false when a window
    // changes by itself or can't tell.
    bool AddFrameState(DrawState& state);
    bool AddWindowState(DrawState& state, TMyWindow& window);

    std::vector<TMyWindow*> mScreens;
    std::vector<TMyWindow*> mPopups;
    std::vector<TMyWindow*> mPending;
    // Held by reference, so a window deleted meanwhile is never called.
    TWindowRef mHover;
    TWindowRef mCapture;
    int mCaptureMask = 0;
    int mLastX = -1;
    int mLastY = -1;
    std::vector<std::unique_ptr<TFader>> mTransitions;
    TFader* mActiveTransition = nullptr;
    TMyWindow* mIncoming = nullptr;
    TMyWindow* mOutgoing = nullptr;

    FrameCache mFrameCache;
    bool mCacheFrames = true;
    // The kept frame shows the windows as they were in mFrameState.
    bool mFrameKept = false;
    uint64_t mFrameState = 0;
    bool mInputSinceFrame = true;
    // An input message other than a pointer move came since the last frame.
    // Pointer moves alone (a drag panning the picture) leave a kept frame
    // with a live area standing: what they change on screen (hover, the
    // picture's view, a slider's knob) is in the windows' state.
    bool mInputBesidesMovesSinceFrame = true;
    // The last Draw drew a transition over the windows.
    bool mDrewOver = false;
    uint64_t mComposedFrames = 0;
    uint64_t mLiveAreaFrames = 0;
    TWindowRef mChangingWindow;
    // The last ClearsOutput answered true: the next Draw clears where needed.
    mutable bool mClearOwed = false;
};

// The one window manager, created on first use.
TMyWindowManager* GetWindowManager();
