#pragma once
// The record the main loop builds from each SDL event and hands to the window
// manager. Mouse positions are in design coordinates once dispatched.
#include <cstdint>
#include <vector>

// Kinds of InputMessage::type (8, 12 and 13 are not used).
enum InputMessageType : int32_t
{
    kMsgNone = -1,
    kMsgQuit = 0,          // window close, Alt+F4; param 0
    kMsgLeftDown = 1,      // param 1
    kMsgRightButton = 2,   // param 1 pressed, 0 released
    kMsgDoubleClick = 3,   // the release completing it; param 1 left, 0 other
    kMsgWheel = 4,         // param +1 or -1
    kMsgLeftUp = 5,        // param 1
    kMsgMouseMove = 6,     // param 1 while the left button alone is held
    kMsgMouseLeave = 7,    // param 0
    kMsgKeyDown = 9,       // param the SDL key code
    kMsgKeyUp = 10,        // param the SDL key code
    // Text input: one message per UTF-16 unit of the typed text, in order,
    // param the unit (0..0xFFFF; a character outside the basic plane arrives
    // as its two surrogate units). The edit box puts the units back together.
    kMsgText = 11,
    kMsgFocus = 14,        // param 1 gained, 0 lost
};

struct InputMessage
{
    int32_t type = kMsgNone;
    int32_t param = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t mods = 0;      // SDL key modifier bits
};

// One SDL event can give several messages (a typed text, a double click).
using InputMessages = std::vector<InputMessage>;
