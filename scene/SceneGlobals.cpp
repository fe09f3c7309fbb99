/*
 * Keeps the scene's shared state in one function-local static and finds named effects without
 * adding entries.
 */
#include "scene/SceneGlobals.h"

SceneGlobals& GetSceneGlobals()
{
    static SceneGlobals globals;
    return globals;
}

DrawObject* FindNamedEffect(const std::string& name)
{
    const auto& effects = GetSceneGlobals().mNamedEffects;
    auto it = effects.find(name);
    return it == effects.end() ? nullptr : it->second;
}
