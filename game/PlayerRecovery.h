#pragma once
// Finding the players again when the settings file that lists them can't be
// read. Each player has a profile file "user<id>" and a picture folder
// "<id>/" in the user folder; a profile file whose check value holds is a
// player again. Names come from the damaged settings file when its list still
// reads (its check value aside), else the default name and the id. What can't
// be listed (a damaged profile, a folder without a profile, players beyond
// the room left) stays where it is, with a log line, and its id is never
// handed out again.
#include "game/Settings.h"

#include <string>
#include <vector>

struct RecoveredPlayers
{
    // In the order of their ids.
    std::vector<UserEntry> users;
    // The index in users of the player the damaged file had current; -1.
    int current = -1;
    // Of every profile file and folder named with an id.
    int highestId = 0;
};

// damagedSettings: where the unreadable settings file was kept ("" when there
// was none); known: players listed already; room: how many may be added (with
// more players than that, those the damaged list still names come first,
// then the others from the lowest id).
RecoveredPlayers FindPlayers(const std::string& damagedSettings, const std::vector<UserEntry>& known, int room);

// With the settings file read: logs every player whose profile reads but
// whom the list does not hold. Nothing is changed.
void LogUnlistedPlayers(const std::vector<UserEntry>& listed);

// Something named "user<id>" or "<id>" is in the user folder, or can't be
// told to be absent while saves are kept.
bool PlayerIdInUse(int id);
