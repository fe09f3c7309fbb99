#pragma once
// Real SDL events for tests that drive windows through the frame loop: they
// go into SDL's queue, and the next frame translates and routes them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

class SdlEventDriver
{
protected:
    // Drops whatever an earlier test left in SDL's queue.
    static void FlushEvents()
    {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void Motion(int x, int y, uint32_t state = 0)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = state;
        Push(e);
    }
    // A left button press or release (one click).
    static void Button(uint32_t type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    // A right button press or release (one click).
    static void RightButton(uint32_t type, SDL_Point p)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_RIGHT;
        e.button.clicks = 1;
        e.button.x = p.x;
        e.button.y = p.y;
        Push(e);
    }
    static void Click(int x, int y)
    {
        Motion(x, y);
        Button(SDL_MOUSEBUTTONDOWN, x, y);
        Button(SDL_MOUSEBUTTONUP, x, y);
    }
    static void Focus(bool gained)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        Push(e);
    }
    static void Text(const char* text)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
        Push(e);
    }
};
