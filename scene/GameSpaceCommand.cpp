/*
 * Sorts posted commands into two paths: a delay above 0 goes into one process-wide queue, anything
 * else goes straight to the registered handler. Posting first consults the blocked names and the
 * queue's name counts. Nothing here counts a delay down or takes commands out by itself, so a
 * queued name keeps holding back unforced posts until it is popped or cleared.
 */
#include "scene/GameSpaceCommand.h"

#include <SDL.h>

#include <algorithm>

namespace {

TGameSpaceCommandHandler* gHandler = nullptr;

} // namespace

GameSpaceCommand::GameSpaceCommand(const std::string& commandName, int commandDelay,
                                   const std::string& commandText)
    : name(commandName), text(commandText), created(SDL_GetTicks()), delay(commandDelay)
{
}

// The entry's number becomes the delay, while the command's own number field keeps its default of
// -1.
GameSpaceCommand::GameSpaceCommand(const TFlagEntry& flag) : GameSpaceCommand(flag.name, flag.number, flag.text)
{
}

void SetGameSpaceCommandHandler(TGameSpaceCommandHandler* handler)
{
    gHandler = handler;
}

TGameSpaceCommandHandler* GetGameSpaceCommandHandler()
{
    return gHandler;
}

void TGameSpaceCommandQueue::push_back(const GameSpaceCommand& command)
{
    mCommands.push_back(command);
    // Forced posts can queue a name twice. The count is then 2, so one pop leaves 1 and Holds
    // still answers true.
    ++mNameCounts[command.name];
}

void TGameSpaceCommandQueue::pop_front()
{
    // The name is read from the front record, so this must come before the record is popped. The
    // queue must not be empty.
    const auto counted = mNameCounts.find(mCommands.front().name);
    // Holds tests whether the key exists, not its value, so a count of zero has to be erased.
    if (--counted->second == 0)
        mNameCounts.erase(counted);
    mCommands.pop_front();
}

void TGameSpaceCommandQueue::clear()
{
    mCommands.clear();
    mNameCounts.clear();
}

TGameSpaceCommandQueue& GameSpaceCommandQueue()
{
    static TGameSpaceCommandQueue queue;
    return queue;
}

std::vector<std::string>& BlockedCommandNames()
{
    static std::vector<std::string> names;
    return names;
}

bool IsBlockedCommandName(const std::string& name)
{
    const std::vector<std::string>& names = BlockedCommandNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsGameSpaceCommandQueued(const std::string& name)
{
    return GameSpaceCommandQueue().Holds(name);
}

void PostGameSpaceCommand(const GameSpaceCommand& command, bool forced)
{
    // This applies to immediate commands too: with a delayed "findtool" waiting, an unforced
    // "findtool" of delay 0 is dropped.
    if (!forced && (IsBlockedCommandName(command.name) || IsGameSpaceCommandQueued(command.name)))
        return;
    if (command.delay > 0) {
        GameSpaceCommandQueue().push_back(command);
        return;
    }
    // Negative delays also end up here. An immediate command never enters the queue, so it doesn't
    // hold back later posts of its name.
    if (gHandler)
        gHandler->OnGameSpaceCommand(command, command.name);
}

void ClearGameSpaceCommands()
{
    GameSpaceCommandQueue().clear();
    BlockedCommandNames().clear();
}
