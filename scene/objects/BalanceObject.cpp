/*
 * Turns the settings of three magnets and an arrow into one weight and shows its share of the full
 * scale on two sliders, the right one holding the share and the left one the rest up to 1. OnShow
 * looks the parts up among the children. Each mouse press or release goes through Refresh, which
 * works out the weight and starts a tween that Update then plays out on the sliders. Start arms a
 * separate watch on the arrow, which Update ends when the arrow comes to rest near its upper
 * bound.
 */
#include "scene/objects/BalanceObject.h"

#include "engine/draw/Angles.h"
#include "engine/files/BufferBin.h"
#include "engine/files/SaveStream.h"
#include "engine/files/Xml.h"
#include "scene/objects/ClockObject.h"
#include "scene/objects/Placement.h"
#include "scene/objects/SliderObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr float kShowTime = 0.5f;
// The arrow counts as turned back within this many degrees.
constexpr float kArrowNear = 15.0f;
// Most entries read from "values".
constexpr size_t kMaxValues = 16;
// Weights lie within this many units of 0, so a few of them add up within
// int.
constexpr int kMaxWeight = 1 << 24;

// A share of a weight in whole units (truncated), held within the range;
// NaN counts as 0.
int WholeWeight(float value)
{
    // The range is enforced before the cast because converting a float that does not fit an int is
    // undefined.
    if (!std::isfinite(value))
        return value > 0.0f ? kMaxWeight : value < 0.0f ? -kMaxWeight : 0;
    return static_cast<int>(std::clamp(value, static_cast<float>(-kMaxWeight), static_cast<float>(kMaxWeight)));
}

} // namespace

TBalanceObject::TBalanceObject()
{
    mBalance.snapEqual = true;
    mBalance.done = true;
}

void TBalanceObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    if (!element)
        return;
    std::vector<std::string> values;
    XmlGetList(element, "values", ',', values);
    mValues.clear();
    // Entries are used by position: 0 to 2 belong to the magnets, 3 to the arrow, and 4 is the
    // full scale. Text that is not a number reads as 0 but keeps its place, so the later entries
    // do not shift.
    for (size_t i = 0; i < values.size() && i < kMaxValues; ++i)
        mValues.push_back(static_cast<int>(std::clamp(std::strtol(values[i].c_str(), nullptr, 10),
                                                      static_cast<long>(-kMaxWeight), static_cast<long>(kMaxWeight))));
    mBallPosition = XmlGetInt(element, "ballpos", mBallPosition);
}

void TBalanceObject::OnShow()
{
    // Cleared first, so that a child no longer present leaves null and not an old pointer. A child
    // of the wrong kind also gives null, and ComputeWeight then refuses to work. When two children
    // share a name, the later one counts.
    mMagnets[0] = mMagnets[1] = mMagnets[2] = nullptr;
    mArrow = nullptr;
    mLeft = mRight = nullptr;
    mBall = nullptr;
    for (const auto& child : Children()) {
        TObject* object = child.get();
        for (int i = 0; i < 3; ++i)
            if (object->name == "magnet" + std::to_string(i + 1))
                mMagnets[i] = dynamic_cast<TSliderObject*>(object);
        if (object->name == "balance_left")
            mLeft = dynamic_cast<TSliderObject*>(object);
        else if (object->name == "balance_right")
            mRight = dynamic_cast<TSliderObject*>(object);
        else if (object->name == "magnet4")
            mArrow = dynamic_cast<TLimitedArrowObject*>(object);
        else if (object->name == "ball")
            mBall = object;
    }
    Refresh(false);
}

bool TBalanceObject::ComputeWeight(int& weight) const
{
    if (mValues.size() < 5 || !mArrow || !mLeft || !mRight)
        return false;
    for (const TSliderObject* magnet : mMagnets)
        if (!magnet)
            return false;
    // An arrow without a range counts as resting at its lower bound.
    const int range = mArrow->mUpperBound - mArrow->mLowerBound;
    // The arrow gives its full value at angle 0 and less as it turns. With bounds 0 and 90, an
    // angle of 45 degrees and a value of 40 it adds 20; magnets worth 10, 20 and 30 at 0.5, 1 and
    // 0 add 5, 20 and 0, which makes 45.
    const float turned = range != 0 ? mArrow->angle * kRadToDeg / static_cast<float>(range) : 0.0f;
    weight = WholeWeight((1.0f - turned) * static_cast<float>(mValues[3]));
    for (int i = 0; i < 3; ++i)
        weight += WholeWeight(static_cast<float>(mValues[static_cast<size_t>(i)]) * mMagnets[i]->Value());
    return true;
}

void TBalanceObject::ShowWeight(int weight, bool animate)
{
    // A full scale of 0, or a missing one, ends the call before the division.
    const int full = mValues.size() >= 5 ? mValues[4] : 0;
    if (full == 0 || !mLeft || !mRight)
        return;
    const float share = static_cast<float>(weight) / static_cast<float>(full);
    // The half is a whole-number division, so a full scale of 91 is met at 45. The flag limits the
    // report to a single time, even if the weight leaves the half and returns.
    if (weight == full / 2 && !mHalfReached) {
        ReportEventReactions(0);
        mHalfReached = true;
    }
    if (animate) {
        // Starting from the slider's present value lets a new press take over a movement still
        // under way without a jump.
        mBalance.Start(mRight->Value(), share, kShowTime, true);
    } else {
        mRight->SetValue(share);
        mLeft->SetValue(1.0f - share);
    }
}

void TBalanceObject::Refresh(bool animate)
{
    int weight = 0;
    if (ComputeWeight(weight))
        ShowWeight(weight, animate);
}

bool TBalanceObject::OnMouseDown(const TMouseRecord& mouse)
{
    Refresh(true);
    for (const auto& child : Children()) {
        // The two balance sliders only display the result, so a press is kept from them; otherwise
        // the player could drag them directly.
        if (child.get() == mLeft || child.get() == mRight)
            continue;
        if (child->OnMouseDown(mouse))
            return true;
    }
    return TObject::OnMouseDown(mouse);
}

bool TBalanceObject::OnMouseUp(const TMouseRecord& mouse)
{
    // The weight is taken before the children handle the release, so it reflects the parts as the
    // drag left them.
    Refresh(true);
    for (const auto& child : Children())
        if (child->OnMouseUp(mouse))
            return true;
    return TObject::OnMouseUp(mouse);
}

bool TBalanceObject::OnMouseMove(const TMouseRecord& mouse, bool& claimed)
{
    for (const auto& child : Children())
        if (child->OnMouseMove(mouse, claimed))
            return true;
    return TObject::OnMouseMove(mouse, claimed);
}

bool TBalanceObject::Update(float dt)
{
    TObject::Update(dt);
    if (mBalance.running) {
        mBalance.Update(dt);
        if (mLeft && mRight) {
            mRight->SetValue(mBalance.current);
            mLeft->SetValue(1.0f - mBalance.current);
        }
    }
    if (mBallFlight.running) {
        mBallFlight.Update(dt);
        if (mBall)
            PlaceAnchor(*mBall, static_cast<float>(static_cast<int>(mBallFlight.currentX)),
                        static_cast<float>(static_cast<int>(mBallFlight.currentY)));
        if (!mBallFlight.running) {
            if (mBall)
                mBall->SetVisible(false);
            ReportEventReactions(0);
        }
    }
    if (mArmed && mArrow) {
        const float gap = std::fabs(mArrow->angle * kRadToDeg - mArrow->mRightAngle * kRadToDeg);
        // With the target at 90 degrees an arrow at 80 counts and one at 70 does not. While it is
        // still being dragged the watch goes on, so merely passing through the range reports
        // nothing.
        if (gap < kArrowNear && !mArrow->IsDragging()) {
            // Disarmed before the report, so a reaction that calls Start can arm the watch again
            // without having it undone here.
            mArmed = false;
            ReportEventReactions(2);
        }
    }
    return false;
}

void TBalanceObject::Start(int step, int px, int py)
{
    (void)step;
    (void)px;
    (void)py;
    mArmed = true;
    // The arrow's bounds are in degrees, while its angles are in radians.
    if (mArrow)
        mArrow->mRightAngle = static_cast<float>(mArrow->mUpperBound) * kDegToRad;
}

void TBalanceObject::OnEffectorDone(int channel)
{
    (void)channel;
    ReportEventReactions(1);
}

void TBalanceObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveBool(buffer, mArmed);
    // Kept with the state so that a restored balance does not report the half a second time.
    SaveBool(buffer, mHalfReached);
    mBalance.Save(buffer);
    mBallFlight.Save(buffer);
}

void TBalanceObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    // Read in the order SaveState writes; a value added to one must be added at the same place in
    // the other.
    mArmed = LoadBool(buffer);
    mHalfReached = LoadBool(buffer);
    mBalance.Load(buffer);
    mBallFlight.Load(buffer);
}
