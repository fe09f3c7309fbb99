#pragma once
// The collections gathered across scenes: a program-wide list of named
// collections, each with its picture and its items. Nothing in the game
// fills it; while it is empty every lookup finds nothing.
#include <string>
#include <vector>

struct CollectionItem
{
    std::string name;
    std::string picture;
    int value = 0;
    bool collected = false;
};

struct Collection
{
    std::string name;
    std::string picture;
    std::vector<CollectionItem> items;
};

std::vector<Collection>& CollectionList();

// The first collection of that exact name, or null.
Collection* FindCollection(const std::string& name);
// The first item of that exact name over all collections in order, or null.
CollectionItem* FindCollectionItem(const std::string& name);
// Any item of the collection is collected.
bool CollectionHasCollectedItem(const Collection& collection);
