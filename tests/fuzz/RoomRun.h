#pragma once
// What the room fuzzers do with a room: load and show it, keep the game's
// rooms' textures in the cache, press and draw.
#include "scene/Room.h"

#include <memory>
#include <string>
#include <vector>

// A room loaded from the file, activated and shown (when it loaded).
std::unique_ptr<TRoom> FuzzShownRoom(const std::string& file);

// Loads, activates and shows one room of each file and keeps them to the
// end of the process, so that the texture cache keeps their images and an
// input doesn't decode them again. Call once, from the assets folder.
void FuzzKeepRoomTexturesLoaded(const std::vector<std::string>& files);

// A press at (x, y), a move 7 pixels right and the release there.
void FuzzPress(TRoom& room, int x, int y);

// Every layer and the top effect.
void FuzzDrawRoom(TRoom& room);
