#pragma once
// The ways a player ends the game while it runs: SIGTERM (a session's end),
// closing the window, Alt+F4, SIGHUP (the terminal the game was started
// from closed), SIGQUIT (Ctrl+\ in that terminal); and the connection to
// the display lost, as Xlib would tell it. The game's handler turns a signal
// into SDL's quit event.
#include "engine/display/DisplayLoss.h"
#include "engine/app/EngineGlobals.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <unistd.h>

struct QuitWay
{
    const char* name;
    std::function<void()> quit;
    // The signal's name for a quit by signal, else null.
    const char* signal = nullptr;
};

// Whether the log tells of the way's quit as a quit by signal from this
// process does ("quit: SIGHUP from process 1234", the process's name may
// follow in brackets). True for the ways that are no signal.
inline bool LogTellsTheSender(const std::string& log, const QuitWay& way)
{
    if (!way.signal)
        return true;
    const std::string line = std::string("quit: ") + way.signal + " from process " + std::to_string(getpid());
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
        const size_t end = at + line.size();
        if ((at == 0 || log[at - 1] == '\n') && (end == log.size() || log[end] == '\n' || log[end] == ' '))
            return true;
    }
    return false;
}

inline void PrintTo(const QuitWay& way, std::ostream* os)
{
    *os << way.name;
}

inline void PushQuitEvent(SDL_Event e)
{
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// Sends the signal to this process, the game running in it.
inline void SignalTheGame(int signal)
{
    // Without the game's handler the signal would end the test program.
    struct sigaction action{};
    ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
    ASSERT_NE(action.sa_handler, SIG_DFL);
    ASSERT_NE(action.sa_handler, SIG_IGN);
    ASSERT_EQ(kill(getpid(), signal), 0);
}

inline const QuitWay kQuitWays[] = {
    {"Sigterm", [] { SignalTheGame(SIGTERM); }, "SIGTERM"},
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
    {"Sighup", [] { SignalTheGame(SIGHUP); }, "SIGHUP"},
    {"Sigquit", [] { SignalTheGame(SIGQUIT); }, "SIGQUIT"},
    // The next start clears the mark.
    {"DisplayLost", [] { SetDisplayLostForTest(true); }},
};
