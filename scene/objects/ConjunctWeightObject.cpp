/*
 * Slides weights along rows of points and detects when all weights of a parent stand at the goal
 * index. A press steps the weight and those linked to it: Step changes the index at once, and
 * Update then moves the picture there, so during a slide the index names the destination. Links
 * are kept as ids on loading and turned into unowned pointers in OnShow. The parent gathers its
 * weights in OnLoaded and compares their indexes in Update until it is locked.
 */
#include "scene/objects/ConjunctWeightObject.h"

#include "engine/files/BufferBin.h"
#include "engine/files/SaveStream.h"
#include "engine/files/Xml.h"
#include "scene/GameSpace.h"

// ---- Weight ----------------------------------------------------------------------

TConjunctWeightObject::TConjunctWeightObject() = default;

void TConjunctWeightObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    if (!element)
        return;
    mMoveTime = XmlGetFloat(element, "mov_time", mMoveTime);
    mForward = XmlGetBool(element, "inc", mForward);
    XmlGetIntPointList(element, "ppos", mPoints);
    XmlGetList(element, "objs", ',', mLinkedIds);
    // With four points, a cpos of 9 ends up as 3 and one of -2 as 0.
    mCurrent = XmlGetInt(element, "cpos", mCurrent);
    // A point index outside the row stands at the nearest end of it.
    if (mCurrent < 0 || mPoints.empty())
        mCurrent = 0;
    else if (mCurrent >= static_cast<int>(mPoints.size()))
        mCurrent = static_cast<int>(mPoints.size()) - 1;
}

void TConjunctWeightObject::LoadResources()
{
    TObject::LoadResources();
    PlaceAtCurrent();
}

void TConjunctWeightObject::PlaceAtCurrent()
{
    if (!mPoints.empty())
        SetPosition(static_cast<float>(mPoints[static_cast<size_t>(mCurrent)].x),
                    static_cast<float>(mPoints[static_cast<size_t>(mCurrent)].y), true);
}

// The point a weight stands at and the way it goes next are the player's
// progress: they are kept after the base state. A weight saved during a step
// comes back at rest on the point it was heading for.
void TConjunctWeightObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveInt32(buffer, mCurrent);
    SaveBool(buffer, mForward);
}

void TConjunctWeightObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    // Both values are read before the check, in the order SaveState wrote them, so a refused state
    // still leaves the buffer just past this object's data.
    const int32_t current = LoadInt32(buffer);
    const bool forward = LoadBool(buffer);
    // A point the row doesn't have (a damaged save) leaves the weight where
    // it is.
    if (current < 0 || current >= static_cast<int32_t>(mPoints.size()))
        return;
    mCurrent = current;
    mForward = forward;
    // A slide under way is dropped; otherwise Update would go on pulling the weight off the
    // restored point.
    mMove = MoveTween();
    PlaceAtCurrent();
}

void TConjunctWeightObject::OnShow()
{
    // Rebuilt at each show, so links don't pile up. Ids that name no weight in the top space are
    // skipped.
    mLinked.clear();
    TGameSpace* top = TopSpace();
    if (!top)
        return;
    for (const std::string& id : mLinkedIds) {
        auto* weight = dynamic_cast<TConjunctWeightObject*>(top->FindObjectById(id));
        if (weight)
            mLinked.push_back(weight);
    }
}

void TConjunctWeightObject::Step()
{
    const int count = static_cast<int>(mPoints.size());
    // A row of fewer than two points leaves nowhere to go.
    if (mMove.running || count < 2)
        return;
    // The direction flips only when a step is asked for at an end: with three points, starting
    // forward at 0, the steps go to 1, 2, 1, 0, 1.
    const int from = mCurrent;
    int next = from;
    if (mForward) {
        if (from >= count - 1) {
            next = from - 1;
            mForward = false;
        } else {
            next = from + 1;
        }
    } else {
        if (from <= 0) {
            next = from + 1;
            mForward = true;
        } else {
            next = from - 1;
        }
    }
    const Point& a = mPoints[static_cast<size_t>(from)];
    const Point& b = mPoints[static_cast<size_t>(next)];
    mMove.Start(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x), static_cast<float>(b.y),
                mMoveTime, 0.0f, 0, false);
    // Set before the slide has run, which is why a save made meanwhile holds the destination.
    mCurrent = next;
}

bool TConjunctWeightObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (!TObject::OnMouseDown(mouse))
        return false;
    Step();
    // Linked weights get Step and not the press, so their own links aren't followed, and two
    // weights naming each other can't call back and forth. A linked weight still sliding ignores
    // the step.
    for (TConjunctWeightObject* weight : mLinked)
        if (weight != this)
            weight->Step();
    return true;
}

bool TConjunctWeightObject::Update(float dt)
{
    TObject::Update(dt);
    if (mMove.running) {
        mMove.Update(dt);
        SetPosition(mMove.currentX, mMove.currentY, true);
    }
    return false;
}

bool TConjunctWeightObject::HitTest(int px, int py)
{
    return TObject::HitTest(px, py) && !mMove.running;
}

// ---- Parent ----------------------------------------------------------------------

void TConjunctWeightParentObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    if (element)
        mGoal = XmlGetInt(element, "cor_pos", mGoal);
}

void TConjunctWeightParentObject::OnLoaded()
{
    // Only direct children are gathered; weights nested deeper don't count towards the goal.
    mWeights.clear();
    for (const auto& child : Children())
        if (auto* weight = dynamic_cast<TConjunctWeightObject*>(child.get()))
            mWeights.push_back(weight);
}

bool TConjunctWeightParentObject::Update(float dt)
{
    TObject::Update(dt);
    // The lock set on success keeps the reactions from being reported again every frame.
    if (mLocked)
        return false;
    // The goal can be met while the last weight is still sliding, as its index is already the new
    // one. With no weights nothing disagrees, so the parent counts as solved.
    for (const TConjunctWeightObject* weight : mWeights)
        if (weight->CurrentPoint() != mGoal)
            return false;
    ReportEventReactions(0);
    Lock();
    for (TConjunctWeightObject* weight : mWeights)
        weight->Lock();
    return false;
}
