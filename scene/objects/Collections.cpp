/*
 * Keeps the one shared list of collections and searches it from front to back by name.
 */
#include "scene/objects/Collections.h"

std::vector<Collection>& CollectionList()
{
    // Built at the first call, so it exists even for code running before main.
    static std::vector<Collection> list;
    return list;
}

Collection* FindCollection(const std::string& name)
{
    for (Collection& collection : CollectionList())
        if (collection.name == name)
            return &collection;
    return nullptr;
}

CollectionItem* FindCollectionItem(const std::string& name)
{
    for (Collection& collection : CollectionList())
        for (CollectionItem& item : collection.items)
            if (item.name == name)
                return &item;
    return nullptr;
}

bool CollectionHasCollectedItem(const Collection& collection)
{
    for (const CollectionItem& item : collection.items)
        if (item.collected)
            return true;
    // An empty collection ends here too.
    return false;
}
