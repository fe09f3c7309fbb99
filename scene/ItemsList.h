#pragma once
// ItemsList: a room's list of things to find ("list" element): its items,
// of which "count" are active at a time, the reactions the room applies when
// the list is done, and the layout of the list's panel.
#include "scene/SceneItem.h"
#include "scene/SceneTypes.h"

#include <memory>
#include <string>
#include <vector>

class TBaseBuffer;
class TGameSpace;
class TItemsListListener;
class TObject;
class TiXmlElement;

class ItemsList
{
public:
    ItemsList() = default;
    virtual ~ItemsList();
    ItemsList(const ItemsList&) = delete;
    ItemsList& operator=(const ItemsList&) = delete;

    virtual void LoadItemResources();
    virtual void UnloadItemResources();
    // Objects still to find among the active items.
    virtual int CountItems() const;

    // Active items.
    virtual int ItemCount() const { return static_cast<int>(mActive.size()); }
    // The index of the active item that the object makes, or -1.
    virtual int FindItemContaining(const TObject* object) const;
    // The item counts now (its active mark).
    virtual bool IsItemActive(int index) const;
    // Every active item has been found (true without active items). The
    // items are brought up to date first (Update(0)), so a find of this
    // frame counts and is reported.
    virtual bool IsComplete();
    // Advances the active items; a found item gives its tool once and is
    // reported to the listener.
    virtual void Update(float dt);

    void LoadFromXml(const TiXmlElement* element);
    // Hands the room to every item, so it finds its objects.
    void Bind(TGameSpace& room);
    TSceneItem* FindItemOfObject(const TObject* object) const;
    bool ContainsObject(const TObject* object) const;
    // Frees the active items (and forgets them everywhere).
    void DeleteItems();
    const std::vector<TSceneItem*>& AllItems() const { return mAll; }
    TSceneItem* ActiveItem(int index) const;
    bool HasActiveItem(const TSceneItem* item) const;

    // Saved with the room: the completion mark, then each active item's
    // marks. Loading reports nothing and applies no reaction.
    void SaveState(TBaseBuffer& buffer) const;
    void LoadState(TBaseBuffer& buffer);

    TItemsListListener* mListener = nullptr; // not owned
    std::string mTool;
    std::string mSubTool;
    std::string mType;
    TReactionList mUnlock, mLock, mActivate, mDeactivate, mVisible, mHide;
    TFlagList mFlags;
    TStateList mStates;
    TTaskList mTasks, mTasksRemove, mDirections;
    bool mCloseAfterComplete = true;
    bool mRunEffect = true;
    int mRows = 3;
    int mCols = 4;
    int mSpaceRows = 0;
    int mSpaceCols = 0;
    int mOffX = -100;
    int mOffY = -100;
    int mCount = 12;
    std::string mFolder;
    std::vector<std::string> mConnectedItems;
    // Set once the room applied the list's completion.
    bool mCompletionApplied = false;

private:
    std::vector<std::unique_ptr<TSceneItem>> mActive;
    // Every live item, in file order (not owned: the active ones).
    std::vector<TSceneItem*> mAll;
};
