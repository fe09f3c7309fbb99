#pragma once
// Scripted plays of the sample rooms for the room host: for every room the
// presses, drags and keys a player would use to change it (items found, a
// puzzle half done and one solved, a close-up opened and closed), with the
// places the art puts things at.
#include <SDL.h>

#include <string>
#include <vector>

struct PlayStep
{
    enum class Kind
    {
        Click, // a press at (x, y), then `frames` frames
        Drag,  // from (x, y) to (toX, toY) with the button held, then `frames`
        Move,  // the pointer to (x, y), then `frames` frames
        Key,   // a key, then `frames` frames
        Wait,  // `frames` frames
    };
    Kind kind = Kind::Wait;
    int x = 0;
    int y = 0;
    int toX = 0;
    int toY = 0;
    int frames = 0;
    SDL_Keycode key = 0;
};

struct SampleRoomPlay
{
    // Relative to assets/.
    std::string room;
    std::vector<PlayStep> steps;
    // What goes on moving by itself and is not kept in a saved state: the
    // areas where it is drawn and the objects it moves, left out of the
    // comparison of a restored room.
    std::vector<SDL_Rect> movingAreas;
    std::vector<std::string> movingObjects;
    // Places and times are kept in thousandths: an object saved in the
    // middle of a move may come back this far off, and drawn a pixel off
    // where its place lies next to a whole pixel.
    float placeSlack = 0.0f;
    bool pixelSlack = false;
    // Why any of the above is needed.
    std::string why;
};

// One play for every room of assets/rooms/samples/.
const std::vector<SampleRoomPlay>& SampleRoomPlays();
