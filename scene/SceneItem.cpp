/*
 * Tracks whether the scene objects that make up one findable item have all been used up.
 * LoadFromXml reads the ids and reactions, Bind turns the ids into object pointers, and Update
 * then recounts and signals completion once. The item doesn't own its objects, so the bound
 * pointers must not outlive them.
 */
#include "scene/SceneItem.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Xml.h"
#include "scene/GameSpace.h"
#include "scene/Object.h"
#include "scene/StepLists.h"

#include <algorithm>

namespace {

// Most objects one item names.
constexpr size_t kMaxItemObjects = 64;

SceneItemMaker gMaker = nullptr;

} // namespace

void TSceneItem::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    (void)folder;
    mId = XmlGetString(element, "id");
    mObjectIds.clear();
    XmlGetList(element, "objects", ',', mObjectIds);
    // A longer list is cut without notice: of 70 ids the first 64 stay.
    if (mObjectIds.size() > kMaxItemObjects)
        mObjectIds.resize(kMaxItemObjects);
    mReserve = XmlGetBool(element, "reserve", false);
    mActive = XmlGetBool(element, "active", true);
    mToolUse = TToolUse{};
    mToolUse.tool = XmlGetString(element, "tool");
    mToolGiven = false;
    // This total is provisional, and Bind replaces it with the number of objects it resolves.
    mTotal = static_cast<int>(mObjectIds.size());
    mFound = 0;
    mReported = false;
    ParseReactionList(XmlGetString(element, "unlock"), mUnlock);
    ParseReactionList(XmlGetString(element, "lock"), mLock);
    ParseReactionList(XmlGetString(element, "visible"), mVisible);
    ParseReactionList(XmlGetString(element, "hide"), mHide);
    ParseReactionList(XmlGetString(element, "activate"), mActivate);
    ParseReactionList(XmlGetString(element, "deactivate"), mDeactivate);
    ParseTaskList(XmlGetString(element, "tasks"), mTasks);
    ParseTaskList(XmlGetString(element, "tasksr"), mTasksRemove);
    ParseFlagList(XmlGetString(element, "flags"), mFlags);
    ParseStateList(XmlGetString(element, "states"), mStates);
}

// With ids "a,b,c" and no "b" in the room, the total drops from 3 to 2. An id listed twice is
// bound twice and counts twice in both the total and the found number.
void TSceneItem::Bind(TGameSpace& room)
{
    mObjects.clear();
    for (const std::string& id : mObjectIds)
        if (TObject* object = room.FindObjectById(id))
            mObjects.push_back(object);
    // An object the room lacks can never be found: the item counts only
    // what it has.
    mTotal = static_cast<int>(mObjects.size());
}

void TSceneItem::CountFound()
{
    mFound = static_cast<int>(
        std::count_if(mObjects.begin(), mObjects.end(), [](const TObject* o) { return o->AllClicksUsed(); }));
}

bool TSceneItem::Update(float dt)
{
    (void)dt;
    CountFound();
    // An item with nothing bound has a total of 0 and never reports, although 0 of 0 would
    // otherwise pass as complete.
    if (mReported || mTotal == 0 || mFound < mTotal)
        return false;
    mReported = true;
    return true;
}

void TSceneItem::SaveState(TBaseBuffer& buffer) const
{
    buffer.WriteByte(mReported ? 1 : 0);
    buffer.WriteByte(mToolGiven ? 1 : 0);
}

// Reads the bytes in the order SaveState wrote them. The found number isn't stored but follows
// from the objects, so their states must be loaded first for it to be right here.
void TSceneItem::LoadState(TBaseBuffer& buffer)
{
    mReported = buffer.ReadByte() != 0;
    mToolGiven = buffer.ReadByte() != 0;
    CountFound();
}

bool TSceneItem::HasObject(const TObject* object) const
{
    return object && std::find(mObjects.begin(), mObjects.end(), object) != mObjects.end();
}

void SetSceneItemMaker(SceneItemMaker maker)
{
    gMaker = maker;
}

std::unique_ptr<TSceneItem> CreateSceneItem(const std::string& type)
{
    // A maker may return null for a type it doesn't handle; the plain item then stands in, so
    // callers always get one.
    if (gMaker)
        if (std::unique_ptr<TSceneItem> item = gMaker(type))
            return item;
    return std::make_unique<TSceneItem>();
}
