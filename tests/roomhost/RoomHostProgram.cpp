/*
 * Reads options from a command line and plays one room with them. The window opens first, then the
 * room loads, and a state file is laid over it, since LoadStateFile gives up without a room. A
 * negative frame count takes each step from the clock; otherwise a step is 1/60 s, so 120 frames
 * are two seconds of play at whatever speed they run.
 */
#include "RoomHostProgram.h"

#include "RoomHost.h"

#include <SDL.h>

#include <cstdlib>
#include <iostream>

bool ParseRoomHostArguments(int argc, char** argv, RoomHostOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--log" && i + 1 < argc)
            options.logFile = argv[++i];
        else if (arg == "--frames" && i + 1 < argc)
            options.frames = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--shot" && i + 1 < argc)
            options.shot = argv[++i];
        else if (arg == "--state" && i + 1 < argc)
            options.state = argv[++i];
        else
            options.room = arg;
    }
    return !options.room.empty();
}

int RunRoomHost(const RoomHostOptions& options)
{
    int status = 0;
    RoomHost host;
    if (!options.logFile.empty())
        host.SetLogFile(options.logFile);
    if (!host.Open(options.visible)) {
        std::cerr << "room_host: " << SDL_GetError() << "\n";
        return 1;
    }
    // The frames and the screenshot still go ahead after this failure; status 1 holds back the
    // state save at the end.
    if (!host.LoadRoom(options.room))
        status = 1;
    if (!options.state.empty()) {
        host.SetStatePath(options.state);
        host.LoadStateFile(options.state);
    }
    const bool realTime = options.frames < 0;
    Uint32 last = SDL_GetTicks();
    for (long frame = 0; realTime || frame < options.frames; ++frame) {
        const Uint32 now = SDL_GetTicks();
        const float dt = realTime ? static_cast<float>(now - last) / 1000.0f : 1.0f / 60.0f;
        last = now;
        if (!host.RunFrame(dt))
            break;
        if (realTime)
            SDL_Delay(10);
    }
    if (!options.shot.empty())
        host.SaveScreenshot(options.shot);
    if (!options.state.empty() && status == 0)
        host.SaveStateFile(options.state);
    return status;
}
