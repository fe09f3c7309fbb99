/*
 * Turns clock hands under the pointer, finds out when a clock is solved, and runs a hand that
 * ticks by itself. A plain press on the clock goes to its children in order, while a tool press
 * goes to one matching child. The chosen hand stores the press point, turns from it as the pointer
 * moves, and may snap to its right angle when a later press drops it. The clock then checks its
 * children and reports success. Angles are held in radians, while the XML bounds and the range
 * arithmetic use degrees.
 */
#include "scene/objects/ClockObject.h"

#include "engine/draw/Angles.h"
#include "engine/files/BufferBin.h"
#include "engine/draw/Cursors.h"
#include "engine/draw/StaticImage.h"
#include "engine/files/Xml.h"
#include "scene/Executer.h"
#include "scene/ObjectListener.h"
#include "scene/Tool.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// How near its right angle a dropped hand snaps to it, in degrees.
constexpr float kSnapDegrees = 15.0f;

// Stops one short of the maximum: with a maximum of 3, a counter at 1 goes to 2 and gives true,
// and at 2 it stays and gives false.
bool Advance(int& counter, int maximum)
{
    if (counter >= maximum - 1)
        return false;
    ++counter;
    return true;
}

float WholeTurns(float radians)
{
    // fmod keeps the sign of its first argument, so minus a quarter turn stays negative here and
    // needs one full turn added to become three quarters.
    float r = std::fmod(radians, kFullTurn);
    if (r < 0.0f)
        r += kFullTurn;
    return r;
}

void PlaySlideSound(const std::string& id)
{
    if (id.empty())
        return;
    // Drag moves call this again and again, so a sound still playing is left to run instead of
    // being started over at each move.
    TSoundManager* sounds = TSoundManager::Instance();
    if (!sounds->IsSoundPlaying(id))
        sounds->PlaySound(id);
}

} // namespace

// ---- Arithmetic --------------------------------------------------------------------------

float ClockDragAngle(float dragStart, int pivotX, int pivotY, int pressX, int pressY, int px, int py)
{
    // Only the sweep between the two directions counts, so the hand does not jump to the pointer
    // when it is grabbed off its axis. From a start of 0, a press level with the pivot on its
    // right and a pointer straight along positive y give 90 degrees.
    const float g = std::atan2(static_cast<float>(pressY - pivotY), static_cast<float>(pressX - pivotX));
    const float h = std::atan2(static_cast<float>(py - pivotY), static_cast<float>(px - pivotX));
    const float a = (dragStart - (g - h)) * kRadToDeg;
    int degrees = a >= 0.0f ? static_cast<int>(a) % 360 : 360 - static_cast<int>(std::fabs(a)) % 360;
    // The negative branch can give 360 itself: -30.0 becomes 330, but -0.5 truncates to 0 and
    // becomes 360, which this second remainder turns into 0.
    degrees %= 360;
    return static_cast<float>(degrees) * kDegToRad;
}

float ClockAimAngle(int pivotX, int pivotY, float aimX, float aimY)
{
    // The second term is the direction of the positive x axis, which is 0, so an aim point
    // straight along positive y from the pivot gives a quarter turn.
    const float a = std::atan2(aimY - static_cast<float>(pivotY), aimX - static_cast<float>(pivotX)) -
                    std::atan2(0.0f, 100.0f);
    return WholeTurns(a);
}

float ClockAngleGap(float a, float b)
{
    // Directions of 350 and 10 degrees differ by 340, which is more than half a turn, so the gap
    // is 20.
    const float gap = std::fmod(std::fabs(a - b) * kRadToDeg, 360.0f);
    return gap > 180.0f ? 360.0f - gap : gap;
}

bool ClockSnaps(float angle, float right)
{
    // A hair of slack for the float arithmetic of whole-degree angles.
    return ClockAngleGap(angle, right) <= kSnapDegrees + 0.001f;
}

int LimitedArrowDegrees(int d, int current, int lower, int upper)
{
    if ((lower < upper && lower <= d && d <= upper) ||
        (lower > upper && ((lower <= d && d < 360) || (0 <= d && d <= upper))))
        return d;
    // The bound is chosen by where the hand is, not the pointer, so the hand does not leap across
    // the range. With bounds 30 and 90, a hand at 80 and a pointer at 200 give 90. Equal bounds
    // pin the hand to that one angle, and a tie goes to the upper bound.
    if (lower <= upper)
        return current - lower < upper - current ? lower : upper;
    // A range through 0 degrees: the nearer bound around the dial.
    const auto around = [](int a, int b) {
        const int gap = std::abs(a - b) % 360;
        return gap > 180 ? 360 - gap : gap;
    };
    // For a range from 330 to 30, a hand at 20 is 50 degrees from the lower bound and 10 from the
    // upper, so it goes to 30. Plain differences would miss the way through 0.
    return around(current, lower) < around(current, upper) ? lower : upper;
}

// ---- Clock hand ------------------------------------------------------------------------------

void TClockArrowObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    if (XmlGetString(element, "rightangle").empty()) {
        // The hand's aim is taken from the point it turns about, as the drag
        // turns it.
        const float rx = XmlGetFloat(element, "rx", 0.0f);
        const float ry = XmlGetFloat(element, "ry", 0.0f);
        mRightAngle = ClockAimAngle(PivotX(), PivotY(), rx, ry);
    } else {
        mRightAngle = WholeTurns(XmlGetFloat(element, "rightangle", 0.0f) * kDegToRad);
    }
    mOnClick = XmlGetBool(element, "onclick", mOnClick != 0) ? 1 : 0;
    mSlideSound = XmlGetString(element, "slide_sound", mSlideSound);
}

float TClockArrowObject::AngleFor(int px, int py) const
{
    return ClockDragAngle(mDragStartAngle, PivotX(), PivotY(), mPressX, mPressY, px, py);
}

void TClockArrowObject::StartDrag(int px, int py)
{
    // DragTo works from this angle and press point at every move, not from the previous move, so
    // the rounding to whole degrees does not add up during a drag.
    mDragStartAngle = angle;
    mPressX = px;
    mPressY = py;
    mGrabOffsetX = px - PivotX();
    mGrabOffsetY = py - PivotY();
}

void TClockArrowObject::DragTo(int px, int py)
{
    angle = AngleFor(px, py);
    SyncImage();
}

void TClockArrowObject::SnapToRight()
{
    // The exact angle replaces the dropped one, which may be up to 15 degrees off. mTargetReached
    // is set before the reactions are reported, and from then on OnMouseDown starts no new drag on
    // this hand.
    angle = mRightAngle;
    SyncImage();
    mTargetReached = true;
    ReportEventReactions(0);
}

bool TClockArrowObject::OnMouseDown(const TMouseRecord& mouse)
{
    mWrongTool = false;
    // A drag runs from one press to the next: the first press picks the hand up and the second
    // drops it, because the hand's OnMouseUp leaves mDragging alone.
    if (mDragging) {
        if (mouse.tool) {
            // A tool that does not fit is swallowed and the drag goes on.
            if (!HasTools() || !AcceptsTool(mouse.tool))
                return true;
            mDragging = 0;
            if (ClockSnaps(angle, mRightAngle)) {
                SnapToRight();
                OnToolSuccess(mouse);
            }
            return true;
        }
        mDragging = 0;
        if (ClockSnaps(angle, mRightAngle)) {
            SnapToRight();
            OnClickSuccess(mouse);
        }
        // The drop is over whether or not the hand snapped. The result only says whether the press
        // lay on the hand, and mDragging is already 0 here.
        return TObject::HitTestTree(mouse.x, mouse.y, true);
    }
    // Once the hand is right, a press with a tool counts as a hit wherever it falls.
    const bool hit = (mouse.tool && mTargetReached) ? true : TObject::HitTestTree(mouse.x, mouse.y, false);
    if (!hit)
        return false;
    // This check and the click delay come before the counters, so a refused press uses up no
    // click.
    if (mExecuter && !mExecuter->MayPress(this, mouse))
        return false;
    if (mClickDelayLeft > 0.0f)
        return false;
    int* counter = &mClickCounter;
    int maximum = mMaxClicks;
    if (mouse.tool) {
        if (!HasTools())
            return hit;
        if (!AcceptsTool(mouse.tool)) {
            mWrongTool = true;
            return hit;
        }
        // A hand with tools listed here only notifies the listener: no tool click is counted and
        // no drag starts.
        if (!mToolsToOpenPocket.empty()) {
            if (mListener)
                mListener->OnObjectClicked(this);
            return true;
        }
        counter = &mToolClickCounter;
        maximum = mMaxToolClicks;
    }
    // Advance stands first in the condition, so a press on a hand that is already right is still
    // counted, though it starts no drag.
    if (Advance(*counter, maximum) && !mDragging && !mTargetReached) {
        mDragging = 1;
        StartDrag(mouse.x, mouse.y);
    }
    return hit;
}

bool TClockArrowObject::OnMouseMove(const TMouseRecord& mouse, bool& claimed)
{
    if (!mDragging)
        return TObject::OnMouseMove(mouse, claimed);
    PlaySlideSound(mSlideSound);
    DragTo(mouse.x, mouse.y);
    claimed = true;
    return true;
}

bool TClockArrowObject::HitTest(int px, int py)
{
    StaticImage* image = Image();
    // Without a visible, loaded picture there are no pixels to test, so the base test decides.
    if (!visible || !(alpha > 0.0f) || !image || !image->texture || mDummy)
        return TObject::HitTest(px, py);
    const float dx = static_cast<float>(px - PivotX());
    const float dy = static_cast<float>(py - PivotY());
    // Turning the point by the opposite angle brings it into the upright picture. With the hand at
    // 90 degrees, a point 50 along positive y from the pivot lands about 50 to the right of the
    // texture centre.
    const float c = std::cos(-angle);
    const float s = std::sin(-angle);
    // A scale of 0 is taken as 1 to avoid dividing by zero.
    const float sx = scaleX != 0.0f ? scaleX : 1.0f;
    const float sy = scaleY != 0.0f ? scaleY : 1.0f;
    // floor, unlike a cast, sends -0.5 to -1, so points on both sides of the centre map to pixels
    // of equal size.
    const int tx = static_cast<int>(std::floor((dx * c - dy * s) / sx)) + textureCentreX;
    const int ty = static_cast<int>(std::floor((dx * s + dy * c) / sy)) + textureCentreY;
    if (tx < 0 || ty < 0 || tx >= image->GetWidth() || ty >= image->GetHeight())
        return false;
    return mBoundsOnly || mAlphaThreshold == 0 || image->IsOpaqueAt(tx, ty, mAlphaThreshold);
}

bool TClockArrowObject::HitTestTree(int px, int py, bool respectLock)
{
    // A dragged hand counts as hit everywhere. The clock tests its children before passing a press
    // on, so without this a drop away from the hand's picture would not reach it.
    if (mDragging)
        return true;
    return TObject::HitTestTree(px, py, respectLock);
}

void TClockArrowObject::SaveState(TBaseBuffer& buffer)
{
    // LoadState reads the base part, the angle and the right angle in this same order, so a change
    // here needs the same change there.
    TObject::SaveState(buffer);
    SaveScaled(buffer, angle);
    SaveScaled(buffer, mRightAngle);
}

void TClockArrowObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    angle = LoadScaled(buffer);
    mRightAngle = LoadScaled(buffer);
    SyncImage();
}

// ---- Limited hand -------------------------------------------------------------------------

void TLimitedArrowObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TClockArrowObject::LoadFromXml(element, folder);
    // Far beyond any turn, yet small enough to take differences of.
    constexpr int kMaxBoundDegrees = 1 << 20;
    mLowerBound = std::clamp(XmlGetInt(element, "lbound", mLowerBound), -kMaxBoundDegrees, kMaxBoundDegrees);
    mUpperBound = std::clamp(XmlGetInt(element, "ubound", mUpperBound), -kMaxBoundDegrees, kMaxBoundDegrees);
}

bool TLimitedArrowObject::OnMouseUp(const TMouseRecord& mouse)
{
    (void)mouse;
    // Letting go of the button ends the drag, where the plain hand waits for another press.
    mDragging = 0;
    return false;
}

void TLimitedArrowObject::DragTo(int px, int py)
{
    // Both angles are whole degrees held in radians: rounding takes them
    // back without losing a degree to the float conversion.
    const int d = static_cast<int>(std::lround(AngleFor(px, py) * kRadToDeg));
    const int current = static_cast<int>(std::lround(angle * kRadToDeg));
    angle = static_cast<float>(LimitedArrowDegrees(d, current, mLowerBound, mUpperBound)) * kDegToRad;
    SyncImage();
}

// ---- Clock ----------------------------------------------------------------------------------

void TClockObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mKeepOrder = XmlGetBool(element, "keeporder", mKeepOrder != 0) ? 1 : 0;
    mOnClick = XmlGetBool(element, "onclick", mOnClick != 0) ? 1 : 0;
}

bool TClockObject::HitTestTree(int px, int py, bool respectLock)
{
    if (TObject::HitTestTree(px, py, respectLock))
        return true;
    // Children are asked through their own overrides, so a hand being dragged makes the whole
    // clock count as hit at any point.
    for (const auto& child : mChildren)
        if (child->HitTestTree(px, py, respectLock))
            return true;
    return false;
}

bool TClockObject::HasTools() const
{
    for (const auto& child : mChildren)
        if (child->HasTools())
            return true;
    return false;
}

bool TClockObject::AcceptsTool(TTool* tool)
{
    // The first child that accepts the tool decides. With mKeepOrder set, an earlier child that
    // has tools, none applied yet, and refuses this one makes the answer false, so a tool for the
    // second hand is turned down until the first has had its own.
    bool inOrder = true;
    for (const auto& child : mChildren) {
        const bool accepts = child->TObject::AcceptsTool(tool);
        if (mKeepOrder && child->TObject::HasTools() && !child->mToolApplied && !accepts)
            inOrder = false;
        if (accepts)
            return inOrder;
    }
    return false;
}

TObject* TClockObject::FindChildForTool(TTool* tool)
{
    for (const auto& child : mChildren)
        if (child->AcceptsTool(tool))
            return child.get();
    return nullptr;
}

bool TClockObject::AllToolsApplied() const
{
    for (const auto& child : mChildren)
        if (!child->mToolApplied)
            return false;
    return true;
}

bool TClockObject::AllHandsRight() const
{
    // Only children of kind 20 are checked; other kinds do not hold the clock back.
    for (const auto& child : mChildren)
        if (child->GetKind() == 20 && !child->IsTargetReached())
            return false;
    return true;
}

void TClockObject::ReportEventTasksToRemove()
{
    if (mListener)
        for (const auto& step : mEventTasksRemove)
            mListener->RemoveTasks(step, this);
}

void TClockObject::FinishSolved(const TMouseRecord& mouse)
{
    ReportEventReactions(0);
    OnClickSuccess(mouse);
    // PlainPress has already advanced mClickCounter, so it is the index of the tool use for this
    // press. A counter outside the list goes to the plain notice below.
    if (mClickCounter >= 0 && mClickCounter < static_cast<int>(mToolUses.size())) {
        TToolUse copy = mToolUses[static_cast<size_t>(mClickCounter)];
        // The entry in the used list carries no owner, while the listener gets the untouched one
        // from mToolUses.
        copy.owner = nullptr;
        UsedToolList().push_back(copy);
        if (mListener) {
            if (copy.mode != 0)
                mListener->OnToolUseDone({mToolUses[static_cast<size_t>(mClickCounter)]}, this, 0.1f);
            mListener->OnObjectClicked(this);
        }
        // From here on OnMouseDown only reports whether a plain press hits the clock, and refuses
        // tools.
        mLocked = true;
        if (mHideOnClick)
            SetVisible(false);
    } else if (mListener) {
        mListener->OnObjectClicked(this);
    }
}

bool TClockObject::PlainPress(const TMouseRecord& mouse, bool hit)
{
    if (!mOnClick || mTargetReached)
        return false;
    if (!Advance(mClickCounter, mMaxClicks))
        return hit;
    // At most one hand may be held. If none was, the first child to start a drag keeps it and
    // later hands under the same pointer are let go. If one was held already, this press only
    // drops: any hand that picks itself up in the loop is released at once.
    bool first = true;
    for (const auto& child : mChildren)
        if (auto* hand = dynamic_cast<TClockArrowObject*>(child.get()); hand && hand->IsDragging())
            first = false;
    for (const auto& child : mChildren) {
        child->OnMouseDown(mouse);
        auto* hand = dynamic_cast<TClockArrowObject*>(child.get());
        if (first)
            first = !(hand && hand->IsDragging());
        else if (hand)
            hand->mDragging = 0;
        if (child->GetKind() == 20 && child->IsTargetReached()) {
            // The children are checked again after each press that finds a right hand, and the
            // loop ends at the solving one, so later children do not get that press.
            mTargetReached = AllHandsRight();
            if (mTargetReached) {
                FinishSolved(mouse);
                return true;
            }
        }
    }
    return hit;
}

bool TClockObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (mLocked)
        return mouse.tool ? false : TObject::HitTestTree(mouse.x, mouse.y, true);
    const bool hit = HitTestTree(mouse.x, mouse.y, false);
    if (!hit || mTargetReached)
        return false;
    if (TGameCursors::Exists())
        TGameCursors::Instance()->SetCursor("active");
    if (!mouse.tool)
        return PlainPress(mouse, hit);
    if (!HasTools())
        return hit;
    if (!AcceptsTool(mouse.tool)) {
        mWrongTool = true;
        return hit;
    }
    TObject* hand = FindChildForTool(mouse.tool);
    // On the tool path the clock is solved when its children have had their tools applied, not by
    // AllHandsRight.
    if (hand && hand->OnMouseDown(mouse) && hand->GetKind() == 20 && hand->IsTargetReached()) {
        mTargetReached = AllToolsApplied();
        if (mTargetReached) {
            ReportEventReactions(0);
            OnToolSuccess(mouse);
        }
    }
    return hit;
}

bool TClockObject::OnMouseMove(const TMouseRecord& mouse, bool& claimed)
{
    TObject* dragging = nullptr;
    for (const auto& child : mChildren)
        if (auto* hand = dynamic_cast<TClockArrowObject*>(child.get()); hand && hand->IsDragging())
            dragging = hand;
    // The dragged hand is asked first and takes the move, so the other children see none during a
    // drag. The loop below skips it so that it is not asked twice.
    bool any = dragging && dragging->OnMouseMove(mouse, claimed);
    for (const auto& child : mChildren) {
        if (any)
            break;
        if (child.get() != dragging)
            any = child->OnMouseMove(mouse, claimed);
    }
    return any;
}

bool TClockObject::OnMouseUp(const TMouseRecord& mouse)
{
    bool any = false;
    for (const auto& child : mChildren)
        any = child->OnMouseUp(mouse) || any;
    return any;
}

// ---- Ticking hand ------------------------------------------------------------------------

TMovingClockArrowObject::TMovingClockArrowObject()
{
    mTick.snapEqual = true;
}

void TMovingClockArrowObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mStartCount = XmlGetInt(element, "start_count", mStartCount);
    mDivisions = XmlGetInt(element, "div_num", mDivisions);
    mTimePerDivision = XmlGetFloat(element, "time_per_div", mTimePerDivision);
    mTickTime = XmlGetFloat(element, "time_tick", mTickTime);
    mTackTime = XmlGetFloat(element, "time_tack", mTackTime);
    mTickSound = XmlGetString(element, "tick_sound", mTickSound);
    // A start beyond the dial shows the division it comes round to, so the
    // count stays on the dial, as a saved one does.
    if (HasDial())
        mStartCount = (mStartCount % mDivisions + mDivisions) % mDivisions;
    mDivision = mStartCount;
    // A tick time wins over a tack time when both are given. With 1 second per division, a tick of
    // 0.25 leaves a tack of 0.75; with neither given, the tick takes a third and the tack the
    // rest.
    if (mTickTime != 0.0f) {
        mTackTime = mTimePerDivision - mTickTime;
    } else if (mTackTime != 0.0f) {
        mTickTime = mTimePerDivision - mTackTime;
    } else {
        mTickTime = mTimePerDivision / 3.0f;
        mTackTime = mTimePerDivision - mTickTime;
    }
    // The dial's step as a fraction of a turn, so that the divisions add up
    // to exactly one turn.
    mStepAngle = HasDial() ? 360.0f / static_cast<float>(mDivisions) * kDegToRad : 0.0f;
}

void TMovingClockArrowObject::ShowAngle(float radians)
{
    angle = radians;
    SyncImage();
}

void TMovingClockArrowObject::LoadResources()
{
    TObject::LoadResources();
    ShowAngle(static_cast<float>(mDivision) * mStepAngle);
    // Play starts the first tick right away, so the hand runs from loading on without another
    // call.
    Play();
}

void TMovingClockArrowObject::StartTick()
{
    if (!HasDial())
        return;
    if (!mTickSound.empty())
        TSoundManager::Instance()->PlaySound(mTickSound);
    // The end angle is not wrapped. On a dial of 60 the last tick runs from 354 to 360 degrees,
    // where a wrapped end would send the hand back to 0.
    mTick.Start(static_cast<float>(mDivision) * mStepAngle, static_cast<float>(mDivision + 1) * mStepAngle,
                std::fabs(mTickTime), true);
    mPhase = 1;
    // The count moves on as the tick starts, so during phase 1 mDivision already names the
    // division the hand is heading for.
    mDivision = (mDivision + 1) % mDivisions;
}

void TMovingClockArrowObject::StartTack()
{
    // Without a positive rest the timer is left inactive, and Update takes that as a rest already
    // over and ticks at its next call.
    if (mTackTime > 0.0f)
        mTackTimer.Start(mTackTime);
    else
        mTackTimer.mActive = false;
    mPhase = 2;
}

bool TMovingClockArrowObject::Update(float dt)
{
    // A locked hand stops where it is, even in the middle of a tick, and goes on from there once
    // unlocked.
    if (mLocked || !HasDial())
        return false;
    if (mPhase == 1) {
        mTick.Update(dt);
        ShowAngle(mTick.current);
        if (!mTick.running)
            StartTack();
    } else if (mPhase == 2) {
        if (!mTackTimer.mActive || mTackTimer.Update(dt))
            StartTick();
    }
    return false;
}

void TMovingClockArrowObject::Reset()
{
    // In phase 0 Update moves nothing, so the hand rests at its start until Play is called.
    mPhase = 0;
    mDivision = mStartCount;
    ShowAngle(static_cast<float>(mStartCount) * mStepAngle);
}

void TMovingClockArrowObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    buffer.WriteByte(mPhase);
    SaveInt32(buffer, mDivision);
    mTick.Save(buffer);
    SaveScaled(buffer, mTackTimer.mDuration);
    SaveBool(buffer, mTackTimer.mActive);
    // How far the rest has gone: a hand restored in its rest ticks when the
    // one that was saved would, not a whole rest later.
    SaveScaled(buffer, mTackTimer.mElapsed);
}

void TMovingClockArrowObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    // The values are read into locals and checked only after the whole record is read, so a
    // rejected one does not shift the reads that follow.
    const int phase = buffer.ReadByte();
    const int division = LoadInt32(buffer);
    mTick.Load(buffer);
    mTackTimer.Load(buffer);
    const float elapsed = LoadScaled(buffer);
    // The inner max keeps the upper limit from falling below 0, since std::clamp is undefined when
    // its limits are reversed.
    mTackTimer.mElapsed = std::clamp(elapsed, 0.0f, std::max(mTackTimer.mDuration, 0.0f));
    mPhase = phase >= 0 && phase <= 2 ? phase : 0;
    if (HasDial() && division >= 0 && division < mDivisions)
        mDivision = division;
    // In the middle of a tick the tween's angle is shown, because mDivision is already one step
    // ahead of the hand.
    ShowAngle(mPhase == 1 ? mTick.current : static_cast<float>(mDivision) * mStepAngle);
}
