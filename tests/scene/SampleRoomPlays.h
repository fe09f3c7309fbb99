#pragma once
// Scripted plays of the sample rooms for the room host: for every room the
// presses, drags and keys a player would use to bring it to the middle of
// its play (items found, a puzzle half done, a chain, a move or a countdown
// under way, a close-up left open and a tool in hand where the room has
// them), and what the player does next, with the places the art puts things
// at.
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
    // Up to the moment the room is saved.
    std::vector<PlayStep> steps;
    // Whether a tool is in hand and a close-up open when it is saved.
    bool toolInHand = false;
    bool pocketOpen = false;
    // Right after the save, in the host that saved and in the restored one:
    // what puts the close-ups the same way in both (a restored room has none
    // open). What the rooms report meanwhile is not compared.
    std::vector<PlayStep> putBack;
    // What the player does next: the same in the host that saved and in a
    // fresh one restored from the save, for as many frames. A restored hand
    // is empty, so where the play leaves a tool in hand this begins by taking
    // it back (T).
    std::vector<PlayStep> then;
    // What goes on moving by itself and is not kept in a saved state: the
    // areas where it is drawn and the objects it moves, left out of the
    // comparison of the last frames.
    std::vector<SDL_Rect> movingAreas;
    std::vector<std::string> movingObjects;
    // Places and times are kept in thousandths: an object saved in the
    // middle of a move may come back this far off, and drawn a pixel off
    // where its place lies next to a whole pixel.
    float placeSlack = 0.0f;
    bool pixelSlack = false;
    // Why any of the above is needed.
    std::string why;
    // A fault of the room's kinds, not mended yet, that makes the restored
    // room go on otherwise: the case is skipped with this text.
    std::string knownFault;
};

// One play for every room of assets/rooms/samples/.
const std::vector<SampleRoomPlay>& SampleRoomPlays();
