#pragma once
// Named commands that scene objects, spaces and rooms announce ("closepocket",
// "findtool", a flag of a reaction list ...), posted at once to the host's
// handler or queued with a delay for the host to take.
#include "scene/SceneTypes.h"

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

struct GameSpaceCommand
{
    GameSpaceCommand() = default;
    // Stamped with the current tick count.
    GameSpaceCommand(const std::string& commandName, int commandDelay, const std::string& commandText);
    // Name, delay and text of a reaction list's flag entry.
    explicit GameSpaceCommand(const TFlagEntry& flag);

    std::string name;
    int number = -1;
    // The first text is the command's parameter; the other two stay empty.
    std::string text;
    std::string text2;
    std::string text3;
    int64_t value = 0;
    void* pointer = nullptr;
    // SDL tick count (milliseconds) when the record was built.
    uint32_t created = 0;
    // 0: for now; above 0: queued, in the host's unit.
    int delay = 0;
    // A word the poster may attach (rooms do).
    void* extra = nullptr;
};

// The host's receiver of immediate commands.
class TGameSpaceCommandHandler
{
public:
    virtual ~TGameSpaceCommandHandler() = default;
    virtual void OnGameSpaceCommand(GameSpaceCommand command, std::string name) = 0;
};

// The handler for immediate commands (not owned); null drops them.
void SetGameSpaceCommandHandler(TGameSpaceCommandHandler* handler);
TGameSpaceCommandHandler* GetGameSpaceCommandHandler();

// Delayed commands in posting order, with the count of each name queued so
// that asking whether a name is queued doesn't walk the queue.
class TGameSpaceCommandQueue
{
public:
    using const_iterator = std::deque<GameSpaceCommand>::const_iterator;

    void push_back(const GameSpaceCommand& command);
    void pop_front();
    const GameSpaceCommand& front() const { return mCommands.front(); }
    bool empty() const { return mCommands.empty(); }
    size_t size() const { return mCommands.size(); }
    void clear();
    const_iterator begin() const { return mCommands.begin(); }
    const_iterator end() const { return mCommands.end(); }
    bool Holds(const std::string& name) const { return mNameCounts.count(name) > 0; }

private:
    std::deque<GameSpaceCommand> mCommands;
    std::unordered_map<std::string, size_t> mNameCounts;
};

// Delayed commands in posting order; the host consumes them from here.
TGameSpaceCommandQueue& GameSpaceCommandQueue();
// Names whose commands are never posted and whose flags objects don't report.
std::vector<std::string>& BlockedCommandNames();
bool IsBlockedCommandName(const std::string& name);

// Unless forced, a blocked name or a name already queued is dropped. A
// delay above 0 queues the command; delay 0 hands it to the handler.
void PostGameSpaceCommand(const GameSpaceCommand& command, bool forced = false);
bool IsGameSpaceCommandQueued(const std::string& name);

// Empties the queue and the blocked names (at exit).
void ClearGameSpaceCommands();
