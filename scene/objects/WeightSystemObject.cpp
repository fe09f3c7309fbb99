/*
 * Weighs what lies on two plates and swings a beam towards the heavier one. A dropped tool is
 * resolved to a scene object by id, the id is recorded on one plate and a balance message is
 * posted; its handler compares the two totals and starts a tween. Update advances that tween,
 * copies it into the angle, hangs the plates at the arm ends and then checks whether the total
 * weight completes the puzzle. Dropped items remain in their own holders, so plates look them up
 * and place them separately from their children. LoadResources finds the plates, so it has to run
 * before a saved load can be put back.
 */
#include "scene/objects/WeightSystemObject.h"

#include "engine/draw/Angles.h"
#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"
#include "engine/files/SaveStream.h"
#include "engine/files/Xml.h"
#include "scene/GameSpace.h"
#include "scene/SceneCoordinate.h"
#include "scene/Tool.h"
#include "scene/objects/Placement.h"

#include <algorithm>
#include <cmath>

const char* const kWeightNeedBalance = "WeightNeedBalance";

namespace {

// Seconds the beam takes to swing fully to one side when a plate is empty.
constexpr float kEmptyPlateSwing = 0.3f;
// Weights are authored as decimal tags; sums are compared to this tolerance.
constexpr float kWeightTolerance = 0.001f;
// Most items a saved plate lists.
constexpr int32_t kMaxSavedItems = 256;

// Left and top edges count as inside, right and bottom do not: a rectangle at 10 with width 5
// takes 10 to 14, so adjoining rectangles never share a pixel.
bool InRect(const float r[4], int px, int py)
{
    const float fx = static_cast<float>(px);
    const float fy = static_cast<float>(py);
    return fx >= r[0] && fy >= r[1] && fx < r[0] + r[2] && fy < r[1] + r[3];
}

float ImageLeft(const TObject& object);
float ImageTop(const TObject& object);

// The rectangle of the object itself when it has a size (where its picture
// is drawn), else the smallest one that holds the origin and every child's
// rectangle.
void TreeRect(const TObject& object, float out[4])
{
    if (object.GetWidth() != 0 || object.GetHeight() != 0) {
        out[0] = ImageLeft(object);
        out[1] = ImageTop(object);
        out[2] = static_cast<float>(object.GetWidth());
        out[3] = static_cast<float>(object.GetHeight());
        return;
    }
    // Starting at zero keeps the origin inside the result: a single child at 20, 30 sized 10 by 10
    // gives 0, 0, 30, 40.
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    for (const auto& child : object.Children()) {
        float r[4];
        child->GetRect(r);
        left = std::min(left, r[0]);
        top = std::min(top, r[1]);
        right = std::max(right, r[0] + r[2]);
        bottom = std::max(bottom, r[1] + r[3]);
    }
    out[0] = left;
    out[1] = top;
    out[2] = right - left;
    out[3] = bottom - top;
}

// The drawn top-left corner of the object's picture, which is drawn with
// its texture centre on the object's drawn position.
float ImageLeft(const TObject& object)
{
    return object.GetX() - static_cast<float>(object.textureCentreX);
}

float ImageTop(const TObject& object)
{
    return object.GetY() - static_cast<float>(object.textureCentreY);
}

} // namespace

// The qualified calls pass by the overrides on purpose: the beam's and the plate's AcceptsTool
// both lead back here, so a virtual call on the object would recurse without end.
bool WeightAcceptsTool(TObject& object, TTool* tool, bool keepOrder)
{
    if (object.TObject::AcceptsTool(tool))
        return true;
    for (const auto& child : object.Children()) {
        if (child->TObject::AcceptsTool(tool))
            return true;
        // Tested after the accept check, so a child waiting for this very tool takes it, while one
        // waiting for another tool stops the walk before later children are asked.
        if (keepOrder && child->TObject::HasTools() && !child->mToolApplied)
            return false;
    }
    return false;
}

// ---- Plate ---------------------------------------------------------------------

TWeightPartObject::TWeightPartObject() = default;

void TWeightPartObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    if (!element)
        return;
    mMaxItems = XmlGetInt(element, "maxobj", mMaxItems);
    // platex and platey count from the top-left corner of the plate's picture, because PlaceItems
    // adds them to ImageLeft and ImageTop.
    mPlateX = static_cast<float>(ScenePixel(XmlGetInt(element, "platex", static_cast<int>(mPlateX))));
    mPlateY = static_cast<float>(ScenePixel(XmlGetInt(element, "platey", static_cast<int>(mPlateY))));
    mPlateWidth = static_cast<float>(ScenePixel(XmlGetInt(element, "platew", static_cast<int>(mPlateWidth))));
}

// The order matters: LayOut stores its offsets by index in this list and PlaceItems reads them
// back by the same index.
std::vector<TObject*> TWeightPartObject::Load() const
{
    std::vector<TObject*> load;
    for (const auto& child : Children())
        load.push_back(child.get());
    const std::vector<TObject*> items = Items();
    load.insert(load.end(), items.begin(), items.end());
    return load;
}

// A hidden item weighs nothing but still takes up width in LayOut and a place in HasRoom.
float TWeightPartObject::TotalWeight() const
{
    float total = 0.0f;
    for (const TObject* item : Load())
        if (item->visible)
            total += item->tag;
    return total;
}

// A negative maximum closes the plate and 0 means no limit. Otherwise authored children count too:
// with a maximum of 2 and one child, one drop fits.
bool TWeightPartObject::HasRoom() const
{
    if (mMaxItems < 0)
        return false;
    return mMaxItems == 0 || static_cast<int>(Children().size() + Items().size()) < mMaxItems;
}

std::vector<TObject*> TWeightPartObject::Items() const
{
    // Looked up by id each time: an item the room has since removed is
    // simply no longer on the plate.
    std::vector<TObject*> items;
    // An id that is not found stays in the list, so the item counts again if the room later finds
    // an object under that id. Without an owner the plate has no dropped items.
    for (const std::string& id : mItemIds)
        if (TObject* item = mOwner ? mOwner->FindObjectById(id) : nullptr)
            items.push_back(item);
    return items;
}

bool TWeightPartObject::Holds(const TObject* item) const
{
    const std::vector<TObject*> items = Items();
    return std::find(items.begin(), items.end(), item) != items.end();
}

// A repeated item is ignored, otherwise it would be weighed twice. A new one changes the total
// width, so the whole row is centred again before it is placed.
void TWeightPartObject::AddItem(TObject* item)
{
    if (!item || Holds(item))
        return;
    mItemIds.push_back(item->name);
    LayOut();
    PlaceItems();
}

// Compares names instead of looking the item up. The stored offsets still describe the old row
// until LayOut runs, which PutOn sees to.
void TWeightPartObject::RemoveItem(const TObject* item)
{
    if (item)
        mItemIds.erase(std::remove(mItemIds.begin(), mItemIds.end(), item->name), mItemIds.end());
}

void TWeightPartObject::LayOut()
{
    const std::vector<TObject*> load = Load();
    int total = 0;
    for (const TObject* item : load)
        total += item->GetWidth();
    mItemLeft.clear();
    mItemTop.clear();
    // With a plate 100 wide at 10 and items 20 and 30 wide, the free 50 is halved to 25 and the
    // items start at 35 and 55. A row wider than the plate gives a negative share and hangs over
    // on both sides.
    int left = static_cast<int>(static_cast<float>(static_cast<int>((mPlateWidth - static_cast<float>(total)) * 0.5f)) +
                                mPlateX);
    for (const TObject* item : load) {
        mItemLeft.push_back(left);
        mItemTop.push_back(static_cast<int>(mPlateY - static_cast<float>(item->GetHeight())));
        left += item->GetWidth();
    }
}

void TWeightPartObject::PlaceItems()
{
    const std::vector<TObject*> load = Load();
    const float left = ImageLeft(*this);
    const float top = ImageTop(*this);
    // The load can differ from the one last laid out, since items are looked up each time. The
    // second bound keeps the index inside the stored offsets, and an item beyond them stays where
    // it is.
    for (size_t i = 0; i < load.size() && i < mItemLeft.size(); ++i)
        PlaceAnchor(*load[i], left + static_cast<float>(mItemLeft[i]), top + static_cast<float>(mItemTop[i]));
}

// Dropped items are not children of the plate, so the base call cannot carry them along. They are
// placed after it because their places are derived from the plate's new position.
void TWeightPartObject::SetPosition(float px, float py, bool moveChildren)
{
    TObject::SetPosition(px, py, moveChildren);
    PlaceItems();
    if (mCover)
        PlaceAnchor(*mCover, GetX(), GetY());
}

void TWeightPartObject::OnShow()
{
    TObject::OnFirstEnter();
    LayOut();
}

bool TWeightPartObject::HitTest(int px, int py)
{
    if (!visible || !(alpha > 0.0f))
        return false;
    float r[4];
    GetRect(r);
    return InRect(r, px, py);
}

// Children are tried from last to first, so the later one wins where two overlap. A hit on the
// bare rectangle leaves mHitChild null, which lets a press between the weights still count for the
// plate.
bool TWeightPartObject::HitTestTree(int px, int py, bool respectLock)
{
    mHitChild = nullptr;
    const auto& children = Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->HitTestTree(px, py, respectLock)) {
            mHitChild = it->get();
            return true;
        }
    }
    float r[4];
    GetRect(r);
    return InRect(r, px, py);
}

bool TWeightPartObject::AcceptsTool(TTool* tool)
{
    return WeightAcceptsTool(*this, tool, mKeepOrder);
}

// Children come before dropped items in the load, so a new child moves the dropped items along and
// everything needs new offsets.
void TWeightPartObject::AddChild(TObject* child)
{
    TObject::AddChild(child);
    LayOut();
    PlaceItems();
}

bool TWeightPartObject::RemoveChild(TObject* child)
{
    TObject::RemoveChild(child);
    return true;
}

// Dropped items do not widen this rectangle, as it is built from the plate's own size or its
// children.
void TWeightPartObject::GetRect(float out[4]) const
{
    TreeRect(*this, out);
}

// ---- Beam ------------------------------------------------------------------------

TWeightSystemObject::TWeightSystemObject()
{
    mBeam.snapEqual = true;
    // A beam that has never swung has to read as at rest, because CheckComplete waits for this
    // flag.
    mBeam.done = true;
    TMessageManager::Instance()->Subscribe(this, kWeightNeedBalance);
}

TWeightSystemObject::~TWeightSystemObject()
{
    // Unsubscribing keeps the manager from calling a destroyed listener; the test covers a manager
    // that is gone before the beam.
    if (TMessageManager::Exists())
        TMessageManager::Instance()->Unsubscribe(this);
}

void TWeightSystemObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    if (!element)
        return;
    mKeepOrder = XmlGetBool(element, "keeporder", mKeepOrder);
    mCheckCoords = XmlGetBool(element, "checkcoords", mCheckCoords);
    mGroup = XmlGetBool(element, "group", mGroup);
    // Authored in degrees and kept in radians: the default 45 becomes about 0.785.
    mMaxAngle = XmlGetFloat(element, "maxangle", 45.0f) * kDegToRad;
    mMaxWeightDif = XmlGetFloat(element, "maxweightdif", mMaxWeightDif);
    mArmLength = static_cast<float>(ScenePixel(XmlGetInt(element, "sholder", 45)));
    // A value of 0 turns completion by weight off in CheckComplete.
    mCompleteValue = XmlGetFloat(element, "completevalue", mCompleteValue);
    mHasOwner = XmlGetBool(element, "hasowner", mHasOwner);
}

void TWeightSystemObject::LoadResources()
{
    TObject::LoadResources();
    mArrow = FindChild("arrow");
    // A child of that name which is not a plate gives null, and Rebalance and CheckComplete then
    // do nothing.
    mLeft = dynamic_cast<TWeightPartObject*>(FindChild("left"));
    if (mLeft)
        mLeft->SetCover(FindChild("coverleft"));
    mRight = dynamic_cast<TWeightPartObject*>(FindChild("right"));
    if (mRight)
        mRight->SetCover(FindChild("coverright"));
    mCover = FindChild("cover");
    Rebalance();
    // The plates hang at the arm ends from the first frame on.
    PlaceArms();
}

void TWeightSystemObject::OnMessage(TMyMessagePtr message)
{
    (void)message;
    Rebalance();
}

// Negative angles lower the left plate. With weights 10 and 4, a maximum difference of 12 and a
// maximum angle of 45 degrees, the share is 0.5, the target is -22.5 degrees and the swing from
// level takes half a second.
void TWeightSystemObject::Rebalance()
{
    if (!mLeft || !mRight)
        return;
    const float left = mLeft->TotalWeight();
    const float right = mRight->TotalWeight();
    const float current = mBeam.current;
    float target = 0.0f;
    float seconds = 0.0f;
    // Two empty plates fail both tests and reach the last branch with a difference of 0, which
    // brings the beam level.
    if (left == 0.0f && right != 0.0f) {
        target = mMaxAngle;
        seconds = kEmptyPlateSwing;
    } else if (right == 0.0f && left != 0.0f) {
        target = -mMaxAngle;
        seconds = kEmptyPlateSwing;
    } else {
        // The difference is capped on both sides; without a usable maximum
        // difference any imbalance swings the beam fully.
        const float difference = left - right;
        float share = 0.0f;
        if (mMaxWeightDif > 0.0f)
            share = std::max(-1.0f, std::min(difference, mMaxWeightDif) / mMaxWeightDif);
        else if (difference != 0.0f)
            share = difference > 0.0f ? 1.0f : -1.0f;
        share = std::min(share, 1.0f);
        target = -share * mMaxAngle;
        if (current == target)
            return;
        // The speed is constant at one maximum angle per second, so a swing from one extreme to
        // the other takes two seconds. The test avoids a division by zero.
        seconds = mMaxAngle != 0.0f ? std::fabs(current - target) / std::fabs(mMaxAngle) : 0.0f;
    }
    // Starting from the current angle lets a swing be redirected midway without a jump.
    mBeam.Start(current, target, seconds, true);
}

void TWeightSystemObject::PlaceArms()
{
    const float pivotX = GetX();
    const float pivotY = GetY();
    if (mArrow)
        PlaceAnchor(*mArrow, pivotX, pivotY);
    if (mCover)
        PlaceAnchor(*mCover, pivotX, pivotY);
    // Y grows downwards, so a positive angle lowers the right end. With an arm of 45 and an angle
    // of 30 degrees, the right end lies about 39 across and 22.5 below the pivot, the left end
    // exactly opposite.
    const float a = angle;
    const float rx = pivotX + std::cos(a) * mArmLength;
    const float ry = pivotY + std::sin(a) * mArmLength;
    const float lx = pivotX + std::cos(a + kPi) * mArmLength;
    const float ly = pivotY + std::sin(a + kPi) * mArmLength;
    mRightEndX = static_cast<int>(rx);
    mRightEndY = static_cast<int>(ry);
    mLeftEndX = static_cast<int>(lx);
    mLeftEndY = static_cast<int>(ly);
    if (mRight)
        PlaceAnchor(*mRight, rx, ry);
    if (mLeft)
        PlaceAnchor(*mLeft, lx, ly);
}

// Completion depends on the sum of both plates, not on balance: weights 3 and 5 meet a value of 8
// however the beam leans. It waits until the beam rests, and mTargetReached keeps it from firing
// on every later update.
void TWeightSystemObject::CheckComplete()
{
    if (mTargetReached || !mBeam.done || mCompleteValue == 0.0f || !mLeft || !mRight)
        return;
    const float total = mLeft->TotalWeight() + mRight->TotalWeight();
    if (std::fabs(total - mCompleteValue) > kWeightTolerance)
        return;
    mTargetReached = true;
    if (mToolClickCounter < mMaxToolClicks - 1)
        ++mToolClickCounter;
    // No press caused this success, so a default mouse record is passed.
    OnToolSuccess(TMouseRecord());
}

// What each plate carries, by item id: the items stay in their holders, so
// without the lists a restored beam would stand empty and level, with the
// weights already used up.
void TWeightSystemObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    for (const TWeightPartObject* plate : {mLeft, mRight}) {
        const std::vector<TObject*> items = plate ? plate->Items() : std::vector<TObject*>();
        // A missing plate still writes a count of 0, so LoadState finds two lists in every case.
        SaveInt32(buffer, static_cast<int32_t>(items.size()));
        for (const TObject* item : items)
            buffer.WriteString(item->name);
    }
    // Last, a swing under way: where it swung from and the time it has run,
    // so that a beam saved on its way goes on and the balance is reported
    // when it comes to rest.
    SaveBool(buffer, mBeam.running);
    // The two values are written just for a running swing, so LoadState has to read the flag
    // before it knows whether they follow.
    if (mBeam.running) {
        SaveScaled(buffer, mBeam.from);
        SaveScaled(buffer, mBeam.elapsed);
    }
}

void TWeightSystemObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    // Whatever was dropped before the load must go, or it would be weighed along with the saved
    // items.
    for (TWeightPartObject* plate : {mLeft, mRight}) {
        if (plate)
            plate->ClearItems();
    }
    for (TWeightPartObject* plate : {mLeft, mRight}) {
        const int32_t count = LoadInt32(buffer);
        for (int32_t i = 0; i < count && i < kMaxSavedItems; ++i) {
            // The id is read even if the item turns out to be unusable, which keeps the buffer at
            // the start of the next entry.
            const std::string id = buffer.ReadString();
            TObject* item = mOwner ? mOwner->FindObjectById(id) : nullptr;
            if (plate && CanCarry(item))
                PutOn(*plate, item);
        }
    }
    const bool swinging = LoadBool(buffer);
    const float from = swinging ? LoadScaled(buffer) : 0.0f;
    const float elapsed = swinging ? LoadScaled(buffer) : 0.0f;
    // The angle is kept in thousandths of a radian.
    if (swinging && std::fabs(from) <= std::fabs(mMaxAngle) + 0.001f && elapsed >= 0.0f) {
        // The swing starts again from where it started, towards the angle
        // the load gives, and is carried on by the time it had run.
        mBeam.SetValue(from);
        // The target is not saved but worked out again from the restored load, so the items have
        // to be on the plates by now.
        Rebalance();
        if (mBeam.running)
            mBeam.Update(elapsed);
    } else {
        // The beam stands at once at the angle its load gives, the plates
        // and what they carry with it, as when it was saved.
        Rebalance();
        if (mBeam.running)
            mBeam.SetValue(mBeam.to);
    }
    // The arms are placed here so that plates and weights are right before the next Update.
    angle = mBeam.current;
    PlaceArms();
}

// The order counts: the angle is taken from the advanced tween before the arms are placed, and
// completion is checked last, when the tween may just have come to rest.
bool TWeightSystemObject::Update(float dt)
{
    mBeam.Update(dt);
    angle = mBeam.current;
    PlaceArms();
    TObject::Update(dt);
    CheckComplete();
    return true;
}

bool TWeightSystemObject::Drop(const TMouseRecord& mouse)
{
    TObject* plateObject = nullptr;
    for (const auto& child : Children()) {
        // The first child that is hit ends the search, so one that is not a plate refuses the drop
        // even if a plate lies under the same point. Without the coordinate check the first child
        // in the list is taken wherever the mouse is.
        if (!mCheckCoords || child->HitTestTree(mouse.x, mouse.y, false)) {
            plateObject = child.get();
            break;
        }
    }
    auto* plate = dynamic_cast<TWeightPartObject*>(plateObject);
    if (!plate)
        return false;
    TObject* item = mOwner ? mOwner->FindObjectById(mouse.tool->GetName()) : nullptr;
    if (!CanCarry(item))
        return false;
    // A refused drop leaves the plate's tool count as it was.
    if (plate->Holds(item) || !plate->HasRoom() || plate->mToolClickCounter >= plate->mMaxToolClicks - 1)
        return false;
    // This limit comes on top of HasRoom: with mMaxToolClicks at 4 the plate accepts three drops
    // in all.
    ++plate->mToolClickCounter;
    if (TGameSpace* top = TopSpace(); top && !mToolSound.empty())
        top->PlaySound(mToolSound);
    PutOn(*plate, item);
    // This beam subscribes to the message itself, so no direct call to Rebalance is needed here.
    TMessageManager::Instance()->Post(kWeightNeedBalance, 0.0f);
    return true;
}

bool TWeightSystemObject::CanCarry(const TObject* item) const
{
    // Not the beam, a plate or anything that holds them, and not an item
    // the room file put on a plate.
    if (!item || item == this || item->ContainsChild(this))
        return false;
    for (const TWeightPartObject* plate : {mLeft, mRight}) {
        if (plate && (item == plate || item->ContainsChild(plate) || plate->ContainsChild(item)))
            return false;
    }
    // Refuses the beam's other children too, such as the arrow and the covers, which PlaceArms and
    // the plates position themselves.
    return !ContainsChild(item);
}

// Keeps an item on one plate at a time, so that its weight is not counted on both sides. LoadState
// uses it as well, which is why sound, counter and message stay in Drop.
void TWeightSystemObject::PutOn(TWeightPartObject& plate, TObject* item)
{
    for (TWeightPartObject* other : {mLeft, mRight})
        if (other && other != &plate) {
            other->RemoveItem(item);
            other->LayOut();
            // Setting the other plate to its own position is what moves its remaining items
            // together, as PlaceItems is private to the plate.
            other->SetPosition(other->RawX(), other->RawY(), true);
        }
    plate.AddItem(item);
}

bool TWeightSystemObject::OnMouseDown(const TMouseRecord& mouse)
{
    mWrongTool = false;
    // Set anew on both plates at each press and before the hit test, so a press without a tool
    // does not inherit the flag from one with a tool.
    for (TWeightPartObject* plate : {mLeft, mRight})
        if (plate)
            plate->mBoundsOnly = mouse.tool != nullptr;
    if (!HitTestTree(mouse.x, mouse.y, true))
        return false;
    LogDebug(TLog::Instance(), "Click on multyobject %s tool %s %d", name.c_str(),
             mouse.tool ? mouse.tool->GetName().c_str() : "", mouse.tool ? mouse.tool->GetKind() : -1);
    if (!mouse.tool) {
        TObject* target = FindChildHit(mouse.x, mouse.y, true);
        if (!target)
            target = this;
        // With mMaxClicks at 3, two clicks get through and later ones are still reported as
        // handled but have no effect.
        if (target->mClickCounter < target->mMaxClicks - 1) {
            ++target->mClickCounter;
            target->OnClickSuccess(mouse);
        }
    } else if (HasTools()) {
        if (AcceptsTool(mouse.tool) && mouse.tool->IsComplete()) {
            LogDebug(TLog::Instance(), "Apply tool %s", mouse.tool->GetName().c_str());
            // The result is not used: a drop refused for lack of room still counts as a handled
            // press and does not set mWrongTool.
            Drop(mouse);
        } else {
            mWrongTool = true;
        }
    }
    if (mGroup) {
        const auto& children = Children();
        // The child hit last in the list gets the press first, and the first one to handle it ends
        // the walk.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if ((*it)->OnMouseDown(mouse))
                break;
    }
    return true;
}

bool TWeightSystemObject::HitTestTree(int px, int py, bool respectLock)
{
    mHitChild = nullptr;
    if (TObject::HitTestTree(px, py, respectLock) && mLastHitResult)
        return true;
    // The base test may have left a child here, so it is cleared before the beam's own walk over
    // its children.
    mHitChild = nullptr;
    const auto& children = Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->HitTestTree(px, py, respectLock)) {
            mHitChild = it->get();
            return true;
        }
    }
    return false;
}

// The children are asked as well because OnMouseDown ignores a tool when this is false, and the
// tools may be set on the plates alone.
bool TWeightSystemObject::HasTools() const
{
    if (TObject::HasTools())
        return true;
    for (const auto& child : Children())
        if (child->HasTools())
            return true;
    return false;
}

bool TWeightSystemObject::AcceptsTool(TTool* tool)
{
    return WeightAcceptsTool(*this, tool, mKeepOrder);
}

void TWeightSystemObject::GetRect(float out[4]) const
{
    TreeRect(*this, out);
}
