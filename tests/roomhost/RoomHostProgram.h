#pragma once
// The room_host program: its command line and its run, kept apart from
// main() so that tests can run it in process.
#include <string>

struct RoomHostOptions
{
    std::string room;
    std::string logFile;
    std::string shot;
    std::string state;
    // Frames to play at 60 per second; -1 plays in real time until quit.
    long frames = -1;
    bool visible = true;
};

// Reads the command line; false when it names no room.
bool ParseRoomHostArguments(int argc, char** argv, RoomHostOptions& options);

// Opens the window, plays the room until Escape, the window's close or a
// quit request (SIGINT, SIGTERM), then saves the screenshot and the state
// asked for. The program's exit status: 0, or 1 when the window could not
// be opened or the room not loaded. SDL is left running.
int RunRoomHost(const RoomHostOptions& options);
