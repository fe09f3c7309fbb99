// room_host: plays one room file in a window. Left button: press, drag and
// release with the tool the room gave; right button: drop the tool; H: hint;
// S: leave the room and show it again; Escape: quit.
//   room_host <room file> [--log <file>] [--frames <n>] [--shot <file.bmp>]
#include "RoomHost.h"

#include <SDL.h>

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    std::string room;
    std::string logFile;
    std::string shot;
    long frames = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--log" && i + 1 < argc)
            logFile = argv[++i];
        else if (arg == "--frames" && i + 1 < argc)
            frames = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--shot" && i + 1 < argc)
            shot = argv[++i];
        else
            room = arg;
    }
    if (room.empty()) {
        std::cerr << "usage: room_host <room file> [--log <file>] [--frames <n>] [--shot <file.bmp>]\n";
        return 2;
    }
    int status = 0;
    {
        RoomHost host;
        if (!logFile.empty())
            host.SetLogFile(logFile);
        if (!host.Open(true)) {
            std::cerr << "room_host: " << SDL_GetError() << "\n";
            return 1;
        }
        if (!host.LoadRoom(room))
            status = 1;
        Uint32 last = SDL_GetTicks();
        for (long frame = 0; frames < 0 || frame < frames; ++frame) {
            const Uint32 now = SDL_GetTicks();
            const float dt = frames < 0 ? static_cast<float>(now - last) / 1000.0f : 1.0f / 60.0f;
            last = now;
            if (!host.RunFrame(dt))
                break;
            if (frames < 0)
                SDL_Delay(10);
        }
        if (!shot.empty())
            host.SaveScreenshot(shot);
    }
    SDL_Quit();
    return status;
}
