/*
 * Runs the top-level windows: screens, pop-ups over them, pop-ups waiting for their delay, and a
 * screen change hidden behind a fade. HandleMessage turns input into calls on one window, found by
 * hit test, by the held press or, for keys, by being on top. Update steps the windows and closes
 * those that ask for it; Draw composes them or reuses a kept frame when the collected state is
 * unchanged. The lists hold plain pointers, so a window must leave them, and the hover and capture
 * pointers, before it is deleted.
 */
#include "gui/WindowManager.h"

#include "engine/draw/DrawState.h"
#include "engine/app/EngineGlobals.h"
#include "engine/app/Messages.h"
#include "engine/images/Renderer.h"
#include "engine/app/Timer.h"

#include <SDL.h>

#include <algorithm>
#include <set>

namespace {
// The clear a frame starts with (the output, whatever its viewport).
void ClearOutput()
{
    if (SDL_Renderer* renderer = GetSDLRenderer())
        SDL_RenderClear(renderer);
}

std::unique_ptr<TMyWindowManager>& Holder()
{
    static std::unique_ptr<TMyWindowManager> manager;
    return manager;
}

bool Contains(const std::vector<TMyWindow*>& list, const TMyWindow* window)
{
    return std::find(list.begin(), list.end(), window) != list.end();
}

bool Erase(std::vector<TMyWindow*>& list, const TMyWindow* window)
{
    auto it = std::find(list.begin(), list.end(), window);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// Each pointer becomes a TWindowRef that takes the window's life token, so the listed windows must
// be alive at the time of the call.
std::vector<TWindowRef> Snapshot(const std::vector<TMyWindow*>& list)
{
    return std::vector<TWindowRef>(list.begin(), list.end());
}

// True when w is the window or lies inside it.
bool Within(const TMyWindow* w, const TMyWindow* window)
{
    return w && (w == window || window->ContainsDescendant(w));
}
} // namespace

TMyWindowManager* TMyWindowManager::Instance()
{
    if (!Holder())
        Holder() = std::make_unique<TMyWindowManager>();
    return Holder().get();
}

bool TMyWindowManager::Exists()
{
    return Holder() != nullptr;
}

// The holder is already empty while the old manager's destructor runs: Exists answers false then,
// and a window destructor that calls Instance would make a new manager.
void TMyWindowManager::Destroy()
{
    Holder().reset();
}

TMyWindowManager* GetWindowManager()
{
    return TMyWindowManager::Instance();
}

TMyWindowManager::~TMyWindowManager()
{
    // A window may sit in more than one list; each is deleted once.
    std::vector<TMyWindow*> all;
    // The set answers whether a window was already met, while the vector keeps the order of
    // deletion: screens, pop-ups, the incoming screen, then the waiting pop-ups from last to
    // first. The autoDelete flag isn't asked here.
    std::set<TMyWindow*> seen;
    auto collect = [&](TMyWindow* w) {
        if (w && seen.insert(w).second)
            all.push_back(w);
    };
    for (TMyWindow* w : mScreens)
        collect(w);
    for (TMyWindow* w : mPopups)
        collect(w);
    collect(mIncoming);
    for (auto it = mPending.rbegin(); it != mPending.rend(); ++it)
        collect(*it);
    // Lists and pointers are emptied before the first delete, so nothing in this manager still
    // points at a window being destroyed.
    mScreens.clear();
    mPopups.clear();
    mPending.clear();
    mIncoming = mOutgoing = nullptr;
    mHover = mCapture = nullptr;
    for (TMyWindow* w : all)
        delete w;
    // The active fader is owned by mTransitions, so the plain pointer goes before its owner.
    mActiveTransition = nullptr;
    mTransitions.clear();
}

// ---- transitions -----------------------------------------------------------

void TMyWindowManager::OnFadeStarted(TFader* fader)
{
    (void)fader;
}

// Swaps the screens while the shade hides them. The incoming screen joins the list and is shown
// only now, so until this call it gets no updates, drawing or input.
void TMyWindowManager::OnFadeCovered(TFader* fader)
{
    (void)fader;
    TMyWindow* incoming = mIncoming;
    TMyWindow* outgoing = mOutgoing;
    // Cleared before Hide and Show run, so a handler that asks for another screen starts a new
    // change and isn't mixed up with this one.
    mIncoming = mOutgoing = nullptr;
    if (incoming && !Contains(mScreens, incoming))
        mScreens.push_back(incoming);
    if (outgoing)
        outgoing->Hide();
    if (incoming)
        incoming->Show();
    // The outgoing screen is deleted only when autoDelete is set; otherwise it just leaves the
    // list and stays with whoever holds it.
    if (outgoing && outgoing != incoming) {
        RemoveWindow(outgoing);
        if (outgoing->autoDelete)
            DeleteWindow(outgoing);
    }
    ForgetDeadHover();
}

// With no active transition, Draw may keep frames again and Update has no fade to step.
void TMyWindowManager::OnFadeFinished(TFader* fader)
{
    (void)fader;
    mActiveTransition = nullptr;
}

// Takes ownership. The order of adding gives the numbers ShowScreen uses: the first fader added is
// transition 1.
void TMyWindowManager::AddTransition(TFader* fader)
{
    if (fader)
        mTransitions.emplace_back(fader);
}

// A transition number from 1 up to the count of added faders starts a fade and leaves the swap to
// OnFadeCovered; other numbers, such as 0, show the window at once. A window that is already a
// screen or already incoming is left alone.
void TMyWindowManager::ShowScreen(TMyWindow* window, bool replace, int transition)
{
    if (!window || IsScreen(window) || window == mIncoming)
        return;
    if (transition >= 1 && transition <= static_cast<int>(mTransitions.size())) {
        // The newest request wins: a screen still waiting behind the shade is
        // dropped (it was never shown and nobody else holds it).
        if (mIncoming) {
            TMyWindow* dropped = mIncoming;
            mIncoming = nullptr;
            DeleteWindow(dropped);
        }
        TFader* fader = mTransitions[static_cast<size_t>(transition - 1)].get();
        // A fader still on its way to dark is not restarted: its covering moment is yet to come
        // and will pick up the new mIncoming. A TFaderShadow past that state has to start again.
        // For other fader classes, being the active transition is enough to count as darkening.
        const bool stillDarkening = mActiveTransition == fader &&
                                    (dynamic_cast<TFaderShadow*>(fader) == nullptr ||
                                     static_cast<TFaderShadow*>(fader)->state == TFaderShadow::kDarkening);
        mIncoming = window;
        mOutgoing = replace ? GetTopScreen() : nullptr;
        mActiveTransition = fader;
        fader->listener = this;
        if (!stillDarkening)
            fader->Start();
        return;
    }
    if (replace && !mScreens.empty()) {
        RemoveWindow(mScreens.back());
        ForgetDeadHover();
    }
    // Here the listener hears of the window before Show; AddPopup calls Show first.
    mScreens.push_back(window);
    if (TMyWindowListener* l = window->GetListener())
        l->OnWindowAdded(window);
    window->Show();
}

// ---- lists -----------------------------------------------------------------

void TMyWindowManager::AddPopup(TMyWindow* window, float delay)
{
    // A positive delay is stored in the window and sends it to the waiting list; Update counts it
    // down and calls back here with 0. A delay of 0 leaves the window's own value standing, so one
    // set beforehand still makes it wait.
    if (!window)
        return;
    if (delay > 0.0f)
        window->delay = delay;
    if (window->IsDelayDone()) {
        if (IsPopup(window))
            return;
        // Taken from the waiting list first, so that the window isn't in both lists and opened a
        // second time.
        Erase(mPending, window);
        window->Show();
        mPopups.push_back(window);
        if (TMyWindowListener* l = window->GetListener())
            l->OnWindowAdded(window);
    } else if (!IsPending(window) && !IsPopup(window)) {
        mPending.push_back(window);
    }
}

TMyWindow* TMyWindowManager::RemoveWindowById(int windowId)
{
    return RemoveWindow(FindWindowById(windowId));
}

// Only takes the window out; nothing is deleted, and hover and capture are left for the caller to
// clear. It answers the window even when it was in no list, but the listener is told only when it
// was found.
TMyWindow* TMyWindowManager::RemoveWindow(TMyWindow* window)
{
    if (!window)
        return nullptr;
    // The search stops at the first list that holds the window, so one that is both screen and
    // pop-up stays a pop-up.
    bool found = Erase(mScreens, window) || Erase(mPopups, window) || Erase(mPending, window);
    if (window == mIncoming) {
        mIncoming = nullptr;
        found = true;
    }
    if (window == mOutgoing)
        mOutgoing = nullptr;
    if (found) {
        if (TMyWindowListener* l = window->GetListener())
            l->OnWindowRemoved(window);
    }
    return window;
}

// Looks at top-level windows only, in the order screens, pop-ups, waiting pop-ups; the first match
// wins, and an incoming screen behind the shade isn't searched.
TMyWindow* TMyWindowManager::FindWindowById(int windowId) const
{
    for (const auto* list : {&mScreens, &mPopups, &mPending})
        for (TMyWindow* w : *list)
            if (w->id == windowId)
                return w;
    return nullptr;
}

// The last in the list is the topmost. Hidden, disabled and fully transparent pop-ups are passed
// over, so they don't hold back input to what lies below.
TMyWindow* TMyWindowManager::GetTopActivePopup() const
{
    for (auto it = mPopups.rbegin(); it != mPopups.rend(); ++it) {
        TMyWindow* w = *it;
        if (w->visible && !w->disabled && w->alpha > 0.0f)
            return w;
    }
    return nullptr;
}

void TMyWindowManager::DeleteAllPopups()
{
    // A pop-up the player must see stays, in its place among the pop-ups.
    std::vector<TMyWindow*> doomed;
    // A kept window that has since closed goes with the others. One found in both lists is kept or
    // doomed once, by its place among the pop-ups.
    std::vector<TMyWindow*> keptPopups;
    std::vector<TMyWindow*> keptPending;
    for (TMyWindow* w : mPopups) {
        if (w->keepUntilClosed && !w->closed)
            keptPopups.push_back(w);
        else if (!Contains(doomed, w))
            doomed.push_back(w);
    }
    for (TMyWindow* w : mPending) {
        if (w->keepUntilClosed && !w->closed && !Contains(keptPopups, w))
            keptPending.push_back(w);
        else if (!Contains(doomed, w) && !Contains(keptPopups, w))
            doomed.push_back(w);
    }
    // The lists are replaced before anything is deleted, so a destructor that looks into them
    // finds none of the doomed windows there.
    mPopups = std::move(keptPopups);
    mPending = std::move(keptPending);
    // A window that is also a screen only loses its place among the pop-ups.
    for (TMyWindow* w : doomed)
        if (!IsScreen(w))
            DeleteWindow(w);
}

// An active pop-up is modal: when the point misses it the answer is null, and the screens aren't
// tried.
TMyWindow* TMyWindowManager::WindowAt(int px, int py, int& localX, int& localY) const
{
    if (TMyWindow* popup = GetTopActivePopup())
        return popup->FindWindowAt(px, py, localX, localY);
    for (auto it = mScreens.rbegin(); it != mScreens.rend(); ++it)
        if (TMyWindow* found = (*it)->FindWindowAt(px, py, localX, localY))
            return found;
    return nullptr;
}

// Alive here means reachable from a screen or a pop-up, so waiting pop-ups and an incoming screen
// don't count. The argument is only compared by address and never followed, which is why it may
// point at a deleted window.
bool TMyWindowManager::IsAlive(const TMyWindow* window) const
{
    if (!window)
        return false;
    for (const auto* list : {&mScreens, &mPopups})
        for (const TMyWindow* w : *list)
            if (w == window || w->ContainsDescendant(window))
                return true;
    return false;
}

// A window that isn't among the pop-ups yet is added, without Show and without word to its
// listener.
void TMyWindowManager::PopupToFront(TMyWindow* window)
{
    if (!window)
        return;
    Erase(mPopups, window);
    mPopups.push_back(window);
}

void TMyWindowManager::SetPausedAll(bool value)
{
    for (TMyWindow* w : mScreens)
        w->SetPaused(value);
    for (TMyWindow* w : mPopups)
        w->SetPaused(value);
}

bool TMyWindowManager::IsScreen(const TMyWindow* window) const
{
    return Contains(mScreens, window);
}

bool TMyWindowManager::IsPopup(const TMyWindow* window) const
{
    return Contains(mPopups, window);
}

bool TMyWindowManager::IsPending(const TMyWindow* window) const
{
    return Contains(mPending, window);
}

void TMyWindowManager::ReloadRenderTargets()
{
    // The kept frame's texture may have lost its pixels.
    mFrameCache.Reset();
    mFrameKept = false;
    // The windows reload their own targets only under Direct3D, where a device reset loses the
    // contents of render targets.
    Renderer* renderer = GetRenderer();
    if (!renderer || !renderer->isDirect3D)
        return;
    for (TMyWindow* w : std::vector<TMyWindow*>(mScreens))
        w->ReloadRenderTargets();
    for (TMyWindow* w : std::vector<TMyWindow*>(mPopups))
        w->ReloadRenderTargets();
}

// Also clears hover and capture that lie deeper inside the window. Within walks the window's
// children to find them, so this has to run while the window still exists.
void TMyWindowManager::ForgetWindow(const TMyWindow* window)
{
    if (Within(mHover, window))
        mHover = nullptr;
    if (Within(mCapture, window)) {
        mCapture = nullptr;
        mCaptureMask = 0;
    }
    if (mOutgoing == window)
        mOutgoing = nullptr;
    if (mIncoming == window)
        mIncoming = nullptr;
}

// The caller must have taken the window out of the lists already; only the hover, capture and
// transition pointers are cleared here.
void TMyWindowManager::DeleteWindow(TMyWindow* window)
{
    if (!window)
        return;
    ForgetWindow(window);
    delete window;
}

// The window leaves the lists before Hide, so its OnHide already finds it gone and can open a
// successor. Without autoDelete it lives on with its owner, and only the pointers to it are
// dropped.
void TMyWindowManager::CloseWindow(TMyWindow* window)
{
    RemoveWindow(window);
    window->Hide();
    ForgetDeadHover();
    if (window->autoDelete)
        DeleteWindow(window);
    else
        ForgetWindow(window);
}

// ---- frame -----------------------------------------------------------------

void TMyWindowManager::Update(float dt)
{
    // Windows may open, close or delete windows from their updates: each
    // list is walked on a copy, and a window no longer in its list is skipped.
    // The copies hold references: a window deleted on the way is skipped,
    // and a new window that took its address is not taken for it.
    const std::vector<TWindowRef> screens = Snapshot(mScreens);
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        TMyWindow* w = *it;
        if (!w || !IsScreen(w) || w->IsPaused())
            continue;
        // Update may have deleted the window, so the reference is asked again before closing;
        // IsScreen then compares addresses, which catches a window that was only removed.
        if (w->Update(dt) && it->Get() && IsScreen(w))
            CloseWindow(w);
    }

    const std::vector<TWindowRef> pending = Snapshot(mPending);
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        TMyWindow* w = *it;
        if (!w || !IsPending(w))
            continue;
        // The delay has reached 0, so the call below takes the path that shows the window.
        if (w->UpdateDelay(dt)) {
            Erase(mPending, w);
            AddPopup(w, 0.0f);
        }
    }

    // Copied after the waiting list was handled, so a pop-up whose delay has just ended gets its
    // first update in this same frame.
    const std::vector<TWindowRef> popups = Snapshot(mPopups);
    for (const TWindowRef& ref : popups) {
        TMyWindow* w = ref;
        // Bit 1 of updateFlags lets a pop-up be updated at all; without it the pop-up is still
        // drawn but doesn't advance, and can't close through its Update.
        if (!w || !IsPopup(w) || !(w->updateFlags & 1) || w->IsPaused())
            continue;
        if (w->Update(dt) && ref.Get() && IsPopup(w))
            CloseWindow(w);
    }

    if (TMessageManager::Exists())
        TMessageManager::Instance()->Update(dt);

    // Stepped after the window lists were walked, so a change of screens made from here doesn't
    // disturb those walks.
    if (mActiveTransition)
        mActiveTransition->Update(dt);
}

// Switching either way drops the kept frame, so the next Draw composes anew.
void TMyWindowManager::SetFrameCache(bool on)
{
    mCacheFrames = on;
    mFrameKept = false;
    if (!on)
        mFrameCache.Reset();
}

// The answer is also a promise: after true the caller skips its own clear, and the next Draw reads
// mClearOwed to make up for it. So this is asked before Draw in each frame.
bool TMyWindowManager::ClearsOutput() const
{
    mClearOwed = mCacheFrames && mFrameCache.CoversOutput();
    return mClearOwed;
}

void TMyWindowManager::DrawWindows()
{
    // Counts whole compositions only; DrawLiveArea calls DrawEveryWindow directly and keeps a
    // count of its own.
    ++mComposedFrames;
    DrawEveryWindow();
}

void TMyWindowManager::DrawEveryWindow()
{
    // Screens first, pop-ups over them, each list from bottom to top. The copy lets a Draw change
    // the list without upsetting the loop.
    for (TMyWindow* w : std::vector<TMyWindow*>(mScreens))
        if (w->drawn)
            w->Draw();
    for (TMyWindow* w : std::vector<TMyWindow*>(mPopups))
        if (w->drawn)
            w->Draw();
}

void TMyWindowManager::DrawLiveArea(const int* area)
{
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer)
        return;
    ++mLiveAreaFrames;
    // Everything drawn inside the area is drawn again, in the same order, so
    // the windows under and over the live part show as a full draw does;
    // outside it the kept frame stands.
    const bool hadClip = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    SDL_Rect old{0, 0, 0, 0};
    SDL_RenderGetClipRect(renderer, &old);
    // The area is given as x, y, width and height.
    const SDL_Rect clip{area[0], area[1], area[2], area[3]};
    SDL_RenderSetClipRect(renderer, &clip);
    DrawEveryWindow();
    // Null switches clipping off. Passing the saved rectangle when no clip was set would leave
    // clipping on with an empty area.
    SDL_RenderSetClipRect(renderer, hadClip ? &old : nullptr);
}

// Folds a window and its drawn descendants into the state. False means that some window can't
// vouch for itself: mChangingWindow names it, and the state is incomplete and must not be
// compared.
bool TMyWindowManager::AddWindowState(DrawState& state, TMyWindow& window)
{
    state.Add(&window);
    for (int v : {window.x, window.y, window.w, window.h})
        state.Add(v);
    for (float v : {window.alpha, window.drawOffsetX, window.drawOffsetY})
        state.Add(v);
    for (bool v : {window.visible, window.drawn, window.absolute, window.hover, window.disabled, window.closed,
                   window.IsPaused()})
        state.Add(v);
    if (!window.AddDrawState(state)) {
        mChangingWindow = &window;
        return false;
    }
    // The count, and each child's address and drawn flag, go in even for children that aren't
    // drawn, so adding, removing, reordering or switching off a child changes the value.
    state.Add(window.Children().size());
    for (const auto& child : window.Children()) {
        state.Add(child.get());
        state.Add(child->drawn);
        if (child->drawn && !AddWindowState(state, *child))
            return false;
    }
    return true;
}

bool TMyWindowManager::AddFrameState(DrawState& state)
{
    mChangingWindow = nullptr;
    const EngineGlobals& g = Globals();
    // Texture contents can change while the windows using them stay the same, so their generation
    // is part of the state, as are the scale and layout that place everything.
    state.Add(TextureContentGeneration());
    for (float v : {g.mScaleX, g.mScaleY})
        state.Add(v);
    for (int v : {g.mLayoutX, g.mLayoutY, g.mDesignWidth, g.mDesignHeight, g.offsetx, g.offsety})
        state.Add(v);
    state.Add(mIncoming);
    state.Add(mOutgoing);
    for (const std::vector<TMyWindow*>* list : {&mScreens, &mPopups}) {
        state.Add(list->size());
        for (TMyWindow* w : *list) {
            state.Add(w);
            state.Add(w->drawn);
            if (w->drawn && !AddWindowState(state, *w))
                return false;
        }
    }
    return true;
}

void TMyWindowManager::Draw()
{
    DrawState state;
    // A frame that changes by itself is drawn straight to the window; a still
    // one is kept, and copied while nothing changes.
    // The frame skipped its clear when it was told this manager clears.
    const bool clearHere = mClearOwed;
    mClearOwed = false;
    // The order matters: Prepare runs only when caching is on, every drawn window could vouch for
    // itself and no fade is active.
    const bool still = mCacheFrames && AddFrameState(state) && !mActiveTransition && mFrameCache.Prepare();
    if (!still) {
        mFrameKept = false;
        if (clearHere)
            ClearOutput();
        DrawWindows();
    } else {
        // A cached frame that covers the output paints over what was there, so the owed clear is
        // needed only when it doesn't.
        if (clearHere && !mFrameCache.CoversOutput())
            ClearOutput();
        const bool live = state.HasLiveArea();
        // With a live area, mouse moves alone don't force a new composition; without one, any
        // input does. A pointer moved over a still screen therefore recomposes it once, even if
        // the state value is the same.
        const bool quiet = live ? !mInputBesidesMovesSinceFrame : !mInputSinceFrame;
        // The kept frame is reused only if one exists, the cache wasn't made anew, input was quiet
        // and the state matches; otherwise the windows are composed into the cache again.
        const bool same = mFrameKept && !mFrameCache.IsFresh() && quiet && state.Value() == mFrameState;
        if (same && live) {
            const int* area = state.LiveArea();
            // A covered area is drawn whole next: the kept frame is copied
            // around it only.
            if (state.LiveAreaCovered())
                mFrameCache.PresentAround(IntRect{area[0], area[1], area[2], area[3]});
            else
                mFrameCache.Present();
            DrawLiveArea(area);
        } else if (same) {
            mFrameCache.Present();
        } else if (mFrameCache.Begin()) {
            DrawWindows();
            mFrameCache.End();
            mFrameKept = true;
            // This value was collected before the windows were drawn. If drawing changes a counted
            // field, the next frame's value differs and the frame is composed again.
            mFrameState = state.Value();
            mFrameCache.Present();
        } else {
            // The cache couldn't be drawn into, so this frame goes straight to the output and
            // nothing is kept.
            mFrameKept = false;
            if (clearHere)
                ClearOutput();
            DrawWindows();
        }
    }
    mInputSinceFrame = false;
    mInputBesidesMovesSinceFrame = false;
    // Remembers that a fade lies over the windows on the output. The kept frame doesn't contain
    // it, so ShowsKeptFrame must refuse once more after the fade has ended, or its last image
    // would stay.
    mDrewOver = mActiveTransition != nullptr;
    if (mActiveTransition)
        mActiveTransition->Draw();
}

// True lets the host skip drawing altogether, so any input, a fade or a live area refuses it. The
// cheap flags are tested first and the walk through all drawn windows comes last.
bool TMyWindowManager::ShowsKeptFrame()
{
    if (!mCacheFrames || !mFrameKept || mInputSinceFrame || mDrewOver || mActiveTransition ||
        !mFrameCache.HoldsFrame())
        return false;
    DrawState state;
    // A live area is drawn anew in every frame.
    return AddFrameState(state) && !state.HasLiveArea() && state.Value() == mFrameState;
}

// Skips the same windows Update skips, since their countdowns stand still. A pop-up waiting 2
// seconds and a screen due in 0.5 give 0.5; with nothing counting the answer is kNothingDue.
float TMyWindowManager::SecondsUntilDue() const
{
    float due = kNothingDue;
    for (const TMyWindow* w : mPending)
        due = std::min(due, std::max(0.0f, w->delay));
    for (const TMyWindow* w : mScreens)
        if (!w->IsPaused())
            due = std::min(due, w->SecondsUntilDue());
    for (const TMyWindow* w : mPopups)
        if ((w->updateFlags & 1) && !w->IsPaused())
            due = std::min(due, w->SecondsUntilDue());
    return due;
}

// ---- input -----------------------------------------------------------------

bool TMyWindowManager::HandleMessage(const InputMessage& message)
{
    // Noted before the dispatch and for unknown types too, so the next Draw doesn't take the frame
    // for quiet.
    mInputSinceFrame = true;
    if (message.type != kMsgMouseMove)
        mInputBesidesMovesSinceFrame = true;
    WindowMouseEvent event;
    event.x = event.designX = message.x;
    event.y = event.designY = message.y;
    event.button = message.param;
    event.mods = message.mods;
    WindowKeyEvent key;
    key.key = message.param;
    key.mods = message.mods;
    switch (message.type) {
    case kMsgLeftDown:
        event.button = 1;
        OnPress(event);
        break;
    case kMsgRightButton:
        // One message type carries both directions of the right button: param 1 is the press, 0
        // the release, and other values do nothing.
        if (message.param == 1) {
            event.button = 2;
            OnPress(event);
        } else if (message.param == 0) {
            event.button = 2;
            OnRelease(event);
        }
        break;
    case kMsgDoubleClick:
        OnDoubleClick(event);
        break;
    case kMsgWheel:
        // The wheel acts where the pointer was last tracked, not at the message's own point; param
        // stays in button as the step.
        event.x = event.designX = mLastX;
        event.y = event.designY = mLastY;
        OnWheel(event);
        break;
    case kMsgLeftUp:
        OnRelease(event);
        break;
    case kMsgMouseMove:
        OnMove(event);
        break;
    case kMsgKeyDown:
        OnKeyDown(key);
        break;
    case kMsgKeyUp:
        OnKeyUp(key);
        break;
    case kMsgText:
        OnTextInput(message.param);
        break;
    default:
        break;
    }
    return true;
}

// Works from the design point, so it also suits a captured window the pointer has left. For a
// window at (100, 50) on screen, (130, 70) becomes (30, 20) and (90, 70) becomes (-10, 20).
WindowMouseEvent TMyWindowManager::LocalEvent(const TMyWindow* window, const WindowMouseEvent& event) const
{
    WindowMouseEvent local = event;
    int sx = 0, sy = 0;
    window->GetScreenPos(sx, sy);
    local.x = event.designX - sx;
    local.y = event.designY - sy;
    return local;
}

void TMyWindowManager::LeaveHover()
{
    TMyWindow* old = mHover;
    // Cleared before the handler runs, so a handler that leads back here doesn't leave the same
    // window twice. A window no longer alive is dropped without a call.
    mHover = nullptr;
    if (old && IsAlive(old)) {
        old->hover = false;
        old->OnMouseLeave();
        if (old->handCursor)
            old->SetHandCursor(false);
    }
}

void TMyWindowManager::ForgetDeadHover()
{
    if (mHover && !IsAlive(mHover))
        mHover = nullptr;
}

// Compares the window under the pointer with the hovered one. On a change the old one is left
// before the new one is entered, and the new one gets its first move at once.
void TMyWindowManager::TrackHover(WindowMouseEvent event)
{
    const int previousX = mLastX;
    const int previousY = mLastY;
    mLastX = event.designX;
    mLastY = event.designY;
    int lx = 0, ly = 0;
    TMyWindow* w = WindowAt(event.designX, event.designY, lx, ly);
    // While a press is held only the pressed window can be entered; others
    // under a dragging pointer are not entered and left on every move.
    if (mCaptureMask != 0 && w != mCapture)
        w = nullptr;
    event.x = lx;
    event.y = ly;
    if (w != mHover) {
        LeaveHover();
        mHover = w;
        if (w) {
            w->hover = true;
            w->OnMouseEnter();
            if (w->handCursor)
                w->SetHandCursor(true);
            // OnMouseEnter may have closed the window, so it is looked up again before the move is
            // sent.
            if (IsAlive(w))
                w->OnMouseMove(event);
        }
        return;
    }
    // The hit test above runs even for a pointer that stands still, so windows that moved under it
    // are noticed; only the move event is held back.
    if (previousX == mLastX && previousY == mLastY)
        return;
    if (w)
        w->OnMouseMove(event);
}

bool TMyWindowManager::OnPress(const WindowMouseEvent& event)
{
    // A press while another is held: the earlier press is cancelled (its
    // window is left and gets its release), so nothing stays pressed.
    if (mCapture && mCaptureMask != 0) {
        TMyWindow* old = mCapture;
        const int oldButton = mCaptureMask;
        // The old press is forgotten before its window is told, so a handler doesn't find it still
        // captured. With left (1) held and right (2) pressed, the old window is released with
        // button 1 and the mask becomes 2.
        mCapture = nullptr;
        mCaptureMask = 0;
        if (IsAlive(old)) {
            // Left before the release, so the window gets its OnMouseUp with hover already false.
            if (mHover == old)
                LeaveHover();
            WindowMouseEvent release = LocalEvent(old, event);
            release.button = oldButton;
            old->OnMouseUp(release);
        }
    }
    int lx = 0, ly = 0;
    TMyWindow* w = WindowAt(event.designX, event.designY, lx, ly);
    // Stored before OnMouseDown, so a handler that closes the window also gets the capture cleared
    // by ForgetWindow. The mask is set even when nothing was hit: such a press keeps windows from
    // being hovered until its release.
    mCapture = w;
    mCaptureMask = event.button;
    if (w) {
        WindowMouseEvent local = event;
        local.x = lx;
        local.y = ly;
        w->OnMouseDown(local);
    }
    return true;
}

bool TMyWindowManager::OnMove(const WindowMouseEvent& event)
{
    // Only the pointer goes; the mask stays until the release, so a press whose window has died
    // doesn't turn into hovering over others.
    if (mCapture && !IsAlive(mCapture))
        mCapture = nullptr;
    if (mCaptureMask != 0) {
        WindowMouseEvent drag = event;
        drag.button = mCaptureMask;
        TrackHover(drag);
        OnDrag(drag);
    } else {
        TrackHover(event);
    }
    return true;
}

bool TMyWindowManager::OnDrag(const WindowMouseEvent& event)
{
    mLastX = event.designX;
    mLastY = event.designY;
    if (mHover && mHover != mCapture)
        LeaveHover();
    if (!mCapture)
        return true;
    if (IsAlive(mCapture)) {
        // The captured window gets the drag wherever the pointer is, so the point may lie outside
        // its rectangle.
        WindowMouseEvent drag = LocalEvent(mCapture, event);
        drag.mods = 0;
        mCapture->OnMouseDrag(drag);
    } else {
        mCapture = nullptr;
    }
    int lx = 0, ly = 0;
    // Searched again after OnMouseDrag, which may have moved or closed windows. The captured
    // window loses its hover while the pointer is off it and is entered again when the pointer
    // comes back.
    TMyWindow* w = WindowAt(event.designX, event.designY, lx, ly);
    if (!w || w != mCapture) {
        LeaveHover();
    } else if (!mHover && IsAlive(w)) {
        mHover = w;
        w->hover = true;
        w->OnMouseEnter();
        if (w->handCursor)
            w->SetHandCursor(true);
    }
    return true;
}

// The release goes to the window that took the press, even if the pointer has left it, provided
// that window is still alive.
bool TMyWindowManager::OnRelease(const WindowMouseEvent& event)
{
    if (mCapture && (mCaptureMask & event.button) != 0) {
        mCaptureMask &= ~event.button;
        TMyWindow* captured = mCapture;
        // Let go before OnMouseUp, so the handler may open or close windows without a stale
        // capture. With mask 1 and button 1 the mask becomes 0.
        if (mCaptureMask == 0)
            mCapture = nullptr;
        if (IsAlive(captured))
            captured->OnMouseUp(LocalEvent(captured, event));
    } else {
        // The press had hit no window, or its window is gone; clearing the bit lets hovering
        // resume.
        mCaptureMask &= ~event.button;
    }
    return true;
}

bool TMyWindowManager::OnWheel(const WindowMouseEvent& event)
{
    int lx = 0, ly = 0;
    if (TMyWindow* w = WindowAt(mLastX, mLastY, lx, ly)) {
        WindowMouseEvent wheel = event;
        wheel.x = lx;
        wheel.y = ly;
        wheel.designX = mLastX;
        wheel.designY = mLastY;
        wheel.mods = 0;
        w->OnMouseWheel(wheel);
    }
    return true;
}

bool TMyWindowManager::OnDoubleClick(const WindowMouseEvent& event)
{
    int lx = 0, ly = 0;
    if (TMyWindow* w = WindowAt(event.designX, event.designY, lx, ly)) {
        WindowMouseEvent local = event;
        local.x = lx;
        local.y = ly;
        local.mods = 0;
        w->OnMouseDoubleClick(local);
    }
    // With the bit cleared, a release of this button without a new press no longer matches the
    // mask, so OnRelease sends no OnMouseUp for it.
    mCaptureMask &= ~event.button;
    return true;
}

// Keys go to one top-level window: the top active pop-up or, only without one, the top screen. A
// key the pop-up doesn't use isn't offered to the screen.
void TMyWindowManager::OnKeyUp(const WindowKeyEvent& event)
{
    TMyWindow* target = GetTopActivePopup();
    if (!target)
        target = GetTopScreen();
    if (target)
        target->OnKeyUp(event);
}

void TMyWindowManager::OnKeyDown(const WindowKeyEvent& event)
{
    TMyWindow* target = GetTopActivePopup();
    if (!target)
        target = GetTopScreen();
    if (target)
        target->OnKeyDown(event);
}

void TMyWindowManager::OnTextInput(int character)
{
    TMyWindow* target = GetTopActivePopup();
    if (!target)
        target = GetTopScreen();
    if (target)
        target->OnTextInput(character);
}
