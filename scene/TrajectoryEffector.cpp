/*
 * Carries a mover's point and heading into the target object once per update. Start begins the
 * mover's run and shows the target, Update steps the mover and then copies its state, and the end
 * of a run either starts the next or hides the target.
 */
#include "scene/TrajectoryEffector.h"

#include "engine/draw/DrawObject.h"
#include "engine/files/Xml.h"

TTrajectoryEffector::TTrajectoryEffector(const TTrajectoryEffector& other)
    : TEffector(other)
    , mMover(other.mMover)
    , mHide(other.mHide)
{
    // The copied mover stands still, so a clone of a running effector begins a run of its own.
    if (other.mMover.IsMoving())
        mMover.Start();
}

std::unique_ptr<TEffector> TTrajectoryEffector::Clone() const
{
    return std::unique_ptr<TEffector>(new TTrajectoryEffector(*this));
}

void TTrajectoryEffector::LoadFromXml(const TiXmlElement* element)
{
    if (!element)
        return;
    mHide = XmlGetBool(element, "hide", true);
    // The name comes with the base vocabulary; it is read first for the
    // mover's log lines.
    mMover.LoadFromXml(element, XmlGetString(element, "name"));
    LoadBaseXml(element);
    if (mPlaying && !mRepeater)
        Start();
}

void TTrajectoryEffector::Start()
{
    mMover.Start();
    if (mHide && mTarget)
        mTarget->SetVisible(true);
}

void TTrajectoryEffector::Stop()
{
    mMover.DropMover();
}

void TTrajectoryEffector::Update(float dt)
{
    TEffector::Update(dt);
    if (!mTarget || !mMover.IsMoving())
        return;
    mMover.Update(dt);
    // Copied before the end is checked, so the step that finishes the run still places the target.
    mTarget->SetPosition(mMover.GetX(), mMover.GetY(), true);
    mTarget->SetAngle(mMover.GetAngle());
    if (mMover.IsMoving())
        return;
    // At -1 the next run starts within this update and the target stays shown; other counts end
    // after one run.
    if (mLoopCount == -1)
        mMover.Start();
    else if (mHide)
        mTarget->SetVisible(false);
}
