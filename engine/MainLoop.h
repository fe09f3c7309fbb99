#pragma once
// One frame of the program: events in, update, draw. The frame hands the
// messages, the windows' step, the drawing and focus changes to the host
// (engine/AppHost.h).
#include "engine/InputMessage.h"
#include "engine/InputTranslation.h"

#include <cstdint>
#include <functional>

// Drains SDL's events, updates when the tick count changed and draws.
void RunFrame();

// Converts and routes one message; false when the program is to quit.
bool DispatchInputMessage(const InputMessage& message);

// Advances the services and the windows by dt seconds.
void UpdateFrame(float dt);
// Draws the windows and the cursor at the render scale.
void DrawFrame();
// Keeps the display awake while the game is full screen with the focus.
void KeepDisplayAwake();

// When ms > 0 every frame updates with exactly that step instead of the time
// since the previous frame (tests); 0 goes back to real time.
void SetFixedFrameStep(uint32_t ms);

// Receives every dispatched message after the host; for tests.
using InputObserver = std::function<void(const InputMessage&)>;
void SetInputObserver(InputObserver observer);
