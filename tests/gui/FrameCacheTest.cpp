// The window manager's kept frame: a frame where nothing changed copies it
// and draws no window; any change a window reports (or any input, window
// list change, texture change or lost render target) shows on the very next
// frame; windows that don't answer for themselves are drawn every frame; and
// the pixels always equal those of drawing every window.
#include "engine/draw/DrawState.h"
#include "engine/app/InputMessage.h"
#include "engine/images/Renderer.h"
#include "gui/MyImage.h"
#include "gui/TextWidgets.h"
#include "gui/support/GuiTestEnv.h"
#include "gui/support/SwatchWindow.h"
#include "gui/ui/UITextRecords.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Swatch = SwatchWindow;

// Draws like its base but says nothing for itself.
class PlainSwatch : public Swatch
{
public:
    using Swatch::Swatch;
};

class FrameCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        screen = new TMyWindow();
        screen->SetRect(0, 0, 1366, 768);
        swatch = new Swatch(screen, 100, 100, 200, 120);
        image = new TMyImage(screen);
        TUIMyImage record;
        record.mImage = "gui/sliderback";
        record.mX = 400;
        record.mY = 300;
        image->ApplyRecord(record);
        TUIText text;
        text.mX = 600;
        text.mY = 500;
        text.mW = 300;
        text.mH = 40;
        label = CreateSimpleTextImage(text, screen);
        label->SetFont("default");
        label->SetText("Kept frame");
        GetWindowManager()->ShowScreen(screen, false, 0);
    }

    // One frame as the main loop draws it: cleared, then the windows.
    std::vector<uint32_t> Draw()
    {
        env.Canvas().Clear(10, 20, 30);
        GetWindowManager()->Draw();
        std::vector<uint32_t> pixels(static_cast<size_t>(1366 * 768));
        EXPECT_EQ(SDL_RenderReadPixels(env.Canvas().Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                       1366 * 4),
                  0);
        for (uint32_t& p : pixels)
            p &= 0xFFFFFFu;
        return pixels;
    }
    // The same frame with every window drawn (the kept frame is then made
    // anew by the next frame).
    std::vector<uint32_t> DrawUncached()
    {
        GetWindowManager()->SetFrameCache(false);
        std::vector<uint32_t> pixels = Draw();
        GetWindowManager()->SetFrameCache(true);
        return pixels;
    }
    uint64_t Composed() const { return GetWindowManager()->ComposedFrames(); }

    GuiTestEnv env;
    TMyWindow* screen = nullptr;
    Swatch* swatch = nullptr;
    TMyImage* image = nullptr;
    TSimpleTextImage* label = nullptr;
};

// The first frames settle what drawing itself sets (an image's placement
// is worked out as it is drawn): the frame after a change may be drawn once
// more, and from then on it is kept.
TEST_F(FrameCacheTest, AStillFrameDrawsNoWindowAndShowsTheSamePixels)
{
    Draw();
    const std::vector<uint32_t> first = Draw();
    ASSERT_TRUE(GetWindowManager()->ChangingWindow() == nullptr)
        << "a window of the screen does not keep still: " << GetWindowManager()->ChangingWindow()->name;
    const uint64_t composed = Composed();
    const int draws = swatch->draws;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Draw(), first) << "frame " << i;
        EXPECT_EQ(Composed(), composed) << "frame " << i;
    }
    EXPECT_EQ(swatch->draws, draws);
    EXPECT_EQ(DrawUncached(), first);
    EXPECT_EQ(swatch->draws, draws + 1);
}

TEST_F(FrameCacheTest, EveryChangeShowsOnTheNextFrame)
{
    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };
    TMyWindow* popup = nullptr;
    const std::vector<Change> changes = {
        {"colour", [&] { swatch->colour = ColorRGBA(0.9f, 0.1f, 0.1f, 1.0f); }},
        {"moved", [&] { swatch->x += 17; }},
        {"resized", [&] { swatch->w -= 40; }},
        {"alpha of the parent", [&] { screen->alpha = 0.5f; }},
        {"alpha back", [&] { screen->alpha = 1.0f; }},
        {"hidden", [&] { swatch->visible = false; }},
        {"shown", [&] { swatch->visible = true; }},
        {"image tinted", [&] { image->tint = ColorRGBA(1.0f, 0.3f, 0.3f, 1.0f); }},
        {"image moved inside", [&] { image->mainX = 25; }},
        {"text", [&] { label->SetText("Drawn anew"); }},
        {"text colour", [&] {
             label->useCustomColor = true;
             label->customColor = ColorRGBA(1.0f, 1.0f, 0.0f, 1.0f);
         }},
        {"child added", [&] { new Swatch(screen, 900, 100, 50, 50); }},
        {"child deleted", [&] { delete screen->ReleaseChild(screen->Children().back().get()); }},
        {"pop-up opened", [&] {
             popup = new Swatch(nullptr, 300, 200, 400, 300);
             GetWindowManager()->AddPopup(popup, 0.0f);
         }},
        {"pop-up closed", [&] { delete GetWindowManager()->RemoveWindow(popup); }},
        {"pointer moved", [&] { GetWindowManager()->HandleMessage(InputMessage{kMsgMouseMove, 0, 5, 5}); }},
        {"texture pixels changed", [] { NoteTextureContentChanged(); }},
        {"render targets lost", [] { GetWindowManager()->ReloadRenderTargets(); }},
    };
    Draw();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        Draw();
        Draw();
        const uint64_t before = Composed();
        change.apply();
        const std::vector<uint32_t> next = Draw();
        EXPECT_EQ(Composed(), before + 1) << "the change was not drawn";
        EXPECT_EQ(DrawUncached(), next);
        EXPECT_EQ(Draw(), next);
        const uint64_t settled = Composed();
        EXPECT_EQ(Draw(), next);
        EXPECT_EQ(Composed(), settled) << "still drawn two frames after the change";
    }
}

TEST_F(FrameCacheTest, WindowsThatChangeByThemselvesAreDrawnEveryFrame)
{
    struct Case
    {
        const char* what;
        std::function<Swatch*()> make;
    };
    const std::vector<Case> cases = {
        {"a subclass that does not answer for itself",
         [&] { return new PlainSwatch(screen, 700, 100, 60, 60); }},
        {"a window that animates", [&] {
             auto* s = new Swatch(screen, 700, 100, 60, 60);
             s->animating = true;
             return s;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Swatch* changing = c.make();
        Draw();
        EXPECT_EQ(GetWindowManager()->ChangingWindow(), changing);
        const int draws = changing->draws;
        const uint64_t composed = Composed();
        uint32_t previous = 0;
        for (int i = 0; i < 3; ++i) {
            // Its colour changes with nothing telling the manager.
            changing->colour = ColorRGBA(0.3f * static_cast<float>(i), 0.5f, 0.5f, 1.0f);
            const uint32_t shown = Draw()[static_cast<size_t>(130 * 1366 + 730)];
            if (i > 0) {
                EXPECT_NE(shown, previous) << "frame " << i;
            }
            previous = shown;
        }
        EXPECT_EQ(changing->draws, draws + 3);
        EXPECT_EQ(Composed(), composed + 3);
        delete screen->ReleaseChild(changing);
    }
    Draw();
    Draw();
    const uint64_t composed = Composed();
    Draw();
    EXPECT_EQ(Composed(), composed) << "still again once the changing window is gone";
}

TEST_F(FrameCacheTest, OffDrawsEveryWindowInEveryFrame)
{
    GetWindowManager()->SetFrameCache(false);
    const int draws = swatch->draws;
    const uint64_t composed = Composed();
    Draw();
    Draw();
    EXPECT_EQ(swatch->draws, draws + 2);
    EXPECT_EQ(Composed(), composed + 2);
    GetWindowManager()->SetFrameCache(true);
}

} // namespace
