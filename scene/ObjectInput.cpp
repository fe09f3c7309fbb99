// TObject: input, counters, tools, reactions and saved state.
#include "scene/Object.h"

#include "engine/files/BufferBin.h"
#include "engine/files/SaveStream.h"
#include "engine/files/UserInfoBase.h"
#include "engine/files/Xml.h"
#include "scene/Executer.h"
#include "scene/GameSpace.h"
#include "scene/GameSpaceCommand.h"
#include "scene/GameSpaceRegistry.h"
#include "scene/ObjectListener.h"
#include "scene/Pocket.h"
#include "scene/Room.h"
#include "scene/SceneCoordinate.h"
#include "scene/TrajectoryEffector.h"
#include "scene/Tool.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The ghost kind's hints follow a profile switch of their own.
constexpr int kGhostKind = 22;

bool Contains(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A position or alpha in thousandths, rounded to the nearest, so that a
// value read back from a save is saved again unchanged (cut towards zero,
// 0.501 read back would be saved as 500); a value from a damaged save that
// no int can hold is written as the nearest end.
int32_t SavedThousandths(float value)
{
    // Widened to double before the multiplication, so that large values aren't rounded a second
    // time in float.
    const double scaled = std::round(static_cast<double>(value) * 1000.0);
    // Only NaN differs from itself. It is saved as 0, since the range tests below would both let
    // it through to the cast.
    if (scaled != scaled)
        return 0;
    // Both ends must be tested before the cast, because converting a double that doesn't fit into
    // an int is undefined.
    if (scaled >= 2147483647.0)
        return INT32_MAX;
    if (scaled <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

} // namespace

// The counter holds the index of the last used step, with -1 for none. With a maximum of 3 it goes
// -1, 0, 1, 2 and then the call returns false and changes nothing. The reaction lists are indexed
// with this value.
bool AdvanceClickCounter(int& counter, int maximum)
{
    if (counter >= maximum - 1)
        return false;
    ++counter;
    return true;
}

// ---- Mouse ---------------------------------------------------------------------

bool TObject::OnMouseDown(const TMouseRecord& mouse)
{
    mWrongTool = false;
    // Passing true makes a locked object, and the subtree below it, deaf to presses.
    const bool hit = HitTestTree(mouse.x, mouse.y, true);
    if (!hit)
        return false;
    // The executer can veto a press before any counter moves or anything is reported.
    if (mExecuter && !mExecuter->MayPress(this, mouse))
        return false;
    // Presses during the delay are treated as misses. Update counts the delay down.
    if (mClickDelayLeft > 0.0f)
        return false;
    if (mouse.tool) {
        if (HasTools() && AcceptsTool(mouse.tool)) {
            // An accepted but incomplete tool does nothing, yet it isn't marked as wrong either.
            if (mouse.tool->IsComplete()) {
                // Objects that open a pocket or minigame with a tool only report the press; no
                // click is used up and no tool reaction runs. The return keeps OnObjectPressed
                // from being sent a second time below.
                if (!mToolsToOpenPocket.empty() || !mToolsToOpenMinigame.empty()) {
                    if (mListener) {
                        mListener->OnObjectClicked(this);
                        mListener->OnObjectPressed(this, mouse);
                    }
                    return true;
                }
                if (AdvanceClickCounter(mToolClickCounter, mMaxToolClicks))
                    OnToolSuccess(mouse);
            }
        } else {
            // Stays set until the next press or until GetWrongToolReaction clears it.
            mWrongTool = true;
        }
    } else {
        // An object that wants tools takes a bare click only with mClickWithTool.
        // AdvanceClickCounter must stand last in the chain, because it changes the counter and may
        // run only when all the other conditions hold.
        if (mClickable && (mClickWithTool || mAcceptedTools.empty()) && AdvanceClickCounter(mClickCounter, mMaxClicks))
            OnClickSuccess(mouse);
        // With accepted tools, AllClicksUsed looks at the tool counter, so the sound stops once
        // every tool step is done.
        if (!mAcceptedTools.empty() && !AllClicksUsed() && !mNeedToolSound.empty()) {
            if (TGameSpace* top = TopSpace())
                top->PlaySound(mNeedToolSound);
        }
    }
    // Sent for each press that gets this far, whether it used a click, was refused by the counter
    // or came with a wrong tool.
    if (mListener)
        mListener->OnObjectPressed(this, mouse);
    return true;
}

// The caller shares one claimed flag between the objects of a single move. It should start as
// false and the objects should be asked from top to bottom, since the first one hit takes it. The
// result tells of the hit even when another object lies above.
bool TObject::OnMouseMove(const TMouseRecord& mouse, bool& claimed)
{
    const bool hit = HitTestTree(mouse.x, mouse.y, true);
    // The executer hears of moves over a covered object too; only the hover reports depend on
    // claimed.
    if (hit && mExecuter)
        mExecuter->OnMouseMove(this, mouse);
    // Only the top-most object under the pointer counts as entered: an object
    // below it is left (when it was entered) and entered again only when it
    // comes out from under it, so each entry reports and sounds once.
    const bool top = hit && !claimed;
    if (top && !mHovered) {
        if (mListener)
            mListener->OnObjectHoverEnter(this, mouse);
        OnHoverEnter(mouse.x, mouse.y);
    } else if (!top && mHovered) {
        if (mListener)
            mListener->OnObjectHoverLeave(this, mouse);
        OnHoverLeave(mouse.x, mouse.y);
    }
    // Set after the callbacks, so during enter and leave mHovered still holds the old state.
    mHovered = top;
    if (top) {
        if (mListener)
            mListener->OnObjectHover(this, mouse);
        claimed = true;
    }
    return hit;
}

bool TObject::OnMouseUp(const TMouseRecord& mouse)
{
    const bool hit = HitTestTree(mouse.x, mouse.y, true);
    // A release counts only over the object. When the pointer was dragged off before, neither the
    // executer nor the listener is told here.
    if (hit) {
        if (mExecuter)
            mExecuter->OnMouseUp(this, mouse);
        if (mListener)
            mListener->OnObjectReleased(this, mouse);
    }
    return hit;
}

// Runs one click step after OnMouseDown has advanced the counter. The counter is settled first,
// because the reactions, flags and states all read their step from it.
void TObject::OnClickSuccess(const TMouseRecord& mouse)
{
    // Holds the counter at the freeze step so that it repeats: with mClickFreeze = 2 and a maximum
    // of 5, the third click moves the counter to 2, it is pulled back to 1, and step 1 runs again
    // each time.
    if (mClickCounter > mClickFreeze - 1)
        mClickCounter = mClickFreeze - 1;
    // This call counts steps from one, while the reaction lists are indexed from zero.
    OnClickStep(mClickCounter + 1, mouse.x, mouse.y);
    ReportClickReactions(mouse.x, mouse.y);
    if (mExecuter)
        mExecuter->OnClick(this, mouse);
    if (mListener)
        mListener->OnObjectClicked(this);
    // Comes after the reports, so the listener and the executer still find the object visible
    // unless they hid it themselves.
    if (mHideOnClick)
        SetVisible(false);
    if (!mClickSound.empty()) {
        if (TGameSpace* top = TopSpace())
            top->PlaySound(mClickSound);
    }
    // A freeze value of 0 leaves the counter at -1, which stands for no step at all.
    if (mClickCounter >= 0) {
        ApplyFlags(mClickCounter, mClickFlags);
        ApplyStates(mClickCounter, mClickStates);
    }
}

// Tool counterpart of OnClickSuccess. mToolClickCounter has already been advanced by OnMouseDown
// and is the zero-based step used throughout.
void TObject::OnToolSuccess(const TMouseRecord& mouse)
{
    if (mouse.tool) {
        // A negative mToolPower means that the tool's power isn't started from here.
        if (mToolPower >= 0.0f)
            mouse.tool->StartPower(mToolPower);
        mouse.tool->OnApply(mouse.x, mouse.y, mToolClickCounter);
    }
    // Goes straight to the sound manager, so it plays without an owning space, unlike the click
    // sound.
    if (!mToolSound.empty())
        TSoundManager::Instance()->PlaySound(mToolSound);
    mToolApplied = true;
    // Applying a tool also activates the object and plays its start sounds. The step is passed
    // counted from one.
    Start(mToolClickCounter + 1, mouse.x, mouse.y);
    ReportToolReactions(mouse.x, mouse.y);
    if (mExecuter)
        mExecuter->OnTool(this, mouse);
    if (mListener)
        mListener->OnObjectToolApplied(this, mouse.tool, true);
    if (mToolClickCounter >= 0) {
        ApplyFlags(mToolClickCounter, mToolFlags);
        ApplyStates(mToolClickCounter, mToolStates);
    }
}

void TObject::OnHoverEnter(int px, int py)
{
    (void)px;
    (void)py;
    if (!mHoverSound.empty()) {
        // An object without an owning space stays silent here.
        if (TGameSpace* top = TopSpace())
            top->PlaySound(mHoverSound);
    }
}

void TObject::OnHoverLeave(int px, int py)
{
    (void)px;
    (void)py;
    if (!mLeaveSound.empty()) {
        if (TGameSpace* top = TopSpace())
            top->PlaySound(mLeaveSound);
    }
}

// ---- Start, stop, lock ---------------------------------------------------------

void TObject::Start(int step, int px, int py)
{
    (void)step;
    (void)px;
    (void)py;
    // The arguments aren't used at this level. Nothing checks whether the object is active
    // already, so a repeated call plays the start sounds again.
    mActive = true;
    if (TGameSpace* top = TopSpace()) {
        for (const std::string& id : mStartSounds)
            top->PlaySound(id);
    }
}

void TObject::Stop(int step, int px, int py)
{
    (void)step;
    (void)px;
    (void)py;
    mActive = false;
    if (!mStartSounds.empty()) {
        // Stops the sounds by name through the manager, so it works even when the object no longer
        // has an owning space.
        for (const std::string& id : mStartSounds)
            TSoundManager::Instance()->StopSound(id);
    }
}

void TObject::Activate()
{
    Start(0, 0, 0);
}

void TObject::Deactivate()
{
    Stop(0, 0, 0);
}

void TObject::Lock()
{
    // Update makes no new hint for a locked object, but one already running would go on, so it is
    // dropped here. Children aren't marked as locked themselves.
    mHintEffect.reset();
    mLocked = true;
}

void TObject::ResetFound()
{
    SetVisible(true);
    // -1 means that no step is used, so the next successful click gets index 0 and the reactions
    // begin anew.
    mClickCounter = -1;
    mToolClickCounter = -1;
}

// Accepted tools decide which counter matters: with them only tool steps count, without them only
// clicks. With a maximum of 1 the object is done as soon as the counter is 0.
bool TObject::AllClicksUsed() const
{
    if (!mAcceptedTools.empty())
        return mToolClickCounter >= mMaxToolClicks - 1;
    return mClickCounter >= mMaxClicks - 1;
}

// Sets the counter to the maximum itself, one past the last step that clicking can reach.
// EncodeCounter recognises this value on unlimited objects.
void TObject::MarkAllClicksUsed()
{
    if (!mAcceptedTools.empty())
        mToolClickCounter = mMaxToolClicks;
    else
        mClickCounter = mMaxClicks;
}

// ---- Reactions -----------------------------------------------------------------

namespace {

// Gives the entry for one step, or null when the index is negative or past the end, so lists may
// be shorter than the number of steps. The pointer is valid only while the list isn't changed.
template <class T> const std::vector<T>* StepAt(const TStepList<T>& list, int index)
{
    if (index < 0 || index >= static_cast<int>(list.size()))
        return nullptr;
    return &list[static_cast<size_t>(index)];
}

// The same range test as StepAt, but with only a yes or no as its answer; the callers then pass
// the whole list on.
bool NamesAt(const TNameList& list, int index)
{
    return !list.empty() && index >= 0 && index <= static_cast<int>(list.size()) - 1;
}

} // namespace

void TObject::ReportToolReactions(int px, int py)
{
    (void)px;
    (void)py;
    // The step is read once, so a callback that changes the counter can't mix the entries of two
    // steps.
    const int i = mToolClickCounter;
    if (!mListener || i < 0)
        return;
    TObjectListener& l = *mListener;
    // The order matters when an object stands in two lists of one step: unlock is reported after
    // lock, hide after show and deactivate after activate, so the later report has the last word.
    if (auto* s = StepAt(mLockAfterTool, i)) l.LockObjects(*s);
    if (auto* s = StepAt(mUnlockAfterTool, i)) l.UnlockObjects(*s);
    if (auto* s = StepAt(mVisibleAfterTool, i)) l.ShowObjects(*s);
    if (auto* s = StepAt(mHideAfterTool, i)) l.HideObjects(*s);
    if (auto* s = StepAt(mVisibleAfterToolCf, i)) l.ShowObjects(*s);
    if (auto* s = StepAt(mHideAfterToolCf, i)) l.HideObjects(*s);
    if (auto* s = StepAt(mActivateAfterTool, i)) l.ActivateObjects(*s);
    if (auto* s = StepAt(mDeactivateAfterTool, i)) l.DeactivateObjects(*s);
    if (auto* s = StepAt(mToolTasks, i)) l.AddTasks(*s, this);
    if (auto* s = StepAt(mToolTasksRemove, i)) l.RemoveTasks(*s, this);
    if (auto* s = StepAt(mEffsAfterTool, i)) l.ApplyEffsList(*s, this);
    if (auto* s = StepAt(mEffAfterTool, i)) l.ApplyEffList(*s, this);
    if (NamesAt(mRemoveObjAfterTool, i)) l.RemoveObjects(mRemoveObjAfterTool, false);
    if (NamesAt(mChangeObjAfterTool, i)) l.ChangeObjects(mChangeObjAfterTool, false);
    if (NamesAt(mAddObjAfterTool, i)) l.AddObjects(mAddObjAfterTool, false);
}

void TObject::ReportClickReactions(int px, int py)
{
    (void)px;
    (void)py;
    // Works like ReportToolReactions with the click lists and the click counter. A counter of -1
    // reports nothing.
    const int i = mClickCounter;
    if (!mListener || i < 0)
        return;
    TObjectListener& l = *mListener;
    if (auto* s = StepAt(mLockAfterClick, i)) l.LockObjects(*s);
    if (auto* s = StepAt(mUnlockAfterClick, i)) l.UnlockObjects(*s);
    if (auto* s = StepAt(mVisibleAfterClick, i)) l.ShowObjects(*s);
    if (auto* s = StepAt(mHideAfterClick, i)) l.HideObjects(*s);
    if (auto* s = StepAt(mVisibleAfterClickCf, i)) l.ShowObjects(*s);
    if (auto* s = StepAt(mHideAfterClickCf, i)) l.HideObjects(*s);
    if (auto* s = StepAt(mActivateAfterClick, i)) l.ActivateObjects(*s);
    if (auto* s = StepAt(mDeactivateAfterClick, i)) l.DeactivateObjects(*s);
    if (auto* s = StepAt(mTasks, i)) l.AddTasks(*s, this);
    if (auto* s = StepAt(mTasksRemove, i)) l.RemoveTasks(*s, this);
    if (auto* s = StepAt(mEffsAfterClick, i)) l.ApplyEffsList(*s, this);
    if (auto* s = StepAt(mEffAfterClick, i)) l.ApplyEffList(*s, this);
    if (NamesAt(mRemoveObjAfterClick, i)) l.RemoveObjects(mRemoveObjAfterClick, false);
    if (NamesAt(mChangeObjAfterClick, i)) l.ChangeObjects(mChangeObjAfterClick, false);
    if (NamesAt(mAddObjAfterClick, i)) l.AddObjects(mAddObjAfterClick, false);
}

// The step comes from the caller and not from a counter; StepAt and NamesAt turn away a negative
// one. Flags and states are applied here as well, which for clicks and tools is left to
// OnClickSuccess and OnToolSuccess.
void TObject::ReportEventReactions(int step)
{
    const int i = step;
    // Without a listener the whole step is skipped, the profile states at the end included.
    if (!mListener)
        return;
    TObjectListener& l = *mListener;
    if (auto* s = StepAt(mActivateAfterEvent, i)) l.ActivateObjects(*s);
    if (auto* s = StepAt(mDeactivateAfterEvent, i)) l.DeactivateObjects(*s);
    if (auto* s = StepAt(mLockAfterEvent, i)) l.LockObjects(*s);
    if (auto* s = StepAt(mUnlockAfterEvent, i)) l.UnlockObjects(*s);
    if (auto* s = StepAt(mVisibleAfterEvent, i)) l.ShowObjects(*s);
    if (auto* s = StepAt(mHideAfterEvent, i)) l.HideObjects(*s);
    if (auto* s = StepAt(mEffAfterEvent, i)) l.ApplyEffList(*s, this);
    if (auto* s = StepAt(mEffsAfterEvent, i)) l.ApplyEffsList(*s, this);
    if (auto* s = StepAt(mEventTasks, i)) l.AddTasks(*s, this);
    if (auto* s = StepAt(mEventTasksRemove, i)) l.RemoveTasks(*s, this);
    if (NamesAt(mRemoveObjAfterEvent, i)) l.RemoveObjects(mRemoveObjAfterEvent, false);
    if (NamesAt(mChangeObjAfterEvent, i)) l.ChangeObjects(mChangeObjAfterEvent, false);
    if (NamesAt(mAddObjAfterEvent, i)) l.AddObjects(mAddObjAfterEvent, false);
    ApplyFlags(step, mEventFlags);
    ApplyStates(step, mEventStates);
}

void TObject::ApplyFlags(int step, const TFlagList& lists)
{
    const std::vector<TFlagEntry>* entries = StepAt(lists, step);
    if (!entries || !mListener)
        return;
    bool any = false;
    for (const TFlagEntry& entry : *entries) {
        // Blocked command names are passed over one by one; the rest of the step still goes
        // through.
        if (IsBlockedCommandName(entry.name))
            continue;
        mListener->OnFlag(entry, this);
        any = true;
    }
    // Sent once after the whole batch, so the listener reacts to the final set of flags, and not
    // at all if every entry was blocked.
    if (any)
        mListener->OnFlagsChanged();
}

void TObject::ApplyStates(int step, const TStateList& lists)
{
    const std::vector<TStateEntry>* entries = StepAt(lists, step);
    THopaBaseUserInfo* profile = CurrentHopaUserInfo();
    // States go to the current profile and need no listener, but without a profile they are
    // dropped.
    if (!entries || !profile)
        return;
    for (const TStateEntry& entry : *entries)
        profile->StoreValue(entry.key, entry.value);
}

// ---- Tools -----------------------------------------------------------------------

bool TObject::HasTools() const
{
    return !mAcceptedTools.empty() || !mToolsToOpenPocket.empty() || !mToolsToOpenMinigame.empty();
}

bool TObject::AcceptsTool(TTool* tool)
{
    if (!tool)
        return false;
    // The executer can only refuse. Its consent isn't enough, as the name must still be in one of
    // the three lists.
    if (mExecuter && !mExecuter->AcceptsTool(this, tool->GetName()))
        return false;
    if (Contains(mAcceptedTools, tool->GetName()))
        return true;
    return AcceptsToolToOpenPocket(tool) || AcceptsToolToOpenMinigame(tool);
}

bool TObject::AcceptsToolToOpenPocket(TTool* tool)
{
    return tool && Contains(mToolsToOpenPocket, tool->GetName());
}

bool TObject::AcceptsToolToOpenMinigame(TTool* tool)
{
    return tool && Contains(mToolsToOpenMinigame, tool->GetName());
}

TObject* TObject::FindChildForTool(TTool* tool)
{
    // A child is asked before its own children, so the outermost match on a branch wins. This
    // object itself isn't tested.
    for (const auto& child : mChildren) {
        if (child->AcceptsTool(tool))
            return child.get();
        if (TObject* found = child->FindChildForTool(tool))
            return found;
    }
    return nullptr;
}

TObject* TObject::FindObjectForToolName(const std::string& toolName)
{
    if (Contains(mAcceptedTools, toolName))
        return this;
    // For a match further down, the result is the direct child whose branch holds it, not the
    // deeper object.
    for (const auto& child : mChildren) {
        if (child->FindObjectForToolName(toolName))
            return child.get();
    }
    return nullptr;
}

// One finished use anywhere in the subtree is enough, whether it stands in the normal list or in
// the after-event list.
bool TObject::IsToolUseDone(const std::string& toolName) const
{
    for (const TToolUse& use : mToolUses)
        if (use.tool == toolName && use.done)
            return true;
    for (const TToolUse& use : mToolUsesAfterEvent)
        if (use.tool == toolName && use.done)
            return true;
    for (const auto& child : mChildren)
        if (child->IsToolUseDone(toolName))
            return true;
    return false;
}

// One unfinished use anywhere in the subtree makes it false. An object without tool uses counts as
// done.
bool TObject::AllToolUsesDone() const
{
    for (const TToolUse& use : mToolUses)
        if (!use.done)
            return false;
    for (const TToolUse& use : mToolUsesAfterEvent)
        if (!use.done)
            return false;
    for (const auto& child : mChildren)
        if (!child->AllToolUsesDone())
            return false;
    return true;
}

// Marks one entry and spreads the news. An index outside the list changes nothing and returns
// false; marking the same entry twice reports it twice.
bool TObject::MarkToolUseDone(int index, std::vector<TToolUse>& list)
{
    if (list.empty() || index < 0 || index >= static_cast<int>(list.size()))
        return false;
    TToolUse& use = list[static_cast<size_t>(index)];
    use.done = true;
    std::vector<TToolUse> reported;
    // Only uses of mode 0 are handed to the listener as done. The copy is taken after done is set,
    // so it carries the new state.
    if (use.mode == 0)
        reported.push_back(use);
    // The program-wide list outlives objects: its copies name no owner.
    TToolUse kept = use;
    kept.owner = nullptr;
    // Recorded before the listener is called, so the listener already finds this use in the
    // program-wide list.
    UsedToolList().push_back(kept);
    if (mListener) {
        if (!reported.empty())
            mListener->OnToolUseDone(reported, this, 0.1f);
        mListener->OnObjectClicked(this);
    }
    return true;
}

std::string TObject::GetWrongToolReaction(TTool* tool)
{
    // Kind 3 gets an empty answer and leaves mWrongTool as it was. For any other tool, and for
    // none, the flag is cleared because the reaction is now being given.
    if (tool && tool->GetKind() == 3)
        return std::string();
    mWrongTool = false;
    return "WrongTool1";
}

// ---- Hints -----------------------------------------------------------------------

bool TObject::CanShowHint() const
{
    // These two tests stand above all modes: even an object set to show hints always stays out
    // while hidden or locked.
    if (!IsVisible() || mLocked)
        return false;
    if (GetKind() == kGhostKind) {
        const THopaBaseUserInfo* profile = CurrentHopaUserInfo();
        return profile && profile->TestValue("ShowGhostsHint", "true");
    }
    // Mode 1 never hints and mode 2 always does; any other value falls through to the tests of the
    // content below.
    if (mHintMode == 1)
        return false;
    if (mHintMode == 2)
        return true;
    // Accepted tools settle the answer alone. The object hints once at least one of its tools can
    // be found and is complete; otherwise the result is false, even if it also leads to a dialog
    // or a room.
    if (!mAcceptedTools.empty()) {
        for (const std::string& name : mAcceptedTools) {
            const TTool* tool = FindToolByName(name);
            if (tool && tool->IsComplete())
                return true;
        }
        return false;
    }
    if (!mToolUses.empty() || !mRoomXo.empty() || !mDialog.empty() || !mDialog2.empty())
        return true;
    TGameSpace* top = TopSpace();
    if (!mPocket.empty()) {
        // Pockets are looked up through a room, so the cast gives null and the pocket is passed
        // over when the top space is of another type.
        TRoom* room = dynamic_cast<TRoom*>(top);
        TPocket* pocket = room ? room->FindPocket(mPocket) : nullptr;
        if (pocket && pocket->HasHintTargets())
            return true;
    }
    if (!mMinigame.empty()) {
        // Only rooms answer here: minigame spaces are not part of this program.
        TRoom* room = dynamic_cast<TRoom*>(FindGameSpace(mMinigame));
        if (room && room->HasHintTargets())
            return true;
    }
    if (!mRoom.empty()) {
        TRoom* room = dynamic_cast<TRoom*>(FindGameSpace(mRoom));
        if (room && room != FindGameSpace(std::string()) && room->HasHintTargets())
            return true;
    }
    return false;
}

void TObject::CollectHintTargets(std::vector<TObject*>& list)
{
    // The children are visited even when this object can't hint. Entries are appended parent
    // first, and the pointers don't own the objects.
    if (CanShowHint())
        list.push_back(this);
    for (const auto& child : mChildren)
        child->CollectHintTargets(list);
}

bool TObject::HasNoBehaviour() const
{
    // The accepted tools and mRoom aren't part of this test.
    return GetKind() == 0 && !mDummy && mMinigame.empty() && mPocket.empty() && mDialog.empty() &&
           mDialog2.empty() && mRoomXo.empty() && mToolUses.empty();
}

void TObject::GetText(std::string& out, const TMouseRecord& mouse)
{
    // Cleared first, so the caller gets an empty text and not an old one when there is no hint
    // executer of the right type.
    out.clear();
    if (auto* hints = dynamic_cast<THintExecuter*>(mHintExecuter))
        hints->GetText(out, this, mouse);
}

// ---- Saved state -------------------------------------------------------------------

namespace {

// Counters are stored in 16 bits, with 9999 standing for "every click used"
// on an unlimited object. A count that doesn't fit is held at the nearest
// value that does, and a real count of 9999 is stored one lower so that it
// never comes back as "every click used".
constexpr int kAllUsedMark = 9999;

// The order of tests matters: the mark is chosen first, then the range is held. 40000 becomes
// 32767, a plain 9999 becomes 9998, and a limited object with 5 of 5 is stored simply as 5.
int EncodeCounter(int counter, int maximum)
{
    if (counter == maximum && maximum == kUnlimitedClicks)
        return kAllUsedMark;
    if (counter > INT16_MAX)
        return INT16_MAX;
    if (counter < INT16_MIN)
        return INT16_MIN;
    return counter == kAllUsedMark ? kAllUsedMark - 1 : counter;
}

// Turns the mark back into the unlimited maximum, so that AllClicksUsed is true again after
// loading.
int DecodeCounter(int value)
{
    return value == kAllUsedMark ? kUnlimitedClicks : value;
}

} // namespace

void TObject::SaveState(TBaseBuffer& buffer)
{
    // The name is built once and kept, so a later change of the object's or a space's name doesn't
    // alter the section it is saved under.
    if (mQualifiedName.empty())
        mQualifiedName = FullName();
    buffer.BeginSection(mQualifiedName);
    // Nothing in the data says whether a position follows. LoadState asks IsMovable again, so the
    // answer must be the same at both times.
    if (IsMovable()) {
        buffer.WriteInt(SavedThousandths(x));
        buffer.WriteInt(SavedThousandths(y));
    }
    // An object a trajectory effector shows only while it flies is saved
    // hidden.
    const auto* flight = dynamic_cast<const TTrajectoryEffector*>(mEffector);
    // The fields from here on carry no labels; LoadState reads them by order and width alone. A
    // field added or moved in one method must be changed in the other in the same way.
    buffer.WriteByte(visible && !(flight && flight->HidesTarget()) ? 1 : 0);
    buffer.WriteInt(SavedThousandths(alpha));
    buffer.WriteByte(mLocked ? 1 : 0);
    buffer.WriteByte(mTargetReached ? 1 : 0);
    buffer.WriteByte(mToolApplied ? 1 : 0);
    buffer.WriteInt(mDrawType);
    // The maximum goes in as well, because only with it can a used-up unlimited object be told
    // from a plain count.
    SaveInt16(buffer, EncodeCounter(mClickCounter, mMaxClicks));
    SaveInt16(buffer, EncodeCounter(mToolClickCounter, mMaxToolClicks));
    buffer.WriteByte(mActive ? 1 : 0);
    SaveInt16(buffer, mHintStep);
    SaveInt16(buffer, mReservedHintCounter);
    // The number of uses isn't written. Both lists must have the same length and order at loading,
    // or the bytes would go to the wrong entries.
    for (const TToolUse& use : mToolUses)
        buffer.WriteByte(use.done ? 1 : 0);
    for (const TToolUse& use : mToolUsesAfterEvent)
        buffer.WriteByte(use.done ? 1 : 0);
    for (const auto& child : mChildren)
        child->SaveState(buffer);
}

// Reads back exactly what SaveState wrote, in the same order. The fields are set directly, without
// SetPosition or SetVisible, so the image follows only at the next SyncImage and no children are
// moved along.
void TObject::LoadState(TBaseBuffer& buffer)
{
    if (mQualifiedName.empty())
        mQualifiedName = FullName();
    buffer.OpenSection(mQualifiedName);
    if (IsMovable()) {
        // Thousandths turn back into units, so 12345 is 12.345 before SceneCoordinate. The base
        // position is set to the same value.
        x = baseX = SceneCoordinate(static_cast<float>(buffer.ReadInt()) / 1000.0f);
        y = baseY = SceneCoordinate(static_cast<float>(buffer.ReadInt()) / 1000.0f);
    }
    visible = buffer.ReadByte() != 0;
    alpha = static_cast<float>(buffer.ReadInt()) / 1000.0f;
    mLocked = buffer.ReadByte() != 0;
    mTargetReached = buffer.ReadByte() != 0;
    mToolApplied = buffer.ReadByte() != 0;
    mDrawType = buffer.ReadInt();
    // Decoding comes after the 16-bit read: a stored 9999 becomes kUnlimitedClicks, and other
    // values are taken as they are.
    mClickCounter = DecodeCounter(LoadInt16(buffer));
    mToolClickCounter = DecodeCounter(LoadInt16(buffer));
    mActive = buffer.ReadByte() != 0;
    mHintStep = LoadInt16(buffer);
    mReservedHintCounter = LoadInt16(buffer);
    for (TToolUse& use : mToolUses)
        use.done = buffer.ReadByte() != 0;
    for (TToolUse& use : mToolUsesAfterEvent)
        use.done = buffer.ReadByte() != 0;
    // Each child opens its own section under its own qualified name before it reads.
    for (const auto& child : mChildren)
        child->LoadState(buffer);
}

void TObject::LoadKeyState(const TiXmlElement* element)
{
    // The current value is passed as the fallback for each attribute. The counters are taken as
    // written, without the decoding that LoadState applies.
    visible = XmlGetBool(element, "v", visible);
    mLocked = XmlGetBool(element, "l", mLocked);
    mClickCounter = XmlGetInt(element, "f", mClickCounter);
    mToolClickCounter = XmlGetInt(element, "fwt", mToolClickCounter);
    // The children are given this same element and not one of their own.
    for (const auto& child : mChildren)
        child->LoadKeyState(element);
}
