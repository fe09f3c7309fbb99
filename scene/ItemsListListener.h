#pragma once
// What item lists tell their room.
#include "scene/SceneTypes.h"

class TSceneItem;

class TItemsListListener
{
public:
    virtual ~TItemsListListener() = default;
    virtual void OnItemsListEvent(int arg) { (void)arg; }
    // A found item gives its tool.
    virtual void OnItemToolFound(const TToolUse& use) { (void)use; }
    // Every object of the item has been found.
    virtual void OnItemFound(TSceneItem* item) { (void)item; }
};
