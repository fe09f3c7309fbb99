/*
 * Puzzle controls built on TObject: a push button that may spring back, a panel that compares the
 * order of its pressed children with a wanted one, a lock that compares the pictures on its wheels
 * with a combination, and an object that hands tool uses on to its children. Presses, or a wheel's
 * change callback, alter the state and test for success at once; success goes out through
 * ReportEventReactions or OnToolSuccess. Delayed effects are started by such an input and finished
 * in Update. SaveState and LoadState work on a sequential buffer, so each pair has to keep the
 * same fields in the same order, after the base state.
 */
#include "scene/objects/PuzzleControlObjects.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"
#include "engine/files/SaveStream.h"
#include "engine/files/UserInfoBase.h"
#include "engine/files/Xml.h"
#include "scene/ObjectListener.h"
#include "scene/Tool.h"
#include "scene/objects/PuzzleState.h"
#include "scene/objects/SavedCountdown.h"

#include <algorithm>
#include <tinyxml.h>

namespace {

// A null element or a missing child leaves the picture as it was, so both pictures are optional in
// the XML.
void ReadPicture(const TiXmlElement* element, const char* name, const std::string& folder, StaticImage& picture)
{
    if (!element)
        return;
    if (const TiXmlElement* child = element->FirstChildElement(name))
        LoadStaticImageXml(child, picture, folder);
}

// The left and top edges belong to the rectangle, the right and bottom ones do not: a picture at x
// 10 with width 50 takes 10 to 59. A picture of zero size contains no point.
bool InsideRect(StaticImage& picture, int px, int py)
{
    const float left = picture.GetX();
    const float top = picture.GetY();
    return px >= left && px < left + static_cast<float>(picture.GetWidth()) && py >= top &&
           py < top + static_cast<float>(picture.GetHeight());
}

} // namespace

// ---- Light check buttons ----------------------------------------------------------

TLightCheckButtonObject::TLightCheckButtonObject()
{
    mUnpush.snapEqual = true;
}

void TLightCheckButtonObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    ReadPicture(element, "normal_image", folder, mNormalPicture);
    ReadPicture(element, "pushed_image", folder, mPushedPicture);
    mPushed = XmlGetBool(element, "pushed", mPushed);
    mUnpushTime = XmlGetFloat(element, "unpushtime", mUnpushTime);
}

void TLightCheckButtonObject::LoadResources()
{
    TObject::LoadResources();
    // Either picture can be the current one when a press arrives, so both are given their own
    // image to be hit-tested against.
    mNormalPicture.SetHitTestedImage(mNormalPicture.imageName);
    mPushedPicture.SetHitTestedImage(mPushedPicture.imageName);
}

void TLightCheckButtonObject::UnloadResources()
{
    TObject::UnloadResources();
    mNormalPicture.FreeImage();
    mPushedPicture.FreeImage();
}

// Looks only at the rectangle of the picture shown now. OnMouseDown asks the picture's own HitTest
// instead, so a point accepted here may still be refused as a press.
bool TLightCheckButtonObject::HitTest(int px, int py)
{
    return InsideRect(CurrentPicture(), px, py);
}

bool TLightCheckButtonObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (mLocked || !CurrentPicture().HitTest(mouse.x, mouse.y))
        return false;
    mPushed = !mPushed;
    // Only the push down goes through the base handler; the press that pops the button up again is
    // not passed to it.
    if (mPushed)
        TObject::OnMouseDown(mouse);
    else
        mUnpush.running = false; // popped by hand: no spring-back later
    PlayObjectSound(*this, mClickSound);
    // The tween serves as a timer: its value is not read, only its end matters to Update. With an
    // unpush time of 0 it is not started and the button stays down until something else releases
    // it.
    if (mPushed && mUnpushTime > 0.0f)
        mUnpush.Start(0.0f, 1.0f, mUnpushTime, true);
    return true;
}

bool TLightCheckButtonObject::Update(float dt)
{
    if (mUnpush.running && mUnpush.Update(dt)) {
        // The reset comes before the report, so that reactions find the button already released. A
        // button popped by hand has had its tween stopped and does not report here.
        Reset();
        ReportEventReactions(0);
    }
    return TObject::Update(dt);
}

void TLightCheckButtonObject::Draw(float parentAlpha)
{
    TObject::Draw(parentAlpha);
    if (visible)
        CurrentPicture().Draw(1.0f);
}

// A button stays down until it is pressed again: whether it is down, and the
// spring-back under way, are kept after the base state.
void TLightCheckButtonObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveBool(buffer, mPushed);
    mUnpush.Save(buffer);
}

void TLightCheckButtonObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mPushed = LoadBool(buffer);
    mUnpush.Load(buffer);
}

// Unlocking also releases the button. The spring-back has to be stopped as well, or Update would
// later reset the button again and report a timed release that no longer applies.
void TLCBResetOnUnlockObject::Unlock()
{
    mLocked = false;
    Reset();
    mUnpush.running = false;
}

// ---- Button sequence panel ----------------------------------------------------------

void TButtonSequenceControlObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    // The entries are names of child buttons, since OnMouseDown records the name of the child that
    // took the press.
    XmlGetList(element, "right_seq", ',', mRightSequence);
    mUnlockTime = XmlGetFloat(element, "unlock_time", mUnlockTime);
    mWrongHint = XmlGetString(element, "ehint", mWrongHint);
    mWrongSound = XmlGetString(element, "wrongsound", mWrongSound);
    mGameStateKey = XmlGetString(element, "hasgamestate", mGameStateKey);
}

// Without a game state key the presses must equal the right sequence exactly, so a list of two
// names on a panel of three buttons is solved after two right presses. With a key the order does
// not count: there must be as many presses as children, and the current profile must hold "true"
// under that key. Without a profile the panel is then unsolved.
bool TButtonSequenceControlObject::IsSolved() const
{
    if (mGameStateKey.empty())
        return mPressedSequence == mRightSequence;
    const TBaseUserInfo* profile = CurrentUserInfo();
    return mPressedSequence.size() == mChildren.size() && profile && profile->HasValue(mGameStateKey, "true");
}

bool TButtonSequenceControlObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (mLocked || !visible)
        return false;
    TObject::OnMouseDown(mouse);
    TObject* pressed = nullptr;
    for (const auto& child : mChildren) {
        if (child->OnMouseDown(mouse)) {
            pressed = child.get();
            break;
        }
    }
    if (!pressed)
        return false;
    mPressedSequence.push_back(pressed->name);
    // A locked button takes no second press, so the sequence cannot outgrow the number of
    // children, which is the limit LoadState checks.
    pressed->Lock();
    if (IsSolved()) {
        // A wrong order is not judged until every child is locked. On a panel of three that wants
        // a, b, c, pressing b first gives no sign; the wrong sound comes with the third press.
        // With an unlock time of 0 the buttons then wait for a call to Unlock.
        ReportEventReactions(0);
    } else if (std::all_of(mChildren.begin(), mChildren.end(), [](const auto& c) { return c->IsLocked(); })) {
        PlayObjectSound(*this, mWrongSound);
        if (mUnlockTime > 0.0f)
            mUnlockTimer.Start(mUnlockTime);
    }
    return true;
}

bool TButtonSequenceControlObject::Update(float dt)
{
    TObject::Update(dt);
    if (!mUnlockTimer.mActive)
        return false;
    if (mUnlockTimer.Update(dt)) {
        for (const auto& child : mChildren)
            child->Unlock();
        // The recorded presses must go together with the unlocking; otherwise the next attempt
        // would be appended to the wrong one and could not equal the right sequence.
        mPressedSequence.clear();
        mClickCounter = 0;
        OnClickSuccess(TMouseRecord());
    }
    return false;
}

// The buttons pressed so far, in order, and the wait before a wrong order
// pops them up are kept after the base state, so a panel pressed half way
// can be finished after a restore.
void TButtonSequenceControlObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveInt32(buffer, static_cast<int32_t>(mPressedSequence.size()));
    for (const std::string& id : mPressedSequence)
        buffer.WriteString(id);
    SaveCountdown(buffer, mUnlockTimer);
}

void TButtonSequenceControlObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    const int32_t count = LoadInt32(buffer);
    // More presses than buttons: not this panel's state.
    if (count < 0 || count > static_cast<int32_t>(mChildren.size()))
        return;
    mPressedSequence.clear();
    for (int32_t i = 0; i < count; ++i) {
        const std::string id = buffer.ReadString();
        // A name that no child bears is dropped, but it has been read all the same, so the buffer
        // stays in step for the countdown that follows.
        if (std::any_of(mChildren.begin(), mChildren.end(), [&id](const auto& c) { return c->name == id; }))
            mPressedSequence.push_back(id);
    }
    LoadCountdown(buffer, mUnlockTimer);
}

void TButtonSequenceControlObject::Unlock()
{
    mLocked = false;
    for (const auto& child : mChildren)
        child->Unlock();
    mPressedSequence.clear();
}

// The panel counts as hit wherever one of its children is, even outside its own area.
bool TButtonSequenceControlObject::HitTest(int px, int py)
{
    for (const auto& child : mChildren)
        if (child->HitTest(px, py))
            return true;
    return TObject::HitTest(px, py);
}

bool TButtonSequenceControlObject::OnMouseMove(const TMouseRecord& mouse, bool& claimed)
{
    mHitChild = nullptr;
    bool childTook = false;
    for (const auto& child : mChildren) {
        if (child->OnMouseMove(mouse, claimed)) {
            mHitChild = child.get();
            childTook = true;
            break;
        }
    }
    // The child found above is kept across the base call and put back, so that whatever the base
    // handler leaves in mHitChild does not replace it.
    TObject* hit = mHitChild;
    const bool own = TObject::OnMouseMove(mouse, claimed);
    mHitChild = hit;
    return own || childTook;
}

void TButtonSequenceControlObject::Draw(float parentAlpha)
{
    if (visible)
        TObject::Draw(parentAlpha);
}

// ---- Case lock ------------------------------------------------------------------------

void TCaseLockObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mDelay = XmlGetFloat(element, "delay", mDelay);
    const std::vector<int> combination = IntList(element, "combination");
    mCombination.insert(mCombination.end(), combination.begin(), combination.end());
}

// Needs the children to exist already. Without this registration the wheels would not call
// OnRotatorChanged and the combination would not be tested.
void TCaseLockObject::OnLoaded()
{
    for (const auto& child : mChildren)
        if (auto* wheel = dynamic_cast<TSlideImageRotator*>(child.get()))
            wheel->mRotatorListener = this;
}

// Only wheels use up a combination value; other children are passed over. With the combination 3,
// 1 and the children wheel, picture, wheel, the first wheel must show 3 and the last one 1. If
// there are fewer values than wheels, the lock cannot match.
bool TCaseLockObject::Matches() const
{
    size_t k = 0;
    for (const auto& child : mChildren) {
        const auto* wheel = dynamic_cast<const TSlideImageRotator*>(child.get());
        if (!wheel)
            continue;
        if (k >= mCombination.size() || wheel->CurrentPicture() != mCombination[k])
            return false;
        ++k;
    }
    return true;
}

// The first report goes out at the moment the wheels match, the second from Update when the delay
// has run out. With a delay of 0 the timer is not started and the second report does not come.
void TCaseLockObject::OnRotatorChanged()
{
    if (!Matches())
        return;
    ReportEventReactions(0);
    if (mDelay > 0.0f)
        mOpenTimer.Start(mDelay);
}

bool TCaseLockObject::Update(float dt)
{
    TObject::Update(dt);
    if (mOpenTimer.mActive && mOpenTimer.Update(dt))
        ReportEventReactions(1);
    return false;
}

// The wait between the right combination and the lock's second report is
// kept after the base state.
void TCaseLockObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveCountdown(buffer, mOpenTimer);
}

void TCaseLockObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    LoadCountdown(buffer, mOpenTimer);
}

void TCaseLockObject::Lock()
{
    TObject::Lock();
    for (const auto& child : mChildren)
        child->Lock();
}

void TCaseLockObject::Unlock()
{
    mLocked = false;
    for (const auto& child : mChildren)
        child->Unlock();
}

// ---- Multi-tool object ------------------------------------------------------------------

void TMultyToolObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mKeepOrder = XmlGetBool(element, "keeporder", mKeepOrder);
    mCheckCoords = XmlGetBool(element, "checkcoords", mCheckCoords);
    mGroup = XmlGetBool(element, "group", mGroup);
}

// Children count too, so an object without tools of its own still treats a press with a tool as a
// tool use when a child wants one.
bool TMultyToolObject::HasTools() const
{
    if (TObject::HasTools())
        return true;
    for (const auto& child : mChildren)
        if (child->HasTools())
            return true;
    return false;
}

// The object's own tools are accepted whatever the order. With mKeepOrder, a child still waiting
// for its tool blocks those behind it: if the first child wants a key and the second oil, oil is
// refused until the key has been applied. Children that want no tool do not block.
bool TMultyToolObject::AcceptsTool(TTool* tool)
{
    if (TObject::AcceptsTool(tool))
        return true;
    for (const auto& child : mChildren) {
        // The qualified call bypasses any override in the child, so only the base test is made for
        // it.
        if (child->TObject::AcceptsTool(tool))
            return true;
        if (mKeepOrder && child->HasTools() && !child->mToolApplied)
            return false;
    }
    return false;
}

// Children that want no tool are ignored. A group is not finished this way, so it keeps taking
// presses.
bool TMultyToolObject::IsTargetReached() const
{
    if (mGroup)
        return false;
    for (const auto& child : mChildren)
        if (child->HasTools() && !child->mToolApplied)
            return false;
    return true;
}

// Outside a group, mouse.tool must not be null. The first child that lists the tool and has not
// had it applied wins, so when two children want the same tool, the second gets its turn once the
// first is served. Null means no child fits, for instance when mCheckCoords is set and the press
// missed the right one.
TObject* TMultyToolObject::FindTarget(const TMouseRecord& mouse)
{
    if (mGroup)
        return this;
    for (const auto& child : mChildren) {
        const auto& tools = child->mAcceptedTools;
        if (std::find(tools.begin(), tools.end(), mouse.tool->GetName()) == tools.end() || child->mToolApplied)
            continue;
        if (mCheckCoords && !child->HitTest(mouse.x, mouse.y))
            continue;
        return child.get();
    }
    return nullptr;
}

void TMultyToolObject::PlainPress(const TMouseRecord& mouse)
{
    if (!mAcceptedTools.empty() && !AllClicksUsed())
        PlayObjectSound(*this, mNeedToolSound);
    if (AdvanceClickCounter(mClickCounter, mMaxClicks)) {
        // Holds the counter at the freeze step: with mClickFreeze at 3 it stops at 2, and further
        // presses repeat step 3. With 0 it becomes -1, which is why the counter is tested before
        // it is used as an index.
        mClickCounter = std::min(mClickCounter, mClickFreeze - 1);
        if (mClickCounter >= 0)
            ApplyFlags(mClickCounter, mClickFlags);
        OnClickStep(mClickCounter + 1, mouse.x, mouse.y);
        PlayObjectSound(*this, mClickSound);
    }
    ReportClickReactions(mouse.x, mouse.y);
    // The click counter picks the tool use, so the first press gives entry 0, the next entry 1.
    // Once a use has been given out, the object hides and locks itself.
    if (mClickCounter >= 0 && mClickCounter < static_cast<int>(mToolUses.size())) {
        const TToolUse& use = mToolUses[static_cast<size_t>(mClickCounter)];
        TToolUse copy = use;
        // The entry put in the shared list carries no pointer back to an object, while the
        // listener below receives the use with its owner unchanged.
        copy.owner = nullptr;
        UsedToolList().push_back(copy);
        if (mListener) {
            if (use.mode != 0)
                mListener->OnToolUseDone({use}, this, 0.1f);
            mListener->OnObjectClicked(this);
        }
        SetVisible(false);
        mLocked = true;
    } else {
        if (mListener)
            mListener->OnObjectClicked(this);
        if (mHideOnClick)
            SetVisible(false);
    }
}

bool TMultyToolObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (!HitTestTree(mouse.x, mouse.y, true) || mDone)
        return false;
    LogDebug(TLog::Instance(), "Click on multyobject %s tool %s %d", name.c_str(),
             mouse.tool ? mouse.tool->GetName().c_str() : "", mouse.tool ? mouse.tool->GetKind() : -1);
    if (mouse.tool) {
        if (HasTools()) {
            if (AcceptsTool(mouse.tool)) {
                // An accepted but incomplete tool changes nothing and is not marked as wrong, yet
                // the press is still consumed.
                if (mouse.tool->IsComplete()) {
                    LogDebug(TLog::Instance(), "Apply tool %s", mouse.tool->GetName().c_str());
                    TObject* target = FindTarget(mouse);
                    if (target && AdvanceClickCounter(target->mToolClickCounter, target->mMaxToolClicks))
                        target->OnToolSuccess(mouse);
                    // Asked after the target has had its tool, so that this use is counted. With
                    // two children wanting tools, the first use leaves mDone false; the second
                    // sets it, and then the object's own OnToolSuccess runs as well. In a group
                    // the target is the object itself and mDone stays false.
                    mDone = IsTargetReached();
                    if (mDone) {
                        AdvanceClickCounter(mToolClickCounter, mMaxToolClicks);
                        OnToolSuccess(mouse);
                    }
                }
            } else {
                mWrongTool = true;
            }
        }
    } else {
        PlainPress(mouse);
    }
    // In a group the children get the press as well, after the object has dealt with it. They are
    // asked from last to first, and the first taker ends the search.
    if (mGroup)
        for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
            if ((*it)->OnMouseDown(mouse))
                break;
    return true;
}

bool TMultyToolObject::OnMouseMove(const TMouseRecord& mouse, bool& claimed)
{
    if (TObject::OnMouseMove(mouse, claimed))
        return true;
    if (mGroup)
        for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
            if ((*it)->OnMouseMove(mouse, claimed))
                return true;
    return false;
}

bool TMultyToolObject::OnMouseUp(const TMouseRecord& mouse)
{
    if (TObject::OnMouseUp(mouse))
        return true;
    if (mGroup)
        for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
            if ((*it)->OnMouseUp(mouse))
                return true;
    return false;
}

bool TMultyToolObject::AcceptsDrop(int arg)
{
    if (!mGroup)
        return false;
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
        if ((*it)->AcceptsDrop(arg))
            return true;
    return false;
}

// A size set on the object itself takes precedence, even if only one side is non-zero; otherwise
// the rectangle is worked out from the children. The order is x, y, width, height.
void TMultyToolObject::GetRect(float out[4]) const
{
    if (width != 0.0f || height != 0.0f) {
        out[0] = x;
        out[1] = y;
        out[2] = width;
        out[3] = height;
        return;
    }
    BoundingRect(mChildren, false, out);
}

void TMultyToolObject::ResetKind()
{
    mDone = false;
    mCheckCoords = false;
    mGroup = false;
}

void TMultyToolObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    // Without this flag a finished object would take presses again after a restore, since
    // OnMouseDown relies on it to refuse them.
    SaveBool(buffer, mDone);
}

void TMultyToolObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mDone = LoadBool(buffer);
}
