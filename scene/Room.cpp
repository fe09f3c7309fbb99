/*
 * Runs a room from its XML file to the screen. LoadFile builds objects, pockets, lists, tools and
 * effectors in an order where later steps look up what earlier ones made; Activate then loads
 * resources, Show sets tasks and music, and Update and the draw calls run the shown room. The base
 * class handles the room's own objects and its item lists, and TRoom adds the pockets on top. The
 * current list index and the open pocket are the shared state: both refer to things owned
 * elsewhere in the room and must be refreshed or cleared when those change.
 */
#include "scene/Room.h"

#include "engine/draw/Cursors.h"
#include "engine/images/ImageFile.h"
#include "engine/files/Log.h"
#include "engine/files/Xml.h"
#include "gui/Fader.h"
#include "scene/Effector.h"
#include "scene/ItemsList.h"
#include "scene/SceneItem.h"
#include "scene/Object.h"
#include "scene/Pocket.h"
#include "scene/RoomToolView.h"
#include "scene/GameSpaceCommand.h"
#include "scene/Tool.h"
#include "sound/SoundManager.h"

#include <tinyxml.h>

namespace {

// Kind id of the objects that receive an animation file's objects.
constexpr int kAnimFileKind = 39;
// Most animation files one room names.
constexpr size_t kMaxAnimFiles = 64;

} // namespace

// ---- TBaseRoom -----------------------------------------------------------------------

TBaseRoom::TBaseRoom()
{
    mUpdateObjects = false;
    mShown = false;
    mHeldTool = nullptr;
    mPressedObject = nullptr;
    mParentSpace = nullptr;
    mTimedEffects.ownsObjects = true;
}

TBaseRoom::~TBaseRoom() = default;

// The index is the truth and mCurrentList only a cached copy of it, so call this after changing
// mLists or the index. With two lists, index 2 or -1 gives null.
ItemsList* TBaseRoom::GetCurrentList()
{
    if (mCurrentListIndex < 0 || mCurrentListIndex >= static_cast<int>(mLists.size()))
        mCurrentList = nullptr;
    else
        mCurrentList = mLists[static_cast<size_t>(mCurrentListIndex)].get();
    return mCurrentList;
}

void TBaseRoom::Reset(bool deleteContent)
{
    TGameSpace::Reset(deleteContent);
}

void TBaseRoom::Show()
{
    TGameSpace::Show();
    mHeldTool = nullptr;
    TGameCursors::Instance()->SetDefault();
    // At most one timed effect goes per show, the one found without giving a name.
    if (DrawObject* effect = mTimedEffects.FindByName())
        mTimedEffects.Remove(effect);
}

int TBaseRoom::Hide()
{
    mResultText.clear();
    return TGameSpace::Hide();
}

void TBaseRoom::DrawRoomLayer0()
{
    // The order of the calls is the stacking order: objects lowest, then the two room effects,
    // then the timed effects.
    DrawLayerPass(0);
    for (int i = 0; i < 2; ++i)
        if (mEffects[i])
            mEffects[i]->Draw(1.0f);
    mTimedEffects.Draw();
}

void TBaseRoom::DrawLayer0()
{
    DrawRoomLayer0();
}

bool TBaseRoom::AcceptsDrop(int arg)
{
    // Asks from the last object backwards and stops at the first that accepts, so the objects
    // before it are not asked.
    for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it)
        if ((*it)->AcceptsDrop(arg))
            return true;
    return false;
}

void TBaseRoom::NotifyUpdate(int arg)
{
    if (mSceneListener)
        mSceneListener->OnRoomNotify(arg);
}

void TBaseRoom::MoveBy(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    for (const auto& object : mObjects)
        object->MoveBy(dx, dy);
}

void TBaseRoom::SetOutlineMarks(int arg, bool on)
{
    (void)arg;
    // The outline switch is off in this program: every mark is cleared.
    (void)on;
    for (const auto& object : mObjects)
        object->mDebugRect = false;
}

bool TBaseRoom::Update(float dt)
{
    TGameSpace::Update(dt);
    if (mSceneListener)
        mSceneListener->OnRoomUpdate(this);
    // The loop walks mObjects directly, so an object's update must not add or remove room objects
    // while it runs.
    for (const auto& object : mObjects) {
        // An object in the tool view gets ToolViewStep in place of its own Update call, not in
        // addition to it.
        if (TakesToolView(*object))
            ToolViewStep(*this, *object, dt);
        else
            object->Update(dt);
    }
    // Asked for only after the objects have updated, because an item found by then may have moved
    // the room on to the next list.
    if (ItemsList* list = GetCurrentList())
        if (list->ItemCount() > 0)
            list->Update(dt);
    mTimedEffects.Update(dt);
    return false;
}

// ---- TRoom -----------------------------------------------------------------------------

TRoom::TRoom() = default;

TRoom::~TRoom()
{
    // Objects and pockets go first, then the shadow, the tools and the lists. The clean-up of a
    // list must therefore not reach into the objects it was bound to.
    TRoom::Reset(true);
    mShadow.reset();
    mOwnTools.clear();
    mLists.clear();
}

void TRoom::Reset(bool deleteContent)
{
    TBaseRoom::Reset(deleteContent);
    ClearObjects(deleteContent);
    for (const auto& pocket : mPockets)
        pocket->Reset(deleteContent);
    // Without deleteContent the pockets are reset but stay in place, and so does the open pocket.
    // When they are deleted, the pointer to the open one has to go with them, since it does not
    // own its pocket.
    if (deleteContent) {
        mOpenPocket = nullptr;
        mPockets.clear();
    }
}

void TRoom::LoadFile(const std::string& fileName)
{
    const TImageLoadScope imageLoad;
    mCurrentListIndex = 0;
    const TiXmlElement* root = LoadXmlFileShared(fileName);
    // A failed load leaves mLoaded and mFileName as they were.
    if (!root) {
        TLog::Instance()->Printf("room %s could not be loaded, the room stays empty", fileName.c_str());
        return;
    }
    mLoaded = true;
    mFileName = fileName;
    mSkippedTypes.clear();

    const TiXmlElement* common = root->FirstChildElement("Common");
    // The present value is the default, so a file that does not give the setting leaves it
    // unchanged.
    mSetToolsToOpenPocketAuto = XmlGetBool(common, "settoolstoopenpocketauto", mSetToolsToOpenPocketAuto);
    mBackHintY = XmlGetInt(common, "back_hint_y", 0);
    mBackHintX = XmlGetInt(common, "back_hint_x", 0);
    std::vector<std::string> animFileNames;
    XmlGetList(common, "animfiles", ',', animFileNames);
    // Further names are dropped without a log line: of 70 names the first 64 are kept.
    if (animFileNames.size() > kMaxAnimFiles)
        animFileNames.resize(kMaxAnimFiles);
    // The documents own the trees that animRoots points into, so they have to live until the
    // effectors have been read from them near the end.
    std::vector<std::unique_ptr<TiXmlDocument>> animDocs(animFileNames.size());
    std::vector<const TiXmlElement*> animRoots;
    for (size_t i = 0; i < animFileNames.size(); ++i)
        animRoots.push_back(LoadXmlFile(animFileNames[i], animDocs[i]));

    LoadAttributes(root);

    if (const TiXmlElement* objects = root->FirstChildElement("Objects")) {
        LoadObjects(objects, nullptr);
        if (!animRoots.empty()) {
            size_t next = 0;
            // The count is taken before anything is added, so only objects of the room file can
            // receive an animation file. Files are dealt out in order: with receivers at positions
            // 2 and 5 and three files, the first file goes into object 2, the second into object
            // 5, and the third is loaded at the top level of the room.
            const size_t topCount = mObjects.size();
            for (size_t i = 0; i < topCount; ++i) {
                TObject* object = mObjects[i].get();
                if (object->GetKind() != kAnimFileKind)
                    continue;
                if (next < animRoots.size())
                    LoadObjects(animRoots[next++], object);
            }
            for (; next < animRoots.size(); ++next)
                LoadObjects(animRoots[next], nullptr);
        }
        // Comes after the animation files, so that their objects are there when the listener is
        // set.
        SetObjectsListener(this);
    }
    // Pockets have to exist before CompleteReactionTargets, which searches them for the objects
    // that reactions name.
    LoadPockets(root->FirstChildElement("pockets"), 0);
    SetFirstObjectBoundsOnly();
    LoadLists(root->FirstChildElement("lists"));
    CompleteReactionTargets();
    LoadToolList(GlobalToolList(), root, true, GetOutermostName());
    // A file without this element leaves mOwnTools as it was.
    if (const TiXmlElement* globalTools = root->FirstChildElement("globaltools")) {
        mOwnTools.clear();
        LoadToolList(mOwnTools, globalTools, false, std::string());
        for (const auto& tool : mOwnTools)
            tool->AddPart(std::string());
    }

    PlaceBackImage(root);
    ReadSoundList(root);
    LoadEffectors(root);
    LoadItemsToFind(root);
    // Effectors of the animation files join those of the room before the single BindEffectors
    // call, which needs all objects and pockets in place.
    for (const TiXmlElement* animRoot : animRoots)
        LoadEffectors(animRoot);
    BindEffectors();
    if (mSetToolsToOpenPocketAuto)
        SetToolsToOpenPockets();

    // The element pointers into these documents and the shared one, root included, must not be
    // used after this point.
    animDocs.clear();
    FreeSharedXmlDocument();
    mOpenPocket = nullptr;
}

// Replaces the lists with at most 64 read from the element; a null element leaves the room without
// lists. Objects must be loaded first, because the lists are bound to them here. Objects of list
// items with a limited number of clicks are cut to one, so a limit of 3 becomes 1, while unlimited
// ones stay unlimited.
void TRoom::LoadLists(const TiXmlElement* element)
{
    constexpr int kMaxLists = 64;
    mLists.clear();
    for (const TiXmlElement* child = element ? element->FirstChildElement("list") : nullptr;
         child && static_cast<int>(mLists.size()) < kMaxLists; child = child->NextSiblingElement("list")) {
        auto list = std::make_unique<ItemsList>();
        list->LoadFromXml(child);
        mLists.push_back(std::move(list));
    }
    mCurrentListIndex = 0;
    // Refreshes mCurrentList, which may still point at a list that was just cleared.
    GetCurrentList();
    for (const auto& list : mLists) {
        list->Bind(*this);
        list->mListener = this;
    }
    mHasLists = !mLists.empty();
    if (!mHasLists)
        return;
    // An object that makes an item is found with one press.
    for (const auto& list : mLists)
        for (TSceneItem* item : list->AllItems())
            for (TObject* object : item->mObjects)
                if (object->mMaxClicks != kUnlimitedClicks)
                    object->mMaxClicks = 1;
}

// Applies the reactions of the found item, then checks whether the current list is finished. A
// null item skips the reactions and goes straight to that check. Only the first entry of the
// item's task lists is used.
void TBaseRoom::OnItemFound(TSceneItem* item)
{
    if (item) {
        PassFirstReactions(*item);
        if (!item->mTasks.empty() && !item->mTasks[0].empty())
            AddTasks(item->mTasks[0], nullptr);
        if (!item->mTasksRemove.empty() && !item->mTasksRemove[0].empty())
            RemoveTasks(item->mTasksRemove[0], nullptr);
        ApplyFlagEntries(0, item->mFlags);
        ApplyStateEntries(0, item->mStates);
    }
    // A finished list applies its own reactions and the next one follows.
    // Only a find of the current list finishes it; asking whether it is
    // complete may report further finds, and one of those may finish it
    // first.
    ItemsList* list = GetCurrentList();
    if (!list || (item && !list->HasActiveItem(item)) || list->mCompletionApplied || !list->IsComplete() ||
        list->mCompletionApplied)
        return;
    // Set before the reactions run, so that a find they cause cannot complete the same list a
    // second time.
    list->mCompletionApplied = true;
    ApplyFirstReactions(*list);
    if (mSceneListener)
        mSceneListener->OnItemsListDone(mCurrentListIndex);
    // The listener has been given the index of the finished list before this step. With three
    // lists the index goes 0, 1, 2 and then stays at 2, so the last list remains current and its
    // flag keeps it from completing again.
    if (mCurrentListIndex + 1 < static_cast<int>(mLists.size()))
        ++mCurrentListIndex;
    GetCurrentList();
}

void TRoom::OnItemsListEvent0(const TToolUse& use)
{
    if (mSceneListener)
        mSceneListener->OnItemsListEvent(use);
}

void TRoom::UnlockObjects(const std::vector<TReactionTarget>& list)
{
    TGameSpace::UnlockObjects(list);
    // Locks change which tools a pocket still needs.
    if (mSetToolsToOpenPocketAuto)
        SetToolsToOpenPockets();
}

void TRoom::LockObjects(const std::vector<TReactionTarget>& list)
{
    // The locks are applied first, because the tools worked out afterwards depend on them.
    TGameSpace::LockObjects(list);
    if (mSetToolsToOpenPocketAuto)
        SetToolsToOpenPockets();
}

void TRoom::SetFirstObjectBoundsOnly()
{
    if (!mObjects.empty())
        mObjects.front()->mBoundsOnly = true;
}

// Fills in the place of reaction targets that name only an object. In a room "hall", a target
// "key" that lies in pocket "drawer" gets second "drawer" and space "hall"; if no pocket has it,
// second stays empty and only the space is set.
void TRoom::CompleteReactionTargets()
{
    auto complete = [this](TObject& object) {
        // A reaction list missing from this table keeps its short targets as the file gave them,
        // so a new list on TObject that needs them completed belongs here too.
        TReactionList* lists[] = {
            &object.mUnlockAfterClick,   &object.mUnlockAfterTool,    &object.mUnlockAfterEvent,
            &object.mLockAfterClick,     &object.mLockAfterTool,      &object.mLockAfterEvent,
            &object.mActivateAfterClick, &object.mActivateAfterTool,  &object.mActivateAfterEvent,
            &object.mVisibleAfterTool,   &object.mVisibleAfterClick,  &object.mVisibleAfterEvent,
            &object.mHideAfterTool,      &object.mHideAfterClick,     &object.mHideAfterEvent,
            &object.mVisibleAfterToolCf, &object.mVisibleAfterClickCf, &object.mHideAfterToolCf,
            &object.mHideAfterClickCf,   &object.mEffAfterTool,       &object.mEffAfterClick,
            &object.mEffAfterEvent,      &object.mEffsAfterEvent,
        };
        for (TReactionList* list : lists) {
            for (auto& step : *list) {
                for (TReactionTarget& target : step) {
                    // A target that already names either part is taken as complete and left alone.
                    if (!target.space.empty() || !target.second.empty())
                        continue;
                    // The first pocket in file order wins when several hold the same id.
                    for (const auto& pocket : mPockets) {
                        if (pocket->FindObjectById(target.object)) {
                            target.second = pocket->mName;
                            break;
                        }
                    }
                    target.space = mName;
                }
            }
        }
    };
    // Covers the room's objects and their direct children; objects inside pockets are not visited
    // here.
    for (const auto& object : mObjects) {
        complete(*object);
        for (const auto& child : object->Children())
            complete(*child);
    }
}

void TRoom::LoadAttributes(const TiXmlElement* element)
{
    TGameSpace::LoadAttributes(element);
    mCloseFlag = XmlGetString(element, "closeflag");
    mTool = XmlGetString(element, "tool");
    mSubTool = XmlGetString(element, "subtool");
    mDuplicatedCursor = XmlGetBool(element, "duplicatedcursor", false);
    XmlGetList(element, "runsounds", ',', mRunSounds);
    // Unlike the strings around it, this one keeps its earlier value when the attribute is absent.
    mHintOnShow = XmlGetString(element, "hint_on_show", mHintOnShow);
    mNeighbourLeft = XmlGetBool(element, "left", false);
    mNeighbourTop = XmlGetBool(element, "top", false);
    mNeighbourRight = XmlGetBool(element, "right", false);
    mLeftRoom = XmlGetString(element, "leftroom");
    mTopRoom = XmlGetString(element, "toproom");
    mRightRoom = XmlGetString(element, "rightroom");
    XmlGetList(element, "objneedlockedtoclose", ',', mObjectsNeedLockedToClose);
    XmlGetList(element, "connectedroomsformap", ',', mConnectedRooms);
    mCloseAfterAllToolsTaken = XmlGetBool(element, "closeafteralltoolstaken", false, "caatt");
    mCloseAfterAllToolsTakenUpdate = XmlGetBool(element, "closeafteralltoolstakenupdate", false);
}

// Loads the resources of a room that has been read. A second call does nothing until Deactivate
// has cleared the flag.
void TRoom::Activate(int arg)
{
    if (mActivated)
        return;
    // The pockets, tools and lists share what the objects' images taught.
    const TImageLoadScope imageLoad;
    TGameSpace::Activate(arg);
    // Only pockets marked to load with their owner are activated here; the others are left as they
    // are.
    for (const auto& pocket : mPockets)
        if (pocket->mLoadTexturesOnLoadOwner)
            pocket->Activate(0);
    LoadToolListResources(GlobalToolList(), true, GetOutermostName());
    for (const auto& tool : mOwnTools)
        tool->LoadResources();
    for (const auto& list : mLists)
        list->LoadItemResources();
    // Turns the ids into object pointers, looking in the pockets as well through FindObjectById.
    // Ids that match nothing are skipped, so this list may be shorter than the list of names.
    mObjectsNeedLockedFound.clear();
    for (const std::string& id : mObjectsNeedLockedToClose)
        if (TObject* object = FindObjectById(id))
            mObjectsNeedLockedFound.push_back(object);
    mActivated = true;
}

void TRoom::Deactivate()
{
    if (!mActivated)
        return;
    TGameSpace::Deactivate();
    // Covers every pocket, not just those that Activate loaded.
    DeactivatePockets();
    for (const auto& list : mLists)
        list->UnloadItemResources();
    UnloadToolListResources(GlobalToolList(), true, name);
    for (const auto& tool : mOwnTools)
        tool->UnloadResources();
    mActivated = false;
}

void TRoom::DeactivatePockets()
{
    for (const auto& pocket : mPockets) {
        // The pockets inside a pocket are released before the pocket itself.
        pocket->DeactivatePockets();
        pocket->Deactivate();
    }
}

void TRoom::OnLeave()
{
    for (const auto& object : mObjects)
        object->OnRoomLeave();
    for (const auto& pocket : mPockets)
        pocket->OnLeave();
}

void TRoom::Show()
{
    TBaseRoom::Show();
    // The counter starts at 1 for the first entry: a counter of 3 picks entry 2, and a frozen room
    // repeats entry 0. A counter of 0 gives -1, and a counter past the end has no entry; the range
    // checks below skip both.
    const int index = mFreeze ? 0 : mShowCounter - 1;
    if (mSceneListener) {
        if (index >= 0 && index < static_cast<int>(mTasksShow.size()))
            AddTasks(mTasksShow[static_cast<size_t>(index)], nullptr);
        if (index >= 0 && index < static_cast<int>(mTasksShowRemove.size()))
            RemoveTasks(mTasksShowRemove[static_cast<size_t>(index)], nullptr);
    }
    // Masks 1 and 16 follow the room's music settings, mask 8 leaves the music untouched, and any
    // other mask stops it.
    const int mask = GetKindMask();
    if (mask == 1 || mask == 16) {
        // With a show count of 3 and mStartMusicNow off, the music starts at the third show and is
        // asked for again at each later one; the first two shows take the branch below instead.
        // When it is time to start but the room has no music, whatever is playing goes on.
        const bool startNow = mStartMusicNow ||
                              (mStartMusicAfterShowCount > 0 && mShowCounter >= mStartMusicAfterShowCount);
        if (startNow) {
            if (!mMusic.empty())
                TSoundManager::Instance()->PlayMusic(mMusic.front());
        } else if (mStopPrevMusic && (!mMusic.empty() || mMusicStopAsked)) {
            // A room without music of its own leaves the playing music alone
            // unless its file asks for silence.
            TSoundManager::Instance()->StopMusic();
        }
    } else if (mask != 8) {
        TSoundManager::Instance()->StopMusic();
    }
    mResultText.clear();
    SetOutlineMarks(0, false);
}

int TRoom::Hide()
{
    // Closes the whole chain of open pockets before the room itself is hidden.
    ClosePocket(true);
    mShadow.reset();
    mOpenPocket = nullptr;
    mResultText.clear();
    // Goes past TBaseRoom::Hide, whose only extra step, clearing the result text, was done just
    // above.
    return TGameSpace::Hide();
}

void TRoom::OnFirstShow()
{
    TGameSpace::OnFirstShow();
    mNewRoom = false;
}

void TRoom::DrawLayer0()
{
    TBaseRoom::DrawLayer0();
    if (mShadow)
        mShadow->Draw();
    // Pockets still zooming out lie above the shadow but below the pocket that was opened after
    // them.
    DrawClosingPockets();
    if (mOpenPocket)
        mOpenPocket->DrawLayer0();
}

void TRoom::DrawLayer1()
{
    DrawLayerPass(1);
    if (mOpenPocket)
        mOpenPocket->DrawLayer1();
}

void TRoom::DrawTopEffect()
{
    TGameSpace::DrawTopEffect();
    for (const auto& pocket : mPockets)
        pocket->DrawTopEffect();
}

bool TRoom::AcceptsDrop(int arg)
{
    return TBaseRoom::AcceptsDrop(arg);
}

void TRoom::MoveBy(int dx, int dy)
{
    TBaseRoom::MoveBy(dx, dy);
    for (const auto& pocket : mPockets)
        pocket->MoveBy(pocket->mX, pocket->mY);
}

// The room's own objects come before those of the pockets, so an id used in both finds the one in
// the room.
TObject* TRoom::FindObjectById(const std::string& id)
{
    if (TObject* found = TGameSpace::FindObjectById(id))
        return found;
    for (const auto& pocket : mPockets)
        if (TObject* found = pocket->FindObjectById(id))
            return found;
    return nullptr;
}

void TRoom::BindEffectors()
{
    TGameSpace::BindEffectors();
    for (const auto& pocket : mPockets)
        pocket->BindEffectors();
}

void TRoom::RemoveHintEffects()
{
    for (const auto& object : mObjects)
        object->RemoveHintEffect();
    for (const auto& pocket : mPockets)
        pocket->RemoveHintEffects();
}

void TRoom::SetOutlineMarks(int arg, bool on)
{
    TBaseRoom::SetOutlineMarks(arg, on);
    for (const auto& pocket : mPockets)
        pocket->SetOutlineMarks(arg, on);
}

void TRoom::SetSceneListener(TGameSpaceListener* listener)
{
    mSceneListener = listener;
    // Reaches only the pockets that exist at the time of the call.
    for (const auto& pocket : mPockets)
        pocket->SetSceneListener(listener);
}

TPocket* TRoom::FindPocket(const std::string& pocketName)
{
    // Each pocket is asked through its own FindPocket, in file order, and the first answer is
    // taken.
    for (const auto& pocket : mPockets)
        if (TPocket* found = pocket->FindPocket(pocketName))
            return found;
    return nullptr;
}

bool TRoom::Update(float dt)
{
    TBaseRoom::Update(dt);
    if (mShadow)
        mShadow->Update(dt);
    // Runs whether or not a pocket is open, so that pockets already closing can finish their zoom.
    UpdateClosingPockets(dt);
    if (mOpenPocket) {
        // The update may end the pocket's zoom-out, which closes it.
        mOpenPocket->Update(dt);
        // The pocket is not closed on the spot; a command is posted instead, and mOpenPocket stays
        // set here.
        if (mOpenPocket && mOpenPocket->WantsToClose())
            PostGameSpaceCommand(GameSpaceCommand("closepocket", 500, std::string()));
    }
    // Comes last, so the check sees what the objects and pockets did in this update.
    CheckDoneInUpdate();
    return false;
}

