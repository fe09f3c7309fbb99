// The frame loop at rest, driven with real SDL events and a fixed step: a
// frame that would show what the last presented frame shows is neither
// drawn nor presented, and the loop waits for events instead (for as long as
// nothing the update runs is due); any message, a window that changes, an
// exposed, resized or refocused window and lost render targets bring one
// present, whose pixels are those of drawing every window.
#include "engine/app/MainLoop.h"
#include "engine/app/Messages.h"
#include "gui/support/GuiTestEnv.h"
#include "gui/support/SdlEvents.h"
#include "gui/support/SwatchWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class FramePresentTest : public ::testing::Test, protected SdlEventDriver
{
protected:
    void SetUp() override
    {
        FlushEvents();
        screen = new TMyWindow();
        screen->SetRect(0, 0, 1366, 768);
        swatch = new SwatchWindow(screen, 100, 100, 200, 120);
        GetWindowManager()->ShowScreen(screen, false, 0);
        SetFixedFrameStep(16);
    }
    void TearDown() override
    {
        SetFixedFrameStep(0);
        FlushEvents();
    }

    std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(1366 * 768));
        EXPECT_EQ(SDL_RenderReadPixels(env.Canvas().Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                       1366 * 4),
                  0);
        return pixels;
    }
    // The frame as drawing every window gives it, on a cleared canvas; the
    // canvas is left as it was.
    std::vector<uint32_t> FullRedraw()
    {
        const std::vector<uint32_t> shown = Pixels();
        GetWindowManager()->SetFrameCache(false);
        env.Canvas().Clear();
        DrawFrame();
        const std::vector<uint32_t> drawn = Pixels();
        GetWindowManager()->SetFrameCache(true);
        SDL_Texture* back = SDL_CreateTexture(env.Canvas().Renderer(), SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_STATIC, 1366, 768);
        SDL_UpdateTexture(back, nullptr, shown.data(), 1366 * 4);
        SDL_RenderSetScale(env.Canvas().Renderer(), 1.0f, 1.0f);
        SDL_RenderCopy(env.Canvas().Renderer(), back, nullptr, nullptr);
        SDL_DestroyTexture(back);
        return drawn;
    }
    static uint64_t Presented() { return GetFrameCounts().presented; }
    static uint64_t Waited() { return GetFrameCounts().waited; }
    // Frames until one is not presented (the kept frame is settled).
    void Settle()
    {
        for (int i = 0; i < 10; ++i) {
            const uint64_t before = Presented();
            RunFrame();
            if (Presented() == before)
                return;
        }
        FAIL() << "the screen never keeps still";
    }

    GuiTestEnv env;
    TMyWindow* screen = nullptr;
    SwatchWindow* swatch = nullptr;
};

TEST_F(FramePresentTest, AStillScreenIsNeitherDrawnNorPresentedAndTheLoopWaits)
{
    Settle();
    const std::vector<uint32_t> shown = Pixels();
    const uint64_t presented = Presented();
    const uint64_t waited = Waited();
    const uint64_t composed = GetWindowManager()->ComposedFrames();
    const int draws = swatch->draws;
    for (int i = 0; i < 5; ++i)
        RunFrame();
    EXPECT_EQ(Presented(), presented);
    EXPECT_EQ(Waited(), waited + 5);
    EXPECT_EQ(GetWindowManager()->ComposedFrames(), composed);
    EXPECT_EQ(swatch->draws, draws);
    // Nothing is due: the longest wait.
    EXPECT_EQ(GetFrameCounts().lastWaitMs, kMaxIdleWaitMs);
    // What is on screen is the frame presented last, which is the screen.
    EXPECT_EQ(Pixels(), shown);
    EXPECT_EQ(FullRedraw(), shown);
}

TEST_F(FramePresentTest, EachMessageAndWindowEventBringsOnePresentOfTheWholeFrame)
{
    auto windowEvent = [](uint8_t kind) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        Push(e);
    };
    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"pointer moved", [] { Motion(500, 400); }},
        {"key pressed", [] {
             SDL_Event e{};
             e.type = SDL_KEYDOWN;
             e.key.keysym.sym = SDLK_a;
             Push(e);
         }},
        {"window exposed", [&] { windowEvent(SDL_WINDOWEVENT_EXPOSED); }},
        {"window resized", [&] { windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED); }},
        {"window shown", [&] { windowEvent(SDL_WINDOWEVENT_SHOWN); }},
        {"focus lost", [] { Focus(false); }},
        {"focus back", [] { Focus(true); }},
        {"render targets lost", [] {
             SDL_Event e{};
             e.type = SDL_RENDER_TARGETS_RESET;
             Push(e);
         }},
        {"a window changed its colour", [&] { swatch->colour = ColorRGBA(0.9f, 0.2f, 0.1f, 1.0f); }},
        {"a window opened", [&] { GetWindowManager()->AddPopup(new SwatchWindow(nullptr, 600, 300, 80, 80), 0.0f); }},
        {"texture pixels changed", [] { NoteTextureContentChanged(); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        Settle();
        const uint64_t presented = Presented();
        change.apply();
        RunFrame();
        EXPECT_EQ(Presented(), presented + 1);
        const std::vector<uint32_t> shown = Pixels();
        EXPECT_EQ(FullRedraw(), shown);
        // Still again within two frames, showing the same.
        RunFrame();
        RunFrame();
        const uint64_t settled = Presented();
        RunFrame();
        EXPECT_EQ(Presented(), settled);
        EXPECT_EQ(Pixels(), shown);
    }
}

TEST_F(FramePresentTest, AnimatingWindowsAndFramesNotKeptArePresentedEveryFrame)
{
    struct Case
    {
        const char* what;
        std::function<void(bool)> set;
    };
    const std::vector<Case> cases = {
        {"a window animates", [&](bool on) { swatch->animating = on; }},
        {"the kept frame is off", [](bool on) { GetWindowManager()->SetFrameCache(!on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settle();
        c.set(true);
        const uint64_t presented = Presented();
        const uint64_t waited = Waited();
        for (int i = 0; i < 4; ++i) {
            swatch->colour = ColorRGBA(0.2f * static_cast<float>(i), 0.5f, 0.5f, 1.0f);
            RunFrame();
            EXPECT_EQ(Presented(), presented + static_cast<uint64_t>(i) + 1) << "frame " << i;
            const std::vector<uint32_t> shown = Pixels();
            EXPECT_EQ(FullRedraw(), shown) << "frame " << i;
        }
        EXPECT_EQ(Waited(), waited);
        c.set(false);
    }
}

// A still frame waits until the first thing the update runs is due, in
// seconds of updates (here one fixed step each, so a delay that started
// counting down before the wait is up to a step shorter).
TEST_F(FramePresentTest, TheWaitEndsWhenSomethingTheUpdateRunsIsDue)
{
    struct Case
    {
        const char* what;
        std::function<void()> start;
        uint32_t waitMs;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, kMaxIdleWaitMs},
        {"a window's countdown", [&] { swatch->due = 0.125f; }, 125},
        {"a pop-up's start delay", [] {
             GetWindowManager()->AddPopup(new SwatchWindow(nullptr, 600, 300, 80, 80), 0.3f);
         }, 300},
        {"a delayed message", [] { TMessageManager::Instance()->Post("later", 0.2f); }, 200},
        {"a countdown beyond the longest wait", [&] { swatch->due = 3.0f; }, kMaxIdleWaitMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.start();
        Settle();
        EXPECT_LE(GetFrameCounts().lastWaitMs, c.waitMs);
        EXPECT_GE(GetFrameCounts().lastWaitMs + 2 * 16, c.waitMs);
        swatch->due = kNothingDue;
        // The pop-up shows once its delay has run out, the message goes.
        for (int i = 0; i < 30; ++i)
            RunFrame();
        EXPECT_TRUE(GetWindowManager()->Pending().empty());
        EXPECT_EQ(TMessageManager::Instance()->QueueSize(), 0u);
    }
    // A countdown of a paused window does not run, so nothing waits for it.
    swatch->due = 0.05f;
    GetWindowManager()->SetPausedAll(true);
    Settle();
    EXPECT_EQ(GetFrameCounts().lastWaitMs, kMaxIdleWaitMs);
    GetWindowManager()->SetPausedAll(false);
    Settle();
    EXPECT_EQ(GetFrameCounts().lastWaitMs, 50u);
}

} // namespace
