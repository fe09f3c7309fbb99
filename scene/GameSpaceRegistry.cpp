#include "scene/GameSpaceRegistry.h"

#include "scene/GameSpace.h"

#include <algorithm>

namespace {

GameSpaceRegistry* gRegistry = nullptr;

} // namespace

void GameSpaceRegistry::Add(TGameSpace* space)
{
    if (space && std::find(spaces.begin(), spaces.end(), space) == spaces.end())
        spaces.push_back(space);
}

void GameSpaceRegistry::Remove(TGameSpace* space)
{
    spaces.erase(std::remove(spaces.begin(), spaces.end(), space), spaces.end());
    if (current == space)
        current = nullptr;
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
        return gRegistry->current;
    for (TGameSpace* space : gRegistry->spaces) {
        if (space && space->mName == name)
            return space;
    }
    return nullptr;
}
