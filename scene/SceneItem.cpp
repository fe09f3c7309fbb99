#include "scene/SceneItem.h"

#include "engine/Xml.h"
#include "scene/GameSpace.h"
#include "scene/Object.h"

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
    if (mObjectIds.size() > kMaxItemObjects)
        mObjectIds.resize(kMaxItemObjects);
    mReserve = XmlGetBool(element, "reserve", false);
    mActive = XmlGetBool(element, "active", true);
    mToolUse = TToolUse{};
    mToolUse.tool = XmlGetString(element, "tool");
    mToolGiven = false;
    mTotal = static_cast<int>(mObjectIds.size());
    mFound = 0;
    mReported = false;
}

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

bool TSceneItem::Update(float dt)
{
    (void)dt;
    mFound = static_cast<int>(
        std::count_if(mObjects.begin(), mObjects.end(), [](const TObject* o) { return o->AllClicksUsed(); }));
    if (mReported || mTotal == 0 || mFound < mTotal)
        return false;
    mReported = true;
    return true;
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
    if (gMaker)
        if (std::unique_ptr<TSceneItem> item = gMaker(type))
            return item;
    return std::make_unique<TSceneItem>();
}
