#pragma once
// What item lists tell their room.
#include "scene/SceneTypes.h"

class TSceneItem;

class TItemsListListener
{
public:
    virtual ~TItemsListListener() = default;
    // A found item gives its tool: its tool-use entry.
    virtual void OnItemsListEvent0(const TToolUse& use) { (void)use; }
    // Every object of the item has been found.
    virtual void OnItemFound(TSceneItem* item) { (void)item; }
};
