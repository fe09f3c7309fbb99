#pragma once
// The ways a player ends the game while it runs: SIGTERM (SDL turns the
// signal into its quit event), closing the window, Alt+F4; and the
// connection to the display lost, as Xlib would tell it.
#include "engine/DisplayLoss.h"
#include "engine/EngineGlobals.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <unistd.h>

struct QuitWay
{
    const char* name;
    std::function<void()> quit;
};

inline void PrintTo(const QuitWay& way, std::ostream* os)
{
    *os << way.name;
}

inline void PushQuitEvent(SDL_Event e)
{
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

inline const QuitWay kQuitWays[] = {
    {"Sigterm",
     [] {
         // SDL turns the signal into a quit event; without its handler the
         // signal would end the test program.
         struct sigaction action{};
         ASSERT_EQ(sigaction(SIGTERM, nullptr, &action), 0);
         ASSERT_NE(action.sa_handler, SIG_DFL);
         ASSERT_EQ(kill(getpid(), SIGTERM), 0);
     }},
    {"WindowClosed",
     [] {
         SDL_Event e{};
         e.type = SDL_WINDOWEVENT;
         e.window.event = SDL_WINDOWEVENT_CLOSE;
         e.window.windowID = SDL_GetWindowID(Globals().mWindow);
         PushQuitEvent(e);
     }},
    {"AltF4",
     [] {
         SDL_Event e{};
         e.type = SDL_KEYDOWN;
         e.key.keysym.sym = SDLK_F4;
         e.key.keysym.mod = KMOD_LALT;
         PushQuitEvent(e);
     }},
    // The next start clears the mark.
    {"DisplayLost", [] { SetDisplayLostForTest(true); }},
};
