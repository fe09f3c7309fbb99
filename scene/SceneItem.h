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
#include "scene/SceneTypes.h"

#include <memory>
#include <string>
#include <vector>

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

    bool HasObject(const TObject* object) const;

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
};

// Makes the items of a list of the given "type" (every type gives a
// TSceneItem unless a maker is installed).
using SceneItemMaker = std::unique_ptr<TSceneItem> (*)(const std::string& type);
void SetSceneItemMaker(SceneItemMaker maker);
std::unique_ptr<TSceneItem> CreateSceneItem(const std::string& type);
