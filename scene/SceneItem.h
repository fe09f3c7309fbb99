#pragma once
// TSceneItem: one thing to find in an item list, made by one or more scene
// objects of the room. An "item" element reads:
//   "id"       the item's name (shown by hosts; default empty)
//   "objects"  the ids of the objects that make it, "," separated; the item
//              is found once every one of them has used all its clicks
//   "reserve"  (bool, default false) kept back, made active only when the
//              list has fewer active items than its "count"
//   "active"   (bool, default true) the item counts for the "xo" rule
//   "tool"     a tool given once the item is found (default none)
//   "unlock", "lock", "visible", "hide", "activate", "deactivate", "tasks",
//   "tasksr", "flags", "states"
//              reactions the room applies (step 0) when the item is found
#include "scene/SceneTypes.h"

#include <memory>
#include <string>
#include <vector>

class TBaseBuffer;
class TGameSpace;
class TObject;
class TiXmlElement;

class TSceneItem
{
public:
    virtual ~TSceneItem() = default;
    // Objects still to find.
    virtual int Count() const { return mTotal - mFound; }
    // True once, in the step the last object was found.
    virtual bool Update(float dt);
    virtual void LoadFromXml(const TiXmlElement* element, const std::string& folder);
    // Finds the named objects in the room (its pockets included).
    virtual void Bind(TGameSpace& room);
    virtual void LoadResources() {}
    virtual void ReleaseResources() {}
    // The marks that make a find report and give its tool once: a byte
    // each, reported then tool given. Kept with the room's saved state, so
    // a restored room doesn't report its finds again.
    virtual void SaveState(TBaseBuffer& buffer) const;
    // Reads the marks back and counts the found objects again; reports
    // nothing.
    virtual void LoadState(TBaseBuffer& buffer);

    bool HasObject(const TObject* object) const;
    // Counts the objects that have used all their presses.
    void CountFound();

    std::string mId;
    std::vector<std::string> mObjectIds;
    std::vector<TObject*> mObjects; // not owned
    TToolUse mToolUse;
    bool mToolGiven = false;
    bool mReserve = false;
    bool mActive = true;
    int mFound = 0;
    int mTotal = 0;
    bool mReported = false;
    TReactionList mUnlock, mLock, mVisible, mHide, mActivate, mDeactivate;
    TTaskList mTasks, mTasksRemove;
    TFlagList mFlags;
    TStateList mStates;
};

// Makes the items of a list of the given "type" (every type gives a
// TSceneItem unless a maker is installed).
using SceneItemMaker = std::unique_ptr<TSceneItem> (*)(const std::string& type);
void SetSceneItemMaker(SceneItemMaker maker);
std::unique_ptr<TSceneItem> CreateSceneItem(const std::string& type);
