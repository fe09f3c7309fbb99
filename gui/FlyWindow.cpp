/*
 * Moves a dialog along two tweens that hold the window's centre, while Update steps flyState from
 * the flight in, through the stay, to the flight out and the close. Build fills the tweens from
 * the window record and FlyOut aims them at the exit point. A button click or the end of the stay
 * time leads to FlyOut, and the stored result is reported once the flight has ended. State changes
 * are made before the matching hook and listener calls, and the hook runs before the listener.
 */
#include "gui/FlyWindow.h"

#include "engine/display/Display.h"
#include "gui/UiSound.h"
#include "gui/ui/UIInfoHolder.h"
#include "gui/ui/UIWindowRecords.h"

TFlyWindow::TFlyWindow(TFlyWindowListener* flyListenerIn, bool build, const std::string& fileName)
    : TClassicWindow(fileName, build), flyListener(flyListenerIn)
{
    tweenX.snapEqual = true;
    tweenY.snapEqual = true;
    tweenX.SetValue(0.0f);
    tweenY.SetValue(0.0f);
    autoDelete = true;
    id = 0;
    // Called from the constructor, so this runs TFlyWindow's own Build and hooks even when a
    // derived class overrides them.
    if (build)
        Build(fileName, false);
    const TUIFlyWindow* record = FlyRecord();
    flyState = record && record->mTime > 0.0f ? kFlyStart : kStaying;
    if (record && flyState == kStaying) {
        // No flight: the window rests at its place from the start.
        tweenX.SetValue(tweenX.to);
        tweenY.SetValue(tweenY.to);
        PlaceOnTweens();
    }
}

TUIFlyWindow* TFlyWindow::FlyRecord() const
{
    return dynamic_cast<TUIFlyWindow*>(windowRecord);
}

void TFlyWindow::Build(const std::string& fileName, bool loadFile)
{
    if (loadFile)
        TClassicWindow::Build(fileName);
    TUIFlyWindow* record = holder ? holder->Find<TUIFlyWindow>("window") : nullptr;
    if (record) {
        // A fly target of -1 means the middle of the design area: with a design width of 1024 the
        // centre goes to 512.
        const int targetX = record->mFlyX == -1 ? GetDesignWidth() / 2 : record->mFlyX;
        const int targetY = record->mFlyY == -1 ? GetDesignHeight() / 2 : record->mFlyY;
        // Each axis gets half the flight time because they move one after the other: mTime 1 gives
        // 0.5 s across, then 0.5 s down or up.
        const float leg = record->mTime * 0.5f;
        tweenX.Start(static_cast<float>(record->mX1), static_cast<float>(targetX), leg, true);
        tweenY.Start(static_cast<float>(record->mY1), static_cast<float>(targetY), leg, true);
        flyInSound = record->mFlyInSound;
        flyOutSound = record->mFlyOutSound;
    }
    shownTime = 0.0f;
    OnFlyInStartHook(this, id);
    PlayUiSound(flyInSound);
    if (flyListener)
        flyListener->OnFlyInStart(this, id);
    // This is what closing reports when no button has answered, for instance when the stay time
    // runs out.
    result = 0;
    SizeAndPlace();
    if (record) {
        // Start at the fly-in point, not at the resting place.
        if (record->mX1 != record->mX)
            x = record->mX1 - w / 2;
        if (record->mY1 != record->mY)
            y = record->mY1 - h / 2;
    }
}

void TFlyWindow::PlaceOnTweens()
{
    // The tweens hold the centre, so half the size comes off: centre 512 with width 301 gives x =
    // 512 - 150 = 362.
    SetPosition(static_cast<int>(tweenX.current - static_cast<float>(w / 2)),
                static_cast<int>(tweenY.current - static_cast<float>(h / 2)));
}

bool TFlyWindow::Update(float dt)
{
    // This overwrites closed on each update, so the flying-out case has to set it after this call.
    closed = TMyWindow::Update(dt);
    fade.Update(dt);
    alpha = fade.current;
    const TUIFlyWindow* record = FlyRecord();
    switch (flyState) {
    case kFlyStart:
        // The first update only changes the state; its dt is not spent on the flight, so a long
        // first frame does not skip part of it.
        flyState = kFlyingIn;
        break;
    case kFlyingIn: {
        const bool xDone = tweenX.Update(dt);
        // The short circuit keeps the vertical tween still until the horizontal one is done.
        const bool yDone = xDone && tweenY.Update(dt);
        if (xDone && yDone) {
            flyState = kStaying;
            PlaceOnTweens();
            OnFlyInDoneHook(this, id);
            if (flyListener)
                flyListener->OnFlyInDone(this, id);
        }
        break;
    }
    case kStaying:
        shownTime += dt;
        // A stay of -1 has no time limit; a stay of 3 flies out on the first update that brings
        // shownTime to 3 s or more.
        if (record && record->mStay != -1.0f && shownTime >= record->mStay)
            FlyOut();
        break;
    case kFlyingOut: {
        const bool xDone = tweenX.Update(dt);
        const bool yDone = xDone && tweenY.Update(dt);
        bool done = xDone && yDone;
        // A fading window is not closed until its alpha has reached zero, even if the flight ends
        // sooner.
        if (record && record->mFade)
            done = done && alpha <= 0.0f;
        if (done) {
            closed = true;
            flyState = kFlyClosed;
            OnFlyClosedHook(this, id, result);
            if (flyListener)
                flyListener->OnFlyWindowClosed(this, id, result);
        }
        break;
    }
    default:
        break;
    }
    // The tweens decide the position in every state, so a window with a record that is moved by
    // other means is put back here.
    if (record)
        PlaceOnTweens();
    if (record && record->mFade)
        return closed && alpha <= 0.0f;
    return closed;
}

void TFlyWindow::FlyOut()
{
    // A second call would restart both tweens and announce the departure again.
    if (flyState == kFlyingOut || flyState == kFlyClosed)
        return;
    flyState = kFlyingOut;
    PlayUiSound(flyOutSound);
    if (const TUIFlyWindow* record = FlyRecord()) {
        const float leg = record->mTime * 0.5f;
        // Starting from the current values lets a window that is still flying in turn round where
        // it is.
        tweenX.Start(tweenX.current, static_cast<float>(record->mX2), leg, true);
        tweenY.Start(tweenY.current, static_cast<float>(record->mY2), leg, true);
        // The time shrinks with the alpha to keep the fading speed the same: mAlphaTime 0.4 at
        // alpha 0.5 fades for 0.2 s.
        if (record->mFade)
            fade.Start(alpha, 0.0f, record->mAlphaTime * alpha, true);
    } else {
        // Nothing to fly: the window closes where it stands.
        tweenX.SetValue(tweenX.current);
        tweenY.SetValue(tweenY.current);
    }
    OnFlyOutStartHook(this, id);
    if (flyListener)
        flyListener->OnFlyOutStart(this, id);
}

void TFlyWindow::CloseWithResult(int value)
{
    // The first answer wins: result is read only when the flight ends, so a later value must not
    // replace it.
    if (flyState == kFlyingOut || flyState == kFlyClosed)
        return;
    result = value;
    FlyOut();
}

void TFlyWindow::OnShow()
{
    TClassicWindow::OnShow();
    if (flyListener)
        flyListener->OnFlyWindowShow(this, id);
}

void TFlyWindow::OnHide()
{
    TClassicWindow::OnHide();
    if (flyListener)
        flyListener->OnFlyWindowHide(this, id);
}

bool TFlyWindow::IsActive() const
{
    return mouseReaction && visible && alpha > 0.0f && flyState == kStaying;
}

void TFlyWindow::OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button)
{
    // Buttons act only while the window stays: once it flies out (or before
    // it has arrived) a click does nothing more.
    if (flyState != kStaying)
        return;
    OnFlyButtonHook(parentId, parentWindow, buttonId, button);
    if (flyListener)
        flyListener->OnFlyWindowButton(parentId, parentWindow, buttonId, button);
    // If the listener has already called CloseWithResult with its own value, this call does
    // nothing and that value stands. The window must still exist here, so neither the hook nor the
    // listener may delete it.
    CloseWithResult(buttonId);
}
