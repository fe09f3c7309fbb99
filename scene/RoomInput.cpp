// TRoom: mouse input, the links objects lead to, the reports of its objects,
// completion and the done checks.
#include "scene/Room.h"

#include "engine/files/UserInfoBase.h"
#include "scene/Effector.h"
#include "scene/GameSpaceCommand.h"
#include "scene/ItemsList.h"
#include "scene/Object.h"
#include "scene/Pocket.h"
#include "scene/Tool.h"

namespace {

void Post(const std::string& name, int delay, const std::string& text = std::string())
{
    PostGameSpaceCommand(GameSpaceCommand(name, delay, text));
}

// The clip is x, y, width, height, and a width of zero or less switches it off. The right and
// bottom edges lie outside: with {100, 50, 200, 80} an x of 299 is inside and 300 is outside.
bool OutsideClip(const int clip[4], int px, int py)
{
    return clip[2] > 0 && (px < clip[0] || px >= clip[0] + clip[2] || py < clip[1] || py >= clip[1] + clip[3]);
}

} // namespace

// ---- Mouse ---------------------------------------------------------------------

bool TRoom::OnMouseDown(const TMouseRecord& mouse)
{
    // A press turned away here leaves mResultText and mTextObject as the previous press left them,
    // because both are set further down.
    if (mInputLocked || OutsideClip(mClipRect, mouse.x, mouse.y))
        return false;
    mResultText.clear();
    if (TPocket* pocket = InputPocket()) {
        const bool taken = pocket->OnMouseDown(mouse);
        mResultText = pocket->GetResultText();
        // OnMouseUp compares the released object with this room's own field, so the pocket's
        // object has to be copied here.
        mTextObject = pocket->mTextObject;
        if (taken)
            return true;
        // A press the shown pocket doesn't take asks for the pocket to be closed and stops here,
        // so the room's objects behind it don't react to it.
        Post("undoneclosepocket", 100);
        return false;
    }
    // Looked up before the press is handled, so the text comes from the object under the mouse at
    // that moment, whatever the handling changes.
    TObject* object = ObjectAt2(mouse.x, mouse.y);
    const bool taken = TGameSpace::OnMouseDown(mouse);
    mTextObject = object;
    if (object)
        object->GetText(mResultText, mouse);
    return taken;
}

bool TRoom::OnMouseMove(const TMouseRecord& mouse)
{
    if (mInputLocked)
        return false;
    if (TPocket* pocket = InputPocket())
        return pocket->OnMouseMove(mouse);
    return TGameSpace::OnMouseMove(mouse);
}

bool TRoom::OnMouseUp(const TMouseRecord& mouse)
{
    if (mInputLocked)
        return false;
    TPocket* pocket = InputPocket();
    bool taken = pocket && pocket->OnMouseUp(mouse);
    // Unlike a press or a move, a release the pocket refuses goes on to the room, which matters
    // when the pocket opened between press and release.
    if (!taken)
        taken = TGameSpace::OnMouseUp(mouse);
    // The press already asked the object it reached for its text; asking it
    // again would move its hint rotation on twice per click.
    TObject* object = ObjectAt(mouse.x, mouse.y);
    if (object && object != mTextObject)
        object->GetText(mResultText, mouse);
    // Forgotten after each handled release, so a later release without a press of its own asks its
    // object for text again.
    mTextObject = nullptr;
    return taken;
}

// While a pocket takes input its answer is final: null from the pocket means null here, even with
// a room object at that point.
TObject* TRoom::ObjectAt(int px, int py)
{
    TPocket* pocket = InputPocket();
    return pocket ? pocket->ObjectAt(px, py) : TGameSpace::ObjectAt(px, py);
}

TObject* TRoom::ObjectAt2(int px, int py)
{
    TPocket* pocket = InputPocket();
    return pocket ? pocket->ObjectAt2(px, py) : TGameSpace::ObjectAt2(px, py);
}

TObject* TRoom::GetHoveredObject()
{
    TPocket* pocket = InputPocket();
    return pocket ? pocket->GetHoveredObject() : TGameSpace::GetHoveredObject();
}

bool TRoom::GetCursorName(int px, int py, std::string& out)
{
    TPocket* pocket = InputPocket();
    // The object lookups stop at the pocket, but a pocket without a cursor name falls back to the
    // room's.
    if (pocket && pocket->GetCursorName(px, py, out))
        return true;
    return TGameSpace::GetCursorName(px, py, out);
}

// ---- Links -----------------------------------------------------------------------

TPocket* TRoom::InputPocket() const
{
    // mOpenPocket stays set while a closed pocket zooms out, with mShown already false. Input goes
    // back to the room during that time.
    return mOpenPocket && mOpenPocket->mShown ? mOpenPocket : nullptr;
}

// Follows at most one link, the first that isn't empty in the order pocket, room, roomXo,
// minigame, dialog, dialog2. A pocket name ends the search even when that pocket is not found or
// can't be opened, so a room link beside it is not tried.
void TRoom::FollowLink(TObject* object, const TObjectLinks& links, bool atObject)
{
    if (!links.pocket.empty()) {
        TPocket* pocket = FindPocket(links.pocket);
        // A pocket already shown is left alone, so a second click on its object doesn't start its
        // opening again.
        if (pocket && !pocket->mShown && pocket->CanBeOpened()) {
            if (atObject)
                ShowPocket(pocket, object->GetCenterX(), object->GetCenterY());
            else
                ShowPocket(pocket, 0, 0);
        }
    } else if (!links.room.empty()) {
        // The pair is recorded before the listener is told, and also when there is no listener to
        // enter the room.
        AddCurrentUserPair("IHelpShown", "WAS_ENTER_ROOM");
        if (mSceneListener)
            mSceneListener->OnEnterRoom(links.room, this, true);
    } else if (!links.roomXo.empty()) {
        AddCurrentUserPair("IHelpShown", "WAS_ENTER_ROOM");
        if (mSceneListener)
            mSceneListener->OnEnterRoomXo(links.roomXo, this);
    } else if (!links.minigame.empty()) {
        Post("runminigame", 0, links.minigame);
    } else if (!links.dialog.empty()) {
        Post("dialog", 300, links.dialog);
    } else if (!links.dialog2.empty()) {
        Post("dialog2", 300, "personages/" + links.dialog2);
    }
}

bool TRoom::OnObjectClicked(TObject* object)
{
    if (!object)
        return false;
    // A click follows links only in the empty or "simple" mode. Other modes answer false and leave
    // the links untouched.
    if (!object->mLinkMode.empty() && object->mLinkMode != "simple")
        return false;
    FollowLink(object,
               {object->mPocket, object->mRoom, object->mRoomXo, object->mMinigame, object->mDialog,
                object->mDialog2},
               true);
    // True means the object's mode allows links, not that something opened: an object with six
    // empty links gets the same answer.
    return true;
}

// The listener hears of the tool before the link is followed, so it is told while this room is
// still as the tool left it. The result is false in all cases and says nothing about success.
bool TRoom::OnObjectToolApplied(TObject* object, TTool* tool, bool flag)
{
    if (!object)
        return false;
    if (mSceneListener) {
        mSceneListener->OnToolApplied(this, object, tool);
        // The listener sets counted through the reference. The count report goes out only when it
        // does, and a null tool is named by an empty string.
        bool counted = false;
        mSceneListener->OnToolUsed(tool ? tool->GetName() : std::string(), object->mHoldToolAfterUse, counted);
        if (counted)
            mSceneListener->OnToolCountReport(flag ? 1 : 0);
    }
    FollowLink(object,
               {object->mPocketAfterTool, object->mRoomAfterTool, object->mRoomXoAfterTool,
                object->mMinigameAfterTool, object->mDialogAfterTool, object->mDialog2AfterTool},
               false);
    return false;
}

bool TRoom::OnToolUseDone(const std::vector<TToolUse>& result, TObject* object, float delay)
{
    for (const TToolUse& use : result) {
        const TTool* tool = FindToolByName(use.tool);
        if (tool && tool->IsCompleteAfterOne())
            AddCurrentUserPair("T", use.tool);
    }
    bool done = false;
    // The flag takes precedence: with it set, mToolsToClosePocket is not looked at. With neither
    // set, done stays false and no closing command is posted.
    if (mCloseAfterAllToolsTaken) {
        done = IsRoomDone();
    } else if (!mToolsToClosePocket.empty()) {
        done = true;
        for (const std::string& name : mToolsToClosePocket) {
            bool used = false;
            // One object that reports the tool as used is enough for a name, but each name needs
            // one. With two names, the first used on some object and the second on none, done ends
            // up false.
            for (auto it = mObjects.rbegin(); it != mObjects.rend() && !used; ++it)
                used = (*it)->IsToolUseDone(name);
            done = done && used;
        }
    }
    if (done) {
        if (GetKindMask() == 8)
            Post("closepocket", mOpenPocket && mOpenPocket->mAttachedEffector ? 350 : 150);
        else
            Post("goback", 800);
    }
    if (mSceneListener)
        mSceneListener->OnToolUseDone(result, object, delay);
    return false;
}

// Asks the objects, then the listed lockables, then the pockets, and stops at the first no. A
// listed object that is unlocked makes the answer no, and null entries are skipped. With no
// objects, list entries or pockets the room counts as done.
bool TRoom::IsRoomDone()
{
    for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it) {
        if (!(*it)->AllToolUsesDone())
            return false;
    }
    for (const TObject* object : mObjectsNeedLockedFound) {
        if (object && !object->IsLocked())
            return false;
    }
    for (const std::unique_ptr<TPocket>& pocket : mPockets) {
        if (!pocket->IsRoomDone())
            return false;
    }
    return true;
}

void TRoom::CheckDoneInUpdate()
{
    if (!mCloseAfterAllToolsTakenUpdate || !IsRoomDone())
        return;
    // Cleared before posting, so the command goes out once; left set, each later call on a done
    // room would post it again.
    mCloseAfterAllToolsTakenUpdate = false;
    if (GetKindMask() == 8)
        Post("closepocket", 500);
    else
        Post("goback", 100);
}

// ---- Completion ------------------------------------------------------------------

void TRoom::OnCompleted()
{
    // Kind 4 counts only when mClosed is set, while kinds 1, 8 and 16 need no further condition.
    // Without a listener nothing below runs, the reactions included.
    const bool applies = mSceneListener && ((GetKindMask() == 4 && mClosed) || IsKind(1 | 8 | 16));
    if (!applies)
        return;
    ItemsList* list = GetCurrentList();
    const bool listComplete = list && list->IsComplete();
    // Kind 16 has to have its list complete before the first reactions apply; the other kinds
    // apply them at once. The listener is told of the completion either way.
    if (GetKindMask() != 16 || listComplete)
        ApplyFirstReactions(*this);
    if (listComplete)
        AddCurrentUserPair("HO", mName);
    mSceneListener->OnSpaceCompleted(this);
}

bool TRoom::CompleteOpenPocket(bool flag)
{
    if (!mOpenPocket || mOpenPocket->CompleteOpenPocket(flag))
        return flag;
    mOpenPocket->OnCompleted();
    return true;
}

// ---- What the room's objects report ------------------------------------------

bool TBaseRoom::OnFlag(const TFlagEntry& entry, TObject* object)
{
    GameSpaceCommand command(entry);
    // The reporting object travels with the command, so whoever runs it can tell which object
    // raised the flag.
    command.extra = object;
    PostGameSpaceCommand(command);
    return false;
}

bool TBaseRoom::RequestCommand(const std::string& name, int delay, void* extra)
{
    GameSpaceCommand command(name, delay, std::string());
    command.extra = extra;
    PostGameSpaceCommand(command);
    return false;
}

void TBaseRoom::ForwardEvent()
{
    if (mSceneListener)
        mSceneListener->OnForwardedEvent();
}

void TBaseRoom::OnObjectHoverEnter(TObject* object, const TMouseRecord& mouse)
{
    if (mSceneListener)
        mSceneListener->OnObjectHoverEnter(object, mouse);
}

void TBaseRoom::OnObjectHoverLeave(TObject* object, const TMouseRecord& mouse)
{
    if (mSceneListener)
        mSceneListener->OnObjectHoverLeave(object, mouse);
}

void TBaseRoom::OnObjectHover(TObject* object, const TMouseRecord& mouse)
{
    if (mSceneListener)
        mSceneListener->OnObjectHover(object, mouse);
}

void TBaseRoom::OnObjectPressed(TObject* object, const TMouseRecord& mouse)
{
    if (mSceneListener)
        mSceneListener->OnObjectPressed(object, mouse);
}
