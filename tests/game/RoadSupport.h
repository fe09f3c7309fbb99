#pragma once
// Runs the whole game in this process against the shipped assets and drives
// it the way a player does: real SDL events (mouse, keys, typed text) through
// the frame loop with a fixed time step.
#include "app/GameHost.h"
#include "engine/EngineGlobals.h"
#include "engine/MainLoop.h"
#include "game/Board.h"
#include "game/screens/LogosWindow.h"
#include "game/screens/MainMenu.h"
#include "game/screens/RoomWindow.h"
#include "gui/FlyWindow.h"
#include "gui/TutorialWindow.h"
#include "gui/Window.h"
#include "gui/WindowManager.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

class RoadFixture : public ::testing::Test
{
protected:
    static constexpr float kStep = 0.02f;

    void SetUp() override
    {
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof(buffer)), nullptr);
        mOldCwd = buffer;
        mRun = mHome.Path() + "/run";
        std::filesystem::create_directories(mRun);
        std::filesystem::create_directory_symlink(std::string(RZ_SOURCE_DIR) + "/assets", mRun + "/assets");
        ASSERT_EQ(chdir(mRun.c_str()), 0);
    }

    void TearDown() override
    {
        Stop();
        EXPECT_EQ(chdir(mOldCwd.c_str()), 0);
    }

    void Start()
    {
        StartOptions options;
        options.keepWorkingDirectory = true;
        ASSERT_TRUE(StartProgram(options));
        SetFixedFrameStep(20);
        Frames(3);
    }

    void Stop()
    {
        SetFixedFrameStep(0);
        if (Globals().mApp)
            ShutdownProgram();
        Globals().mQuit = false;
        Globals().mScaleX = Globals().mScaleY = 1.0f;
    }

    void Frames(int n)
    {
        for (int i = 0; i < n && !Globals().mQuit; ++i)
            RunFrame();
    }

    // Runs frames until the condition holds (at most limit frames).
    bool FramesUntil(const std::function<bool()>& condition, int limit = 600)
    {
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            if (Globals().mQuit)
                return false;
            RunFrame();
        }
        return condition();
    }

    static void Push(SDL_Event event)
    {
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    // Design coordinates to the window's.
    static void ToWindow(int dx, int dy, int& wx, int& wy)
    {
        const EngineGlobals& g = Globals();
        wx = static_cast<int>((static_cast<float>(dx) + static_cast<float>(g.offsetx)) * g.mScaleX + 0.5f);
        wy = static_cast<int>((static_cast<float>(dy) + static_cast<float>(g.offsety)) * g.mScaleY + 0.5f);
    }

    static void MoveTo(int dx, int dy)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        ToWindow(dx, dy, e.motion.x, e.motion.y);
        Push(e);
    }

    static void ButtonEvent(uint32_t type, int dx, int dy)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = 1;
        ToWindow(dx, dy, e.button.x, e.button.y);
        Push(e);
    }

    // A click at a design point, then a few frames.
    void Click(int dx, int dy)
    {
        MoveTo(dx, dy);
        Frames(1);
        ButtonEvent(SDL_MOUSEBUTTONDOWN, dx, dy);
        Frames(1);
        ButtonEvent(SDL_MOUSEBUTTONUP, dx, dy);
        Frames(2);
    }

    // A click in the middle of a window (any depth).
    void ClickWindow(const TMyWindow* window)
    {
        ASSERT_NE(window, nullptr);
        int sx = 0, sy = 0;
        window->GetScreenPos(sx, sy);
        Click(sx + window->w / 2, sy + window->h / 2);
    }

    void Key(SDL_Keycode sym, uint16_t mod = 0)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        Push(e);
        e.type = SDL_KEYUP;
        Push(e);
        Frames(1);
    }

    // Typed text as the system delivers it: UTF-8 in one text event.
    void Type(const std::string& utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        ASSERT_LT(utf8.size(), sizeof(e.text.text));
        std::copy(utf8.begin(), utf8.end(), e.text.text);
        Push(e);
        Frames(1);
    }

    // The top dialog; a tutorial hint (window 26) does not count, since
    // clicks pass through it to the screen it explains.
    static TMyWindow* TopPopup()
    {
        TMyWindow* popup = GetWindowManager()->GetTopActivePopup();
        return popup && popup->id == 26 ? nullptr : popup;
    }
    static TMyWindow* TopScreen() { return GetWindowManager()->GetTopScreen(); }
    static bool NoTransition() { return GetWindowManager()->ActiveTransition() == nullptr; }

    template <class T>
    static T* TopScreenAs()
    {
        return NoTransition() ? dynamic_cast<T*>(TopScreen()) : nullptr;
    }

    // Past the logos (a click skips them) to the main menu.
    void SkipLogos()
    {
        ASSERT_TRUE(FramesUntil([] { return TopScreenAs<TLogosWindow>() || TopScreenAs<TMainMenu>(); }));
        if (TopScreenAs<TLogosWindow>()) {
            Frames(5);
            Click(683, 384);
        }
        ASSERT_TRUE(FramesUntil([] { return TopScreenAs<TMainMenu>() != nullptr; }));
    }

    // The top dialog once it stands still, when it is a T (null otherwise).
    template <class T>
    T* WaitPopup()
    {
        T* found = nullptr;
        FramesUntil([&] {
            auto* fly = dynamic_cast<TFlyWindow*>(TopPopup());
            found = fly && fly->IsStaying() ? dynamic_cast<T*>(fly) : nullptr;
            return found != nullptr;
        });
        return found;
    }

    static TMyWindow* Child(TMyWindow* window, const char* name)
    {
        return window ? window->FindChild(name) : nullptr;
    }

    // Until the board plays the picture and no dialog covers it.
    bool WaitPlaying(int picture)
    {
        return FramesUntil([picture] {
            return TopScreenAs<TRoomWindow>() && GetBoard()->mState == TBoardMahjong::kStatePlaying &&
                   GetBoard()->mPictureIndex == picture &&
                   (TopPopup() == nullptr || TopPopup() == FindTutorialWindow());
        });
    }

    TempDataHome mHome;
    std::string mOldCwd;
    std::string mRun;
};
