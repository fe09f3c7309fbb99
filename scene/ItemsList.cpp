/*
 * Owns a room's findable items, reads them from XML and passes each find on as a tool and as
 * listener calls. mActive owns the items in play, while mAll holds plain pointers to the same
 * items, so whatever frees an item has to drop it from mAll too. LoadFromXml fills both; binding
 * and resource handling then walk mAll, while updating, counting and saving walk mActive.
 */
#include "scene/ItemsList.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"
#include "engine/files/Xml.h"
#include "scene/GameSpace.h"
#include "scene/GameSpaceCommand.h"
#include "scene/ItemsListListener.h"
#include "scene/StepLists.h"
#include "scene/Tool.h"

#include <tinyxml.h>

namespace {

// Most "item" elements one list reads.
constexpr int kMaxItems = 1000;

} // namespace

ItemsList::~ItemsList()
{
    // The body runs before the members are destroyed, so the items behind these pointers are still
    // alive here.
    for (TSceneItem* item : mAll)
        item->ReleaseResources();
}

void ItemsList::LoadItemResources()
{
    for (TSceneItem* item : mAll)
        item->LoadResources();
}

void ItemsList::UnloadItemResources()
{
    for (TSceneItem* item : mAll)
        item->ReleaseResources();
}

int ItemsList::CountItems() const
{
    int count = 0;
    for (const auto& item : mActive)
        count += item->Count();
    return count;
}

TSceneItem* ItemsList::ActiveItem(int index) const
{
    if (index < 0 || index >= static_cast<int>(mActive.size()))
        return nullptr;
    return mActive[static_cast<size_t>(index)].get();
}

int ItemsList::FindItemContaining(const TObject* object) const
{
    for (size_t i = 0; i < mActive.size(); ++i)
        if (mActive[i]->HasObject(object))
            return static_cast<int>(i);
    return -1;
}

bool ItemsList::IsItemActive(int index) const
{
    const TSceneItem* item = ActiveItem(index);
    return item && item->mActive;
}

TSceneItem* ItemsList::FindItemOfObject(const TObject* object) const
{
    // A failed search hands -1 to ActiveItem, whose range check turns it into null.
    return ActiveItem(FindItemContaining(object));
}

bool ItemsList::ContainsObject(const TObject* object) const
{
    return FindItemContaining(object) >= 0;
}

bool ItemsList::HasActiveItem(const TSceneItem* item) const
{
    // Only addresses are compared; the given pointer is never read through.
    for (const auto& active : mActive)
        if (active.get() == item)
            return true;
    return false;
}

bool ItemsList::IsComplete()
{
    // The update may call the listener, so the tallies are compared only afterwards.
    Update(0.0f);
    for (const auto& item : mActive)
        if (item->mFound != item->mTotal)
            return false;
    return true;
}

void ItemsList::DeleteItems()
{
    for (const auto& item : mActive) {
        // The pointers leave mAll while the items still exist; clearing mActive alone would leave
        // mAll pointing at freed items.
        for (auto it = mAll.begin(); it != mAll.end();)
            it = *it == item.get() ? mAll.erase(it) : it + 1;
    }
    mActive.clear();
}

void ItemsList::Bind(TGameSpace& room)
{
    for (TSceneItem* item : mAll)
        item->Bind(room);
}

void ItemsList::Update(float dt)
{
    // Every item is brought up to date before any is reported, so the room,
    // told of a find, sees the others of this frame too (and asking
    // IsComplete then finds nothing new). The room may act on the list:
    // the items are taken by index.
    std::vector<size_t> found;
    for (size_t i = 0; i < mActive.size(); ++i)
        if (mActive[i]->Update(dt))
            found.push_back(i);
    for (size_t i : found) {
        // The indices in found rise, so once one lies past the end of a shortened list, the later
        // ones do too.
        if (i >= mActive.size())
            break;
        TSceneItem* item = mActive[i].get();
        if (!item->mToolGiven && !item->mToolUse.tool.empty()) {
            // Marked before the listener is called, so a nested Update, for instance through
            // IsComplete, cannot give the tool a second time.
            item->mToolGiven = true;
            UsedToolList().push_back(item->mToolUse);
            PostGameSpaceCommand(GameSpaceCommand("findtool", 500, std::string()));
            if (mListener)
                mListener->OnItemsListEvent0(item->mToolUse);
        }
        if (mListener)
            mListener->OnItemFound(item);
    }
}

void ItemsList::SaveState(TBaseBuffer& buffer) const
{
    buffer.WriteByte(mCompletionApplied ? 1 : 0);
    // No item count is written, so LoadState depends on the same active items standing in the same
    // order.
    for (const auto& item : mActive)
        item->SaveState(buffer);
}

void ItemsList::LoadState(TBaseBuffer& buffer)
{
    mCompletionApplied = buffer.ReadByte() != 0;
    for (const auto& item : mActive)
        item->LoadState(buffer);
}

void ItemsList::LoadFromXml(const TiXmlElement* element)
{
    DeleteItems();
    mCompletionApplied = false;
    mTool = XmlGetString(element, "tool");
    mSubTool = XmlGetString(element, "subtool");
    mType = XmlGetString(element, "type");
    mCloseAfterComplete = XmlGetBool(element, "closeaftercomplete", true);
    // The current value serves as the default, so a reload without the attribute keeps the
    // setting, whereas closeaftercomplete goes back to true.
    mRunEffect = XmlGetBool(element, "runeffect", mRunEffect);
    // An absent attribute leaves the list as it was; one that is present but empty is still
    // parsed.
    auto reactions = [element](const char* name, TReactionList& list) {
        const std::string text = XmlGetString(element, name);
        if (element && element->Attribute(name))
            ParseReactionList(text, list);
    };
    auto tasks = [element](const char* name, TTaskList& list) {
        const std::string text = XmlGetString(element, name);
        if (element && element->Attribute(name))
            ParseTaskList(text, list);
    };
    reactions("unlock", mUnlock);
    reactions("activate", mActivate);
    reactions("deactivate", mDeactivate);
    reactions("visible", mVisible);
    reactions("hide", mHide);
    reactions("lock", mLock);
    tasks("directions", mDirections);
    tasks("tasks", mTasks);
    tasks("tasksr", mTasksRemove);
    if (element && element->Attribute("flags"))
        ParseFlagList(XmlGetString(element, "flags"), mFlags);
    if (element && element->Attribute("states"))
        ParseStateList(XmlGetString(element, "states"), mStates);
    mConnectedItems.clear();
    XmlGetList(element, "connecteditems", ',', mConnectedItems);
    mFolder = XmlGetString(element, "folder");
    mCount = XmlGetInt(element, "count", 12);
    mRows = XmlGetInt(element, "rows", 3);
    mCols = XmlGetInt(element, "cols", 4);
    mSpaceRows = XmlGetInt(element, "spacerows", 0);
    mSpaceCols = XmlGetInt(element, "spacecols", 0);
    mOffX = XmlGetInt(element, "offx", -100);
    mOffY = XmlGetInt(element, "offy", -100);

    std::vector<std::unique_ptr<TSceneItem>> pool;
    int read = 0;
    for (const TiXmlElement* child = element ? element->FirstChildElement("item") : nullptr; child;
         child = child->NextSiblingElement("item")) {
        // Reserve items count as well: the 1000th element is still read, the 1001st is logged and
        // ends the loop.
        if (++read > kMaxItems) {
            TLog::Instance()->Printf("item list: more than %d items, the rest are left out", kMaxItems);
            break;
        }
        std::unique_ptr<TSceneItem> item = CreateSceneItem(mType);
        item->LoadFromXml(child, mFolder);
        mAll.push_back(item.get());
        if (item->mReserve)
            pool.push_back(std::move(item));
        else
            mActive.push_back(std::move(item));
    }
    // The count is a level to fill up to, not a cap: ordinary items all stay active even beyond
    // it. Reserves are taken from the back, so with a count of 12, ten ordinary items and five
    // reserves, the fifth and then the fourth reserve join, and the first three are dropped.
    while (static_cast<int>(mActive.size()) < mCount && !pool.empty()) {
        mActive.push_back(std::move(pool.back()));
        pool.pop_back();
    }
    // The reserves left over are freed when pool goes out of scope, so their pointers must leave
    // mAll before that.
    for (const auto& item : pool) {
        for (auto it = mAll.begin(); it != mAll.end();)
            it = *it == item.get() ? mAll.erase(it) : it + 1;
    }
}
