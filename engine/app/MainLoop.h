#pragma once
// One frame of the program: events in, update, draw. The frame hands the
// messages, the windows' step, the drawing and focus changes to the host
// (engine/app/AppHost.h).
#include "engine/app/InputMessage.h"
#include "engine/app/InputTranslation.h"

#include <cstdint>
#include <functional>

// Drains SDL's events, updates when the tick count changed, then draws and
// presents the frame. A frame that would show exactly what the frame
// presented last showed (the host keeps its frame and nothing it draws
// changed, no message came, the cursor is where it was, the window was not
// exposed, resized or refocused and kept its render targets) is neither
// drawn nor presented: the loop then waits for events instead, at most until
// the next thing the update advances is due.
void RunFrame();

// What the frames did since the program started (tests, measuring).
struct FrameCounts
{
    // Frames that got past their events (not ended by a quit).
    uint64_t frames = 0;
    // Frames drawn and presented.
    uint64_t presented = 0;
    // Frames that showed nothing new and waited for events instead.
    uint64_t waited = 0;
    // The longest the last of those waits could last, in milliseconds.
    uint32_t lastWaitMs = 0;
};
const FrameCounts& GetFrameCounts();
// The longest a frame waits for events: whatever waits for time without
// saying so (see TAppHost::SecondsUntilDue) is late by at most this much.
constexpr uint32_t kMaxIdleWaitMs = 500;

// Converts and routes one message; false when the program is to quit.
bool DispatchInputMessage(const InputMessage& message);

// Advances the services and the windows by dt seconds.
void UpdateFrame(float dt);
// Draws the windows and the cursor at the render scale.
void DrawFrame();
// Keeps the display awake while the game is full screen with the focus.
void KeepDisplayAwake();

// When ms > 0 every frame updates with exactly that step instead of the time
// since the previous frame, and a frame that shows nothing new does not
// wait (tests); 0 goes back to real time.
void SetFixedFrameStep(uint32_t ms);

// Receives every dispatched message after the host; for tests.
using InputObserver = std::function<void(const InputMessage&)>;
void SetInputObserver(InputObserver observer);
