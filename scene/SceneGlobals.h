#pragma once
// State the whole scene layer shares: the named effects that tools look up
// and the debug switches of rooms.
#include <map>
#include <string>

class DrawObject;

struct SceneGlobals
{
    // Effects by name, not owned; empty unless a host registers some.
    std::map<std::string, DrawObject*> mNamedEffects;
    // Draws outlines of objects a player can use (off in the game).
    bool mDebugOutlines = false;
    bool mDebugOutlinesOnShow = false;
};

SceneGlobals& GetSceneGlobals();
// The effect registered under the name, or null.
DrawObject* FindNamedEffect(const std::string& name);
