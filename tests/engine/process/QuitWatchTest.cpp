// The main thread's quit watch: a quit waiting in SDL's queue among other
// events, or the game window found destroyed by another program, stops the
// work under the watch at its first step, events that are not a quit leave
// it running, and the queue keeps every event in its order for the loop.
#include "engine/process/QuitWatch.h"
#include "engine/display/WindowLoss.h"
#include "engine/work/WorkStop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

SDL_Event QueuedKeyDown(SDL_Keycode sym, uint16_t mod)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event QueuedWindowEvent(uint8_t event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

SDL_Event QueuedOfType(uint32_t type)
{
    SDL_Event e{};
    e.type = type;
    return e;
}

SDL_Event QueuedMotion(int x)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    return e;
}

struct QueueCase
{
    const char* name;
    std::vector<SDL_Event> events;
    bool quit;
    // The window was found destroyed by another program.
    bool windowLost = false;
};

void PrintTo(const QueueCase& c, std::ostream* os)
{
    *os << c.name;
}

const QueueCase kQueues[] = {
    {"Empty", {}, false},
    {"InputOnly", {QueuedMotion(1), QueuedKeyDown(SDLK_a, KMOD_NONE), QueuedMotion(2)}, false},
    {"F4WithoutAlt", {QueuedKeyDown(SDLK_F4, KMOD_NONE), QueuedKeyDown(SDLK_F4, KMOD_LCTRL)}, false},
    {"AltWithAnotherKey", {QueuedKeyDown(SDLK_F5, KMOD_LALT)}, false},
    {"OtherWindowEvents", {QueuedWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), QueuedWindowEvent(SDL_WINDOWEVENT_MINIMIZED)}, false},
    {"QuitEvent", {QueuedMotion(1), QueuedOfType(SDL_QUIT), QueuedMotion(2)}, true},
    {"WindowClose", {QueuedWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), QueuedMotion(1), QueuedWindowEvent(SDL_WINDOWEVENT_CLOSE)}, true},
    {"LeftAltF4", {QueuedKeyDown(SDLK_a, KMOD_NONE), QueuedKeyDown(SDLK_F4, KMOD_LALT), QueuedMotion(3)}, true},
    {"RightAltF4", {QueuedKeyDown(SDLK_F4, KMOD_RALT | KMOD_SHIFT)}, true},
    {"WindowLostAmongInput", {QueuedMotion(1), QueuedKeyDown(SDLK_a, KMOD_NONE)}, true, true},
    {"WindowLostWithNothingQueued", {}, true, true},
};

// A fingerprint of an event for comparing queues: its type and the field the
// case set.
std::vector<long> Fingerprint(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
        return {static_cast<long>(e.type), static_cast<long>(e.key.keysym.sym), static_cast<long>(e.key.keysym.mod)};
    case SDL_WINDOWEVENT:
        return {static_cast<long>(e.type), static_cast<long>(e.window.event)};
    case SDL_MOUSEMOTION:
        return {static_cast<long>(e.type), static_cast<long>(e.motion.x)};
    default:
        return {static_cast<long>(e.type)};
    }
}

class QuitWatchTest : public ::testing::TestWithParam<QueueCase>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        SetWindowLostForTest(false);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

TEST_P(QuitWatchTest, AQueuedQuitStopsTheWorkAtItsFirstStepAndTheQueueIsKept)
{
    std::vector<SDL_Event> pushed = GetParam().events;
    for (SDL_Event& e : pushed)
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    SetWindowLostForTest(GetParam().windowLost);

    bool seen = false;
    int stepsTaken = 0;
    {
        const TQuitWatchScope watch;
        // Work of twice the steps between two looks at the queue.
        for (long step = 0; step < 2 * TQuitWatch::kStepsPerLook; ++step) {
            if (WorkStopRequested())
                break;
            ++stepsTaken;
        }
        seen = watch.QuitSeen();
    }
    EXPECT_EQ(seen, GetParam().quit);
    EXPECT_EQ(stepsTaken, GetParam().quit ? 0 : 2 * TQuitWatch::kStepsPerLook);
    // Outside the scope nothing looks.
    EXPECT_FALSE(WorkStopRequested());

    std::vector<std::vector<long>> expected;
    for (const SDL_Event& e : GetParam().events)
        expected.push_back(Fingerprint(e));
    std::vector<std::vector<long>> left;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The video driver's own events (none from the dummy driver) are not
        // the case's.
        if (e.type == SDL_KEYDOWN || e.type == SDL_WINDOWEVENT || e.type == SDL_MOUSEMOTION || e.type == SDL_QUIT)
            left.push_back(Fingerprint(e));
    }
    EXPECT_EQ(left, expected) << "the queue lost or reordered events";
}

INSTANTIATE_TEST_SUITE_P(Queues, QuitWatchTest, ::testing::ValuesIn(kQueues),
                         [](const ::testing::TestParamInfo<QueueCase>& info) { return info.param.name; });

} // namespace
