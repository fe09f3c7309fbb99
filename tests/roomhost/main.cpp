// room_host: plays one room file in a window. Left button: press, drag and
// release with the tool the room gave; right button: drop the tool; T: take
// back a tool the room gave that is not in hand nor used up; H: hint;
// S (or the back control at the top right): leave the room and show it
// again; C: close the open pocket; W: save the state; Escape, closing the
// window or SIGINT: quit.
//   room_host <room file> [--log <file>] [--frames <n>] [--shot <file.bmp>]
//             [--state <file>]
// With --state the room starts from the state in the file (when there is
// one) and saves it there on W and on quit.
#include "LeakCheck.h"
#include "RoomHostProgram.h"

#include <SDL.h>

#include <iostream>

int main(int argc, char** argv)
{
    RoomHostOptions options;
    if (!ParseRoomHostArguments(argc, argv, options)) {
        std::cerr << "usage: room_host <room file> [--log <file>] [--frames <n>] [--shot <file.bmp>] "
                     "[--state <file>]\n";
        return 2;
    }
    const int status = RunRoomHost(options);
    KeepLibrariesLoadedForLeakCheck();
    SDL_Quit();
    return status;
}
