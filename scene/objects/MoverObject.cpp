/*
 * Moves an object along a list of points, one step at a time. Starts, clicks and arrivals that
 * continue lead to StepToNext, which picks the next target and either starts a timed tween or
 * jumps; Update then follows the tween and settles on the point. mCurrent is the point last
 * reached and mTarget the one being headed for, and both must be valid indices into mPoints before
 * a step uses them. Saving and loading go through one pair of methods that must agree field by
 * field. The target kind replaces the point list with a cross and compares its position with home.
 */
#include "scene/objects/MoverObject.h"

#include "engine/files/BufferBin.h"
#include "engine/files/SaveStream.h"
#include "engine/text/StringUtils.h"
#include "engine/files/Xml.h"
#include "scene/SceneCoordinate.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Points or times beyond this are data errors.
constexpr size_t kMaxMoverPoints = 4096;
// Empty text gives no entries, but a trailing separator gives an empty last one: "10,20;30,40;"
// yields three entries, and as a point the third counts as (0, 0). Splitting stops at
// kMaxMoverPoints and drops the rest.
std::vector<std::string> SplitEntries(const std::string& text)
{
    std::vector<std::string> out;
    if (text.empty())
        return out;
    size_t start = 0;
    while (out.size() < kMaxMoverPoints) {
        const size_t end = text.find(';', start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

} // namespace

TMoverObject::TMoverObject()
{
    mMove.SetPosition(0, 0);
    mMove.running = false;
}

void TMoverObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mPoints.clear();
    for (const std::string& entry : SplitEntries(XmlGetString(element, "poss", ""))) {
        // An entry that is not two integers counts as (0, 0).
        int px = 0, py = 0;
        if (std::sscanf(entry.c_str(), "%d,%d", &px, &py) != 2)
            px = py = 0;
        mPoints.push_back(Point{std::clamp(px, -kMaxScenePixel, kMaxScenePixel),
                                std::clamp(py, -kMaxScenePixel, kMaxScenePixel)});
    }
    mPointCount = static_cast<int>(mPoints.size());
    if (!mPoints.empty()) {
        // The object begins on the first point whatever place the base loaded, and that point also
        // becomes the home that NearHome measures from.
        x = baseX = static_cast<float>(mPoints[0].x);
        y = baseY = static_cast<float>(mPoints[0].y);
        mStartLeft = mPoints[0].x;
        mStartTop = mPoints[0].y;
    }
    const std::vector<std::string> times = SplitEntries(XmlGetString(element, "time", ""));
    // Sized to the longer list, so each point has a time. Missing entries start as 0 and the loop
    // below fills them from the first: with three points, "2" becomes 2, 2, 2 and "2;0;1" becomes
    // 2, 2, 1. Only a zero first time can leave zeros, which mean a jump.
    mTimes.assign(std::max(mPoints.size(), times.size()), 0.0f);
    for (size_t i = 0; i < times.size(); ++i)
        mTimes[i] = XmlNumber(times[i]);
    for (size_t i = 1; i < mTimes.size(); ++i)
        if (mTimes[i] == 0.0f)
            mTimes[i] = mTimes[0];
    const std::string mode = XmlGetString(element, "animtype", "");
    // A missing mode means looped, although the member starts as kStopAtLast; any other word stops
    // at the last point.
    mMode = mode.empty() || mode == "looped" ? kLooped : kStopAtLast;
    mOnClick = XmlGetBool(element, "onclick", mOnClick);
    mContinueSteps = XmlGetBool(element, "continuesteps", mContinueSteps);
    // The qualified call stays in this class even if a derived class overrides Start, as the
    // derived part of the load has not run yet.
    if (mActive)
        TMoverObject::Start(0, 0, 0);
}

void TMoverObject::AdvanceTarget()
{
    ++mTarget;
    // With three points a looped mover goes 0, 1, 2, 0; otherwise it stays at 2, and target equal
    // to current tells StepToNext that there is no move to make.
    if (mTarget >= mPointCount)
        mTarget = mMode == kLooped ? 0 : mPointCount - 1;
}

void TMoverObject::PlaceOnPoint(int index)
{
    if (HasPoint(index))
        TObject::SetPosition(static_cast<float>(mPoints[static_cast<size_t>(index)].x),
                             static_cast<float>(mPoints[static_cast<size_t>(index)].y), true);
}

void TMoverObject::StepToNext()
{
    // Without points there is nowhere to go: the step does nothing. A
    // current point the list does not hold (a damaged save) puts the mover
    // back on its first point.
    if (mPoints.empty())
        return;
    mPointCount = static_cast<int>(mPoints.size());
    if (!HasPoint(mCurrent))
        mCurrent = 0;
    if (!HasPoint(mTarget))
        mTarget = mCurrent;
    const size_t current = static_cast<size_t>(mCurrent);
    // Each time belongs to the point being left. Times are not saved, so a loaded point list can
    // be longer than mTimes; points beyond its end are left by a jump.
    if (current < mTimes.size() && mTimes[current] != 0.0f) {
        AdvanceTarget();
        if (mTarget != mCurrent) {
            const Point& from = mPoints[current];
            const Point& to = mPoints[static_cast<size_t>(mTarget)];
            mMove.Start(static_cast<float>(from.x), static_cast<float>(from.y), static_cast<float>(to.x),
                        static_cast<float>(to.y), mTimes[current], 0.0f, 0, false);
            mState = 1;
        }
    } else {
        // A jump happens within this call: Update sees no move, so it reports no reactions and
        // does not go on to another step.
        mState = 0;
        AdvanceTarget();
        mCurrent = mTarget;
        PlaceOnPoint(mCurrent);
    }
    // The object counts as active only while a timed move is running; after a jump or at the final
    // point it goes idle.
    mActive = mState == 1;
}

bool TMoverObject::Update(float dt)
{
    if (mState == 1) {
        if (mMove.Update(dt)) {
            // The arrival is fully settled, with index, flags and exact position, before the
            // reactions are reported, so whatever they run finds the mover idle on its point. The
            // next step comes last, because it sets the state to moving again.
            mCurrent = HasPoint(mTarget) ? mTarget : 0;
            mActive = false;
            mState = 0;
            PlaceOnPoint(mCurrent);
            ReportEventReactions(0);
            if (mCurrent == mPointCount - 1)
                ReportEventReactions(1);
            if (mContinueSteps)
                StepToNext();
        } else {
            TObject::SetPosition(mMove.currentX, mMove.currentY, true);
        }
    }
    TObject::Update(dt);
    return false;
}

void TMoverObject::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
    StepToNext();
}

void TMoverObject::OnClickStep(int step, int px, int py)
{
    (void)step;
    (void)px;
    (void)py;
    // The click sound is played by the base's click handling, once.
    if (mOnClick)
        StepToNext();
}

void TMoverObject::MoveBy(int dx, int dy)
{
    TObject::MoveBy(dx, dy);
    // The points are scene positions, not offsets. Left unshifted, the next arrival would pull the
    // object back to the old path.
    for (Point& p : mPoints) {
        p.x += dx;
        p.y += dy;
    }
}

void TMoverObject::WriteMoverState(TBaseBuffer& buffer)
{
    // ReadMoverState reads these fields in the same order and widths, so a change here needs the
    // same change there.
    SaveInt32(buffer, mCurrent);
    SaveInt32(buffer, mTarget);
    SaveInt32(buffer, mPointCount);
    buffer.WriteByte(mState);
    SaveInt32(buffer, static_cast<int32_t>(mPoints.size()));
    for (const Point& p : mPoints) {
        SaveInt32(buffer, p.x);
        SaveInt32(buffer, p.y);
    }
    mMove.Save(buffer);
}

void TMoverObject::ReadMoverState(TBaseBuffer& buffer)
{
    mCurrent = LoadInt32(buffer);
    mTarget = LoadInt32(buffer);
    LoadInt32(buffer); // the point count, written again before the points
    // Any byte other than 1 loads as idle.
    mState = static_cast<uint8_t>(buffer.ReadByte()) == 1 ? 1 : 0;
    const int32_t count = LoadInt32(buffer);
    // A count the data cannot hold keeps the element's points.
    if (count >= 0 && static_cast<size_t>(count) <= kMaxMoverPoints &&
        static_cast<size_t>(count) * 8 <= buffer.BytesLeft()) {
        mPoints.resize(static_cast<size_t>(count));
        for (Point& p : mPoints) {
            p.x = std::clamp(LoadInt32(buffer), -kMaxScenePixel, kMaxScenePixel);
            p.y = std::clamp(LoadInt32(buffer), -kMaxScenePixel, kMaxScenePixel);
        }
    }
    mPointCount = static_cast<int>(mPoints.size());
    mMove.Load(buffer);
    // The indices were read before the points, so they can only be checked now that the size of
    // the list is known.
    if (!HasPoint(mCurrent))
        mCurrent = 0;
    if (!HasPoint(mTarget))
        mTarget = mCurrent;
}

void TMoverObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    WriteMoverState(buffer);
}

void TMoverObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    ReadMoverState(buffer);
    if (!mActive)
        return;
    // A mover saved while moving goes on with the step it was making, to the
    // point it was heading for.
    if (mState == 1 && mMove.running && !mPoints.empty())
        return;
    // An active mover with no move to resume takes a fresh step from its current point.
    StepToNext();
}

// ---- TTargetObject -------------------------------------------------------------

void TTargetObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TMoverObject::LoadFromXml(element, folder);
    mTargetRadius = XmlGetInt(element, "targetradius", mTargetRadius);
    mMaxRadius = XmlGetInt(element, "maxradius", mMaxRadius);
    // Limiting the radius keeps the sums below far from integer overflow, whatever the data holds.
    const int r = std::clamp(mMaxRadius, -kMaxScenePixel, kMaxScenePixel);
    const int left = static_cast<int>(GetX()); // within the scene's range
    const int top = static_cast<int>(GetY());
    // The path returns home between the arms. From home (100, 100) with radius 45 it visits (145,
    // 100), (55, 100), (100, 145) and (100, 55), passing (100, 100) before each.
    mPoints = {{left, top}, {left + r, top}, {left, top}, {left - r, top},
               {left, top}, {left, top + r}, {left, top}, {left, top - r}};
    mPointCount = 8;
    // One time serves all eight points and replaces the list the base built; 0 makes each step a
    // jump.
    mTimes.assign(8, XmlGetFloat(element, "time", 0.0f));
}

bool TTargetObject::NearHome() const
{
    const double dx = std::trunc(static_cast<double>(GetX())) - mStartLeft;
    const double dy = std::trunc(static_cast<double>(GetY())) - mStartTop;
    // The edge counts as near: with radius 25 an offset of (15, 20) is exactly 25 away and passes,
    // while (20, 20) is about 28.3 away and does not.
    return mTargetRadius >= std::sqrt(dx * dx + dy * dy);
}

bool TTargetObject::IsTargetReached() const
{
    return NearHome();
}

bool TTargetObject::Update(float dt)
{
    TMoverObject::Update(dt);
    // Taken after the base has moved the object, so the stored flag matches this update's
    // position.
    mTargetReached = NearHome();
    return false;
}
