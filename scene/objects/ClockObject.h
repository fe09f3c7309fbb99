#pragma once
// Clock puzzles: hands the player turns with the mouse until each points at
// its right angle (TClockArrowObject, and TLimitedArrowObject, which turns
// only inside a range and only while the button is held), the clock that
// holds them and reports when every hand is right (TClockObject), and a
// decorative hand that ticks on by itself (TMovingClockArrowObject).
#include "engine/app/Timer.h"
#include "engine/motion/Tween.h"
#include "scene/Object.h"

#include <string>

// ---- The hands' arithmetic ---------------------------------------------------------

// The hand's angle once the pointer has swept from the press point to (px,
// py) around the pivot, starting from dragStart (radians): whole degrees,
// 0 to 359, returned in radians.
float ClockDragAngle(float dragStart, int pivotX, int pivotY, int pressX, int pressY, int px, int py);
// The direction from the pivot to a point, measured as the hands measure
// it, in radians from 0 up to a full turn.
float ClockAimAngle(int pivotX, int pivotY, float aimX, float aimY);
// The smaller gap between two directions, in degrees (0 to 180).
float ClockAngleGap(float a, float b);
// A hand dropped at angle snaps to its right angle within 15 degrees, also
// across 0 degrees.
bool ClockSnaps(float angle, float right);
// The limited hand's angle in degrees for the pointer's angle d, the hand's
// current angle and its range (lower > upper wraps through 0): d inside the
// range, else the bound nearest to the hand.
int LimitedArrowDegrees(int d, int current, int lower, int upper);

class TClockArrowObject : public TObject
{
public:
    int GetKind() const override { return 20; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseMove(const TMouseRecord& mouse, bool& claimed) override;
    bool OnMouseUp(const TMouseRecord& mouse) override { (void)mouse; return false; }
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    bool HitTestTree(int px, int py, bool respectLock) override;
    bool IsMovable() const override { return true; }
    // The point lies on the turned hand: it is turned back about the pivot
    // and tested against the hand's picture.
    bool HitTest(int px, int py) override;

    virtual void SnapToRight();
    virtual void StartDrag(int px, int py);
    virtual void DragTo(int px, int py);

    // The angle the pointer at (px, py) gives the hand being dragged.
    float AngleFor(int px, int py) const;
    bool IsDragging() const { return mDragging != 0; }
    // The point the hand turns about: its drawn left and top edge, which is
    // where its image's rotation centre lands.
    int PivotX() const { return static_cast<int>(GetX()); }
    int PivotY() const { return static_cast<int>(GetY()); }

    float mRightAngle = 0.0f;
    int mDragging = 0;
    int mOnClick = 1;
    int mGrabOffsetX = 0;
    int mGrabOffsetY = 0;
    float mDragStartAngle = 0.0f;
    int mPressX = 0;
    int mPressY = 0;
    std::string mSlideSound;
};

// Only ever built as the limited hand.
class TDragClockArrowObject : public TClockArrowObject
{
};

class TLimitedArrowObject : public TDragClockArrowObject
{
public:
    int GetKind() const override { return 29; }
    bool OnMouseUp(const TMouseRecord& mouse) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void DragTo(int px, int py) override;

    int mLowerBound = 0;
    int mUpperBound = 359;
};

class TClockObject : public TObject
{
public:
    int GetKind() const override { return 21; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseMove(const TMouseRecord& mouse, bool& claimed) override;
    bool OnMouseUp(const TMouseRecord& mouse) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    bool HitTestTree(int px, int py, bool respectLock) override;
    bool HasTools() const override;
    bool AcceptsTool(TTool* tool) override;
    TObject* FindChildForTool(TTool* tool) override;

    virtual void ReportEventTasksToRemove();

    bool AllToolsApplied() const;
    bool AllHandsRight() const;

    int mOnClick = 1;
    int mKeepOrder = 0;

private:
    bool PlainPress(const TMouseRecord& mouse, bool hit);
    void FinishSolved(const TMouseRecord& mouse);
};

class TMovingClockArrowObject : public TObject
{
public:
    TMovingClockArrowObject();
    bool Update(float dt) override;
    void Reset() override;
    void Play() override { StartTick(); }
    int GetKind() const override { return 30; }
    void LoadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    bool IsMovable() const override { return true; }

    void StartTick();
    void StartTack();
    // A dial without divisions has no step: its hand stays at its start.
    bool HasDial() const { return mDivisions > 0; }

    int mDivision = 0;
    int mStartCount = 0;
    int mDivisions = 60;
    float mStepAngle = 0.0f;
    float mTackTime = 0.0f;
    float mTickTime = 0.0f;
    float mTimePerDivision = 1.0f;
    TTimer mTackTimer;
    Tween mTick;
    // 0 resting, 1 ticking, 2 tacking.
    int mPhase = 0;
    std::string mTickSound;

private:
    void ShowAngle(float radians);
};
