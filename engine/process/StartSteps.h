#pragma once
// The start's own steps (the interface, the fonts, the sounds, the
// settings, ...) answer a quit as the frames do. Between two steps the start
// looks into SDL's event queue the way a long load does (engine/process/QuitWatch.h),
// leaving every event where it is, and ends there once a quit waits in it or
// a wait for a worker saw one: the main loop then takes the quit from the
// queue and the program shuts down as at any quit.

// After a step of the start: true when the start is to end here (logged
// once, naming the step).
bool QuitAfterStartStep(const char* step);

// Tests: called with the name of every step just done, before the look; null
// for none.
using StartStepHook = void (*)(const char* step);
void SetStartStepHookForTests(StartStepHook hook);

// Logs the line that says a step is done, then QuitAfterStartStep(line).
bool QuitAfterLoggedStep(const char* line);
