#pragma once
// Movers: TMoverObject travels along its list of points one step per
// trigger (a counted click, a start, or the previous arrival when it keeps
// going) and reports its after-event reactions on each arrival; TTargetObject
// wobbles on a fixed cross around its home and tells whether it is near home.
#include "engine/motion/MoveTween.h"
#include "engine/draw/Point.h"
#include "scene/Object.h"

#include <vector>

class TMoverObject : public TObject
{
public:
    enum Mode : int
    {
        kStopAtLast = 0,
        kLooped = 1,
    };

    TMoverObject();

    bool Update(float dt) override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void Start(int step, int px, int py) override;
    void OnClickStep(int step, int px, int py) override;
    void MoveBy(int dx, int dy) override;
    bool IsMovable() const override { return true; }

    // Starts one step from the current point towards the next.
    void StepToNext();
    // Moves the target index on by the mode.
    void AdvanceTarget();

    int mMode = kStopAtLast;
    std::vector<Point> mPoints;
    MoveTween mMove;
    // 0 idle, 1 moving.
    int mState = 0;
    int mCurrent = 0;
    int mTarget = 0;
    int mPointCount = 0;
    bool mOnClick = true;
    bool mContinueSteps = false;
    std::vector<float> mTimes;

protected:
    bool HasPoint(int index) const { return index >= 0 && index < static_cast<int>(mPoints.size()); }
    void PlaceOnPoint(int index);
    void WriteMoverState(TBaseBuffer& buffer);
    void ReadMoverState(TBaseBuffer& buffer);
};

class TTargetObject : public TMoverObject
{
public:
    int GetKind() const override { return 85; }
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    bool IsTargetReached() const override;
    bool Update(float dt) override;

    int mTargetRadius = 25;
    int mMaxRadius = 45;

private:
    bool NearHome() const;
};
