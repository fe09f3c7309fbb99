#pragma once
// The host's list of game mSpaces, searched by name so that objects and rooms
// can find the space a link names. A host that links rooms creates it; the
// scene layer reaches it through one pointer and checks it for null.
#include <string>
#include <vector>

class TGameSpace;

class GameSpaceRegistry
{
public:
    virtual ~GameSpaceRegistry() = default;

    // Spaces are the host's; the registry only refers to them.
    void Add(TGameSpace* space);
    void Remove(TGameSpace* space);

    // A collection item was picked up at (x, y): a host that shows the item
    // flying to its collection does so here and posts the message name when
    // the flight is over. The registry itself shows nothing.
    virtual void StartCollectEffect(int x, int y, const std::string& picture, float scale,
                                    const std::string& message, int value, const std::string& itemId);
    // The flight of that item has ended.
    virtual void CollectEffectDone(const std::string& itemId);

    std::vector<TGameSpace*> mSpaces;
    TGameSpace* mCurrent = nullptr;
};

// The registry in use (not owned), or null.
void SetGameSpaceRegistry(GameSpaceRegistry* registry);
GameSpaceRegistry* GetGameSpaceRegistry();

// With an empty name the registry's current space; otherwise the first space
// whose name equals the name byte for byte. Null without a registry or when
// no space bears the name.
TGameSpace* FindGameSpace(const std::string& name);
