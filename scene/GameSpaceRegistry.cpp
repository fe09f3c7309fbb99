/*
 * Keeps a list of borrowed space pointers and answers name lookups through one process-wide
 * registry pointer. A space has to be removed before it is destroyed, since lookups read the name
 * of each listed space until one matches.
 */
#include "scene/GameSpaceRegistry.h"

#include "scene/GameSpace.h"

#include <algorithm>

namespace {

GameSpaceRegistry* gRegistry = nullptr;

} // namespace

void GameSpaceRegistry::Add(TGameSpace* space)
{
    // Null and repeated spaces are ignored, so adding twice is harmless.
    if (space && std::find(mSpaces.begin(), mSpaces.end(), space) == mSpaces.end())
        mSpaces.push_back(space);
}

void GameSpaceRegistry::Remove(TGameSpace* space)
{
    mSpaces.erase(std::remove(mSpaces.begin(), mSpaces.end(), space), mSpaces.end());
    // Without this, a lookup with an empty name would still return the removed space.
    if (mCurrent == space)
        mCurrent = nullptr;
}

void GameSpaceRegistry::StartCollectEffect(int x, int y, const std::string& picture, float scale,
                                           const std::string& message, int value, const std::string& itemId)
{
    (void)x;
    (void)y;
    (void)picture;
    (void)scale;
    (void)message;
    (void)value;
    (void)itemId;
}

void GameSpaceRegistry::CollectEffectDone(const std::string& itemId)
{
    (void)itemId;
}

void SetGameSpaceRegistry(GameSpaceRegistry* registry)
{
    gRegistry = registry;
}

GameSpaceRegistry* GetGameSpaceRegistry()
{
    return gRegistry;
}

TGameSpace* FindGameSpace(const std::string& name)
{
    if (!gRegistry)
        return nullptr;
    if (name.empty())
        return gRegistry->mCurrent;
    for (TGameSpace* space : gRegistry->mSpaces) {
        // The list is public and can be filled without Add, hence the null test.
        if (space && space->mName == name)
            return space;
    }
    return nullptr;
}
