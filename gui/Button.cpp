/*
 * Implements a button drawn from a sheet of state frames, and a variant that stays disabled while
 * it refills. Mouse events set hover, pressed and ticked; GetVisualState turns these into a state
 * and FrameFor into a rectangle of the sheet. Drawing and the shape test both use that path, so
 * they agree on the frame. The listener can override the state, veto a click and receive the click
 * itself.
 */
#include "gui/Button.h"

#include "engine/draw/Cursors.h"
#include "engine/draw/DrawState.h"
#include "engine/images/Renderer.h"
#include "gui/ui/UIButtonRecords.h"

#include <algorithm>
#include <cmath>

TMyButton::TMyButton(TMyWindow* parentWindow) : TMyWindow(parentWindow)
{
    handCursor = true;
    id = 0;
}

TMyButton::~TMyButton() = default;

TMyButton* CreateMyButton(TUIMyButton& record, TMyWindow* parentWindow)
{
    auto* button = new TMyButton(parentWindow);
    button->ApplyRecord(record);
    return button;
}

int TMyButton::ParentId() const
{
    return parent ? parent->id : -1;
}

bool TMyButton::Update(float dt)
{
    if (move.running) {
        const bool finished = move.Update(dt);
        // Placed before the listener is told, so that OnButtonMoveFinished finds the button at its
        // final position.
        PlaceOnTween();
        if (finished && buttonListener)
            buttonListener->OnButtonMoveFinished(this);
    }
    return false;
}

void TMyButton::ReleaseImages()
{
    image.FreeImage();
}

// Frames are stacked from the top as normal, over, down, disabled, and a missing one borrows the
// one before it. With fh 40 and count 2, over starts at 40 and both down and disabled reuse it;
// with count 1 all four start at 0. The position is also kept as the home that MoveHome returns
// to.
void TMyButton::SetFrames(int fx, int fy, int fw, int fh, int count)
{
    homeX = fx;
    homeY = fy;
    SetRect(fx, fy, fw, fh);
    frames[kStateNormal] = UIRect{0, 0, fw, fh};
    frames[kStateOver] = UIRect{0, count >= 2 ? fh : 0, fw, fh};
    frames[kStateDown] = count >= 3 ? UIRect{0, 2 * fh, fw, fh} : frames[kStateOver];
    frames[kStateDisabled] = count >= 4 ? UIRect{0, 3 * fh, fw, fh} : frames[kStateDown];
}

void TMyButton::LoadSheet(const std::string& name, float shapeAlpha)
{
    // Only a button that answers where its frame is opaque enough reads the
    // sheet's alpha; the others answer by their rectangle.
    if (shapeAlpha != 0.0f)
        image.SetHitTestedImage(name);
    else
        image.SetImage(name);
}

void TMyButton::ApplyRecord(TUIMyButton& record)
{
    // The sheet must be loaded first, because a zero size in the record is taken from the image
    // below.
    LoadSheet(record.mImage, record.mMinAlpha);
    valign = record.mVAlign;
    halign = record.mHAlign;
    const int states = record.mStates;
    if (record.mW == 0)
        record.mW = image.GetWidth();
    // A sheet 160 high with 4 states gives a height of 40. The measured size is written back into
    // the record.
    if (record.mH == 0)
        record.mH = states > 0 ? image.GetHeight() / states : image.GetHeight();
    // With mAsCenter the record gives the middle: mX 100 and mW 60 put the left edge at 70.
    const int px = record.mAsCenter ? record.mX - record.mW / 2 : record.mX;
    const int py = record.mAsCenter ? record.mY - record.mH / 2 : record.mY;
    SetFrames(px, py, record.mW, record.mH, states);
    move.SetPosition(x, y);
    // The width of the normal rectangle decides for all four, so a record that sets it has to
    // supply the other three as well.
    if (record.mNormalRect.w != 0) {
        frames[kStateNormal] = record.mNormalRect;
        frames[kStateOver] = record.mOverRect;
        frames[kStateDown] = record.mDownRect;
        frames[kStateDisabled] = record.mDisabledRect;
    }
    disabled = record.mDisabled;
    checkbox = record.mCheckbox;
    id = record.mId;
    name = record.mName;
    captionAsHint = record.mTextAsHint;
    hintX = record.mHintX;
    hintY = record.mHintY;
    captionOffX = record.mCaptionOffX;
    captionOffY = record.mCaptionOffY;
    clickSound = record.mSoundMouseDown;
    enterSound = record.mSoundMouseEnter;
    leaveSound = record.mSoundMouseLeave;
    captionRect = record.mTextRect;
    captionFlags = record.mFlags;
    minAlpha = record.mMinAlpha;
    hitWidth = record.mVW;
    hitHeight = record.mVH;
    visible = record.mVisible;
    scale = record.mScale;
    mouseReaction = record.mAllowMouseReaction;
    if (!record.mText.empty()) {
        // A caption without a rectangle of its own gets the whole button as its box.
        const bool ownBox = captionRect.w != 0;
        caption = MakeCaption(record.mFont, record.mText, ownBox ? captionRect.w : w, ownBox ? captionRect.h : h,
                              captionFlags, record.mColor);
        caption->wrap = record.mWrapped;
        captionPressOffset = record.mDownTextOff;
    }
}

void TMyButton::SetCaption(const std::u16string& value)
{
    if (caption)
        caption->SetWideText(value);
}

// Falls back to the normal frame for a state outside 0 to 3 and for a frame that starts below the
// sheet: on a sheet 120 high, a disabled frame at y 120 is replaced. Without a texture the height
// counts as 0, so the normal frame is returned too.
UIRect TMyButton::FrameFor(int state) const
{
    const UIRect& normal = frames[kStateNormal];
    if (state < 0 || state > 3)
        return normal;
    const UIRect& frame = frames[state];
    const int sheetHeight = image.texture ? image.texture->Height() : 0;
    if (frame.y >= sheetHeight)
        return normal;
    return frame;
}

// The order is the priority. The listener's answer beats everything, even disabled; ticked and
// forcedDown show the down frame on a disabled button too; a plain press shows it only while the
// pointer is over an enabled one.
int TMyButton::GetVisualState() const
{
    int state = 0;
    if (buttonListener && buttonListener->GetButtonState(const_cast<TMyButton*>(this), state))
        return state;
    if (ticked || forcedDown || (pressed && hover && !disabled))
        return kStateDown;
    if (disabled)
        return kStateDisabled;
    if (hover || pressed)
        return kStateOver;
    return kStateNormal;
}

void TMyButton::DrawState(int state, int width)
{
    // Loads a sheet whose texture is gone but whose name is still known. Going through LoadSheet
    // with minAlpha keeps a shaped button hit-testable after the reload.
    if (!image.texture && !image.imageName.empty())
        LoadSheet(image.imageName, minAlpha);
    UIRect frame = FrameFor(state);
    // A width other than 0 keeps only the left part of the frame; 0 means the full frame.
    if (width != 0)
        frame.w = width;
    image.SetScale(scale);
    image.SetPosition(static_cast<float>(x) + drawOffsetX, static_cast<float>(y) + drawOffsetY, false);
    image.SetSourceRect(static_cast<float>(frame.x), static_cast<float>(frame.y), static_cast<float>(frame.w),
                        static_cast<float>(frame.h));
    image.Draw(GetParentAlpha() * alpha);
}

void TMyButton::DrawSelf()
{
    if (!visible)
        return;
    DrawState(GetVisualState(), 0);
    DrawCaption();
}

// Collects values that DrawState and DrawCaption draw from, so a new field that changes the look
// belongs here too. Returns false while the button is moving or when the caption cannot report its
// own state.
bool TMyButton::AddButtonState(::DrawState& state) const
{
    AddImageState(state, image);
    state.Add(GetVisualState());
    for (bool v : {pressed, forcedDown, checkbox, ticked, captionAsHint})
        state.Add(v);
    for (const UIRect& f : frames)
        for (int v : {f.x, f.y, f.w, f.h})
            state.Add(v);
    for (int v : {captionPressOffset, hintX, hintY, captionOffX, captionOffY, captionRect.x, captionRect.y,
                  captionRect.w, captionRect.h, captionFlags})
        state.Add(v);
    state.Add(scale);
    state.Add(minAlpha);
    if (caption) {
        state.Add(caption->alpha);
        state.Add(caption->w);
        state.Add(caption->h);
        state.Add(caption->hover);
        if (!caption->AddDrawState(state))
            return false;
    }
    return !move.running;
}

bool TMyButton::AddDrawState(::DrawState& state) const
{
    // The class test stays out of AddButtonState so that a derived class can reuse the collecting
    // under its own test, as TStandartRegenerateButton does.
    return IsOwnClass<TMyButton>() && AddButtonState(state);
}

void TMyButton::DrawCaption()
{
    if (!caption)
        return;
    float cx = 0.0f;
    float cy = 0.0f;
    // A hint caption appears only under the pointer, at its own offset, and does not shift with a
    // press.
    if (captionAsHint) {
        if (!hover)
            return;
        cx = static_cast<float>(x) + drawOffsetX + static_cast<float>(hintX);
        cy = static_cast<float>(y) + drawOffsetY + static_cast<float>(hintY);
    } else {
        float bx = static_cast<float>(x);
        float by = static_cast<float>(y);
        if (pressed) {
            bx += static_cast<float>(captionPressOffset);
            by += static_cast<float>(captionPressOffset);
        }
        // The caption is placed anew at each draw. With x 100, a caption rectangle at 12 and a
        // press offset of 2, a pressed button puts it at 114, plus drawOffsetX.
        cx = bx + drawOffsetX + static_cast<float>(captionRect.w != 0 ? captionRect.x : captionOffX);
        cy = by + drawOffsetY + static_cast<float>(captionRect.w != 0 ? captionRect.y : captionOffY);
    }
    caption->x = static_cast<int>(cx);
    caption->y = static_cast<int>(cy);
    caption->alpha = GetParentAlpha() * alpha;
    caption->DrawSelf();
}

bool TMyButton::OnCaption(int px, int py) const
{
    // A check box's label is part of the box: a click on it ticks the box.
    if (!checkbox || !caption || captionRect.w <= 0 || captionRect.h <= 0)
        return false;
    // The rectangle is relative to the button and may reach outside the frame, which is why
    // ContainsPoint asks about the caption first.
    const int left = x + captionRect.x;
    const int top = y + captionRect.y;
    return left <= px && px < left + captionRect.w && top <= py && py < top + captionRect.h;
}

bool TMyButton::ContainsPoint(int px, int py) const
{
    if (OnCaption(px, py))
        return true;
    if (hitWidth != 0 || hitHeight != 0) {
        // The larger hit size is spread evenly on both sides: w 40 and hitWidth 60 give dx 10, an
        // area 60 wide starting at x - 10. A hit size below the button's own leaves it unchanged.
        // Scale then stretches the area to the right and down.
        const int dx = std::max(hitWidth - w, 0) >> 1;
        const int dy = std::max(hitHeight - h, 0) >> 1;
        const int left = x - dx;
        const int top = y - dy;
        return left <= px && px < left + static_cast<int>(static_cast<float>(w + 2 * dx) * scale) && top <= py &&
               py < top + static_cast<int>(static_cast<float>(h + 2 * dy) * scale);
    }
    return x <= px && px < x + static_cast<int>(static_cast<float>(w) * scale) && y <= py &&
           py < y + static_cast<int>(static_cast<float>(h) * scale);
}

bool TMyButton::HitShape(int px, int py) const
{
    // The point is relative to the button's corner, while OnCaption expects the same coordinates
    // as x and y, hence the sums.
    if (minAlpha == 0.0f || OnCaption(px + x, py + y))
        return true;
    // The point is taken into the frame that is drawn now, at the drawn scale.
    const UIRect frame = FrameFor(GetVisualState());
    const float s = scale > 0.0f ? scale : 1.0f;
    // At scale 2, px 31 reads column 15. Rounding down matters left of the frame: -0.5 becomes -1
    // and is rejected, where a plain cast would give column 0.
    const int fx = static_cast<int>(std::floor(static_cast<float>(px) / s));
    const int fy = static_cast<int>(std::floor(static_cast<float>(py) / s));
    if (fx < 0 || fy < 0 || fx >= frame.w || fy >= frame.h)
        return false;
    // minAlpha runs from 0 to 1 and is compared on the 0 to 255 scale, so 0.5 becomes 127.
    return image.IsOpaqueAt(frame.x + fx, frame.y + fy, static_cast<int>(minAlpha * 255.0f));
}

void TMyButton::MoveTo(int tx, int ty, float time)
{
    move.Start(static_cast<float>(x), static_cast<float>(y), static_cast<float>(tx), static_cast<float>(ty), time,
               0.0f, 0, false);
    if (buttonListener)
        buttonListener->OnButtonMoveStarted(this);
}

// Unlike MoveTo, this does not announce the start to the listener, but Update still reports the
// finish.
void TMyButton::MoveHome(float time)
{
    move.Start(static_cast<float>(x), static_cast<float>(y), static_cast<float>(homeX), static_cast<float>(homeY),
               time, 0.0f, 0, false);
}

void TMyButton::PlaceOnTween()
{
    SetPosition(static_cast<int>(move.currentX), static_cast<int>(move.currentY));
}

void TMyButton::OnMouseMove(const WindowMouseEvent& event)
{
    if (buttonListener)
        buttonListener->OnButtonRawMove(this);
    if (!visible)
        return;
    // A disabled button reacts to the pointer only if its listener declines to ignore the move;
    // without a listener it never does.
    if (disabled && (!buttonListener || buttonListener->IgnoreDisabledMove(ParentId(), parent, id, this)))
        return;
    // A completed click clears hover, so the next move counts as entering again and repeats the
    // enter callback.
    if (!hover)
        OnMouseEnter();
    if (listener)
        listener->OnWindowMouseMove(this, event);
    if ((forwardBits & kForwardMove) && parent)
        parent->OnMouseMove(event);
}

void TMyButton::OnMouseDown(const WindowMouseEvent& event)
{
    if (buttonListener)
        buttonListener->OnButtonRawDown(this);
    if (!visible || disabled)
        return;
    TMyWindow::OnMouseDown(event);
    pressed = true;
    // A release counts as a click only with hover set, so this lets a press that no move came
    // before still end in a click.
    hover = true;
    if (buttonListener)
        buttonListener->OnButtonPressed(ParentId(), parent, id, this);
}

void TMyButton::OnMouseUp(const WindowMouseEvent& event)
{
    if (buttonListener)
        buttonListener->OnButtonRawUp(this);
    if (!visible || !pressed)
        return;
    TMyWindow::OnMouseUp(event);
    // Whatever follows, this release ends the press.
    pressed = false;
    if (!hover)
        return;
    // OnMouseDown refuses a disabled button, so this one was disabled between press and release.
    if (disabled) {
        if (buttonListener)
            buttonListener->OnDisabledButtonClick(ParentId(), parent, id, this);
        return;
    }
    // The click goes through unless the listener clears allow. A veto also leaves a check box
    // unticked.
    bool allow = true;
    if (buttonListener)
        buttonListener->CanClick(ParentId(), parent, id, this, allow);
    hover = false;
    if (!allow)
        return;
    // Flipped before the callback, so OnButtonClick already reads the new tick.
    if (checkbox)
        ticked = !ticked;
    if (buttonListener)
        buttonListener->OnButtonClick(ParentId(), parent, id, this);
}

void TMyButton::OnMouseEnter()
{
    TMyWindow::OnMouseEnter();
    if (buttonListener)
        buttonListener->OnButtonEnter(ParentId(), parent, id, this);
    TGameCursors::Instance()->SetCursor("handspot");
}

void TMyButton::OnMouseLeave()
{
    TGameCursors::Instance()->SetDefault();
    TMyWindow::OnMouseLeave();
    // Leaving cancels the press: dragging off the button and back before releasing makes no click.
    pressed = false;
    hover = false;
    if (buttonListener)
        buttonListener->OnButtonLeave(ParentId(), parent, id, this);
}

void TMyButton::OnHide()
{
    TMyWindow::OnHide();
    pressed = false;
}

// ---- TStandartRegenerateButton ----------------------------------------------

TStandartRegenerateButton::TStandartRegenerateButton(TMyWindow* parentWindow) : TMyButton(parentWindow)
{
    refill.snapEqual = true;
    // Starts empty, so a visible Update disables the button until the refill reaches 1.
    refill.SetValue(0.0f);
}

void TStandartRegenerateButton::SetFull()
{
    refill.SetValue(1.0f);
    // Filling by hand must not report a finished refill; only StartRegenerate arms the callback.
    notify = false;
}

void TStandartRegenerateButton::StartRegenerate()
{
    refill.Start(0.0f, 1.0f, refillTime, true);
    notify = true;
}

void TStandartRegenerateButton::SetFill(float value)
{
    // The pause is kept across SetValue, so changing the fill does not resume a refill that
    // SetPaused stopped.
    const bool wasPaused = refill.paused;
    refill.SetValue(std::clamp(value, 0.0f, 1.0f));
    refill.paused = wasPaused;
}

void TStandartRegenerateButton::SetPaused(bool value)
{
    refill.paused = value;
}

bool TStandartRegenerateButton::Update(float dt)
{
    // The refill stands still while the button is hidden.
    if (!visible)
        return false;
    if (refill.Update(dt) && notify) {
        notify = false;
        // The listener must both report kind 1 and implement the regenerate interface to be told.
        if (buttonListener && buttonListener->GetButtonListenerKind() == 1) {
            if (auto* l = dynamic_cast<TStandartRegenerateButtonListener*>(buttonListener))
                l->OnRegenerateDone(ParentId(), parent, id, this);
        }
    }
    // Worked out after the callback, so a refill restarted from there is taken into account. It
    // overwrites disabled at each visible update, so a value set from outside does not last; a
    // fill of 0.99 still counts as disabled.
    disabled = refill.current != 1.0f;
    return false;
}

bool TStandartRegenerateButton::AddDrawState(::DrawState& state) const
{
    if (!IsOwnClass<TStandartRegenerateButton>() || !AddButtonState(state))
        return false;
    for (float v : {fillColor.r, fillColor.g, fillColor.b, fillColor.a})
        state.Add(v);
    state.Add(insetX);
    state.Add(insetY);
    // The refill is drawn (and moves) while the button is disabled.
    state.Add(disabled);
    return !disabled || AddTweenState(state, refill);
}

void TStandartRegenerateButton::DrawSelf()
{
    if (!visible)
        return;
    DrawState(GetVisualState(), 0);
    if (disabled) {
        const UIRect& normal = frames[kStateNormal];
        // A normal frame 80 wide with insetX 5, half refilled, gives (80 - 10) * 0.5 = 35 pixels.
        const int width = static_cast<int>(static_cast<float>(normal.w - 2 * insetX) * refill.current);
        // White stands for no colour: the normal frame is then revealed from the left over the
        // disabled one, while another colour is drawn as a plain bar.
        const bool white = fillColor.r == 1.0f && fillColor.g == 1.0f && fillColor.b == 1.0f && fillColor.a == 1.0f;
        if (!white) {
            if (Renderer* renderer = GetRenderer())
                renderer->FillRect({static_cast<int>(static_cast<float>(x) + drawOffsetX) + insetX,
                                    static_cast<int>(static_cast<float>(y) + drawOffsetY) + insetY, width,
                                    h - 2 * insetY},
                                   fillColor);
        } else if (width != 0) {
            // Reached only with a width other than 0, because DrawState takes 0 as the full frame
            // and would show an empty refill as complete.
            DrawState(kStateNormal, width);
            DrawCaption();
            return;
        }
    }
    DrawCaption();
}

TMyButton* FindButton(const TMyWindow& window, const char* childName)
{
    TMyWindow* child = window.FindChild(childName);
    // The type id is what permits the static cast; a missing child or one of another type gives
    // null.
    return child && child->GetTypeId() == 1 ? static_cast<TMyButton*>(child) : nullptr;
}
