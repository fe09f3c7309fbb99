// The stage map through the whole program's frame loop, with real SDL events
// and a fixed step: a still map draws no window and presents nothing, and
// every change (hover, press, a press dragged off, a page or mode change, a
// lock, a tip, previews made anew) shows on the very next frame with the
// same pixels as drawing every window.
#include "RoadSupport.h"

#include "game/UserInfo.h"
#include "gui/support/FramePixels.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class MapCacheTest : public RoadFixture
{
protected:
    void SetUp() override
    {
        RoadFixture::SetUp();
        Start(20);
        SkipLogos();
        NewPlayer("Tester");
        WaitMap();
        map = TopScreenAs<TMapWindow>();
        ASSERT_NE(map, nullptr);
    }
    // A new player's first tip comes up over the map; once closed it stays
    // away. The map's tip passes its closing click on to the map, so it is
    // closed below the page dots, where the map has nothing to press.
    void CloseFirstTip()
    {
        ASSERT_TRUE(FramesUntil([] { return FindTutorialWindow() && FindTutorialWindow()->IsHintUp(); }));
        Click(683, 750);
        ASSERT_TRUE(FramesUntil([] { return !FindTutorialWindow() || !FindTutorialWindow()->IsHintUp(); }));
        Settle();
    }

    // Frames until the map keeps its frame: one goes by unpresented.
    void Settle()
    {
        for (int i = 0; i < 600; ++i) {
            const uint64_t before = GetFrameCounts().presented;
            RunFrame();
            if (GetFrameCounts().presented == before)
                return;
        }
        FAIL() << "the map keeps changing: "
               << (GetWindowManager()->ChangingWindow() ? GetWindowManager()->ChangingWindow()->name : "no window");
    }
    // The frame the loop left on screen, the same frame drawn again and
    // drawn with every window must agree.
    void CompareShown(const std::string& what)
    {
        SCOPED_TRACE(what);
        const std::vector<uint32_t> shown = ReadFramePixels();
        const std::vector<uint32_t> again = RedrawFrame();
        const std::vector<uint32_t> drawn = RedrawEveryWindow();
        EXPECT_EQ(FrameDifference(shown, drawn), "");
        EXPECT_EQ(FrameDifference(again, drawn), "");
    }
    using RoadFixture::MoveTo;
    static void MoveTo(SDL_Point p) { RoadFixture::MoveTo(p.x, p.y); }
    // The pointer moves to the design point, presses and lets go, all
    // before the next frame.
    static void ClickIn(SDL_Point p)
    {
        MoveTo(p);
        ButtonEvent(SDL_MOUSEBUTTONDOWN, p.x, p.y);
        ButtonEvent(SDL_MOUSEBUTTONUP, p.x, p.y);
    }
    static SDL_Point BoxCentre(const TLayoutItem& box) { return {box.x + box.w / 2, box.y + box.h / 2}; }
    static SDL_Point WindowCentre(const TMyWindow* w)
    {
        int sx = 0, sy = 0;
        w->GetScreenPos(sx, sy);
        return {sx + w->w / 2, sy + w->h / 2};
    }

    TMapWindow* map = nullptr;
};

// Before its first tip, the still map waits for the tip's countdown and
// no longer: the tip shows when it is due.
TEST_F(MapCacheTest, AStillMapWaitsForItsFirstTip)
{
    // Still, with less than the longest wait left.
    ASSERT_TRUE(FramesUntil([&] {
        const uint64_t presented = GetFrameCounts().presented;
        RunFrame();
        return GetFrameCounts().presented == presented && map->tipCountdown1 < 0.3f;
    }));
    ASSERT_GT(map->tipCountdown1, 0.0f) << "the tip was due before the map stood still";
    const float countdown = map->tipCountdown1;
    // The windows wait for the countdown (the music's fade may wake the
    // loop sooner).
    EXPECT_NEAR(GetWindowManager()->SecondsUntilDue(), countdown, 1e-4f);
    EXPECT_LE(static_cast<float>(GetFrameCounts().lastWaitMs), countdown * 1000.0f + 1.0f);
    const int steps = static_cast<int>(countdown / kStep) + 2;
    for (int i = 0; i < steps && !(FindTutorialWindow() && FindTutorialWindow()->IsHintUp()); ++i)
        RunFrame();
    EXPECT_TRUE(FindTutorialWindow() && FindTutorialWindow()->IsHintUp());
}

TEST_F(MapCacheTest, AStillMapDrawsNoWindowAndPresentsNothing)
{
    CloseFirstTip();
    TMyWindowManager* manager = GetWindowManager();
    EXPECT_EQ(manager->ChangingWindow(), nullptr);
    const uint64_t composed = manager->ComposedFrames();
    const uint64_t presented = GetFrameCounts().presented;
    const std::vector<uint32_t> before = ReadFramePixels();
    for (int i = 0; i < 5; ++i)
        RunFrame();
    EXPECT_EQ(manager->ComposedFrames(), composed);
    EXPECT_EQ(GetFrameCounts().presented, presented);
    EXPECT_EQ(FrameDifference(ReadFramePixels(), before), "");
    EXPECT_EQ(FrameDifference(RedrawEveryWindow(), before), "");
    // The backdrop, an image without alpha channel, is known opaque: drawn
    // whole, it is copied without blending.
    ASSERT_TRUE(map->background.GetTexture());
    EXPECT_TRUE(map->background.GetTexture()->IsOpaque());
}

TEST_F(MapCacheTest, EveryChangeShowsOnTheNextFrame)
{
    CloseFirstTip();
    ASSERT_GE(map->ShownBoxes().size(), 2u);
    const SDL_Point first = BoxCentre(*map->ShownBoxes()[0]);
    const SDL_Point second = BoxCentre(*map->ShownBoxes()[1]);
    const SDL_Point between{first.x, map->ShownBoxes()[0]->y - 20};
    struct Step
    {
        const char* what;
        std::function<void()> events;
        // Frames compared; the map then settles and keeps its frame, unless
        // a tip stays up (its arrow blinks).
        int frames;
        bool settles = true;
    };
    const std::vector<Step> steps = {
        {"hover a box", [&] { MoveTo(first.x, first.y); }, 2},
        {"hover the next one", [&] { MoveTo(second.x, second.y); }, 2},
        {"press it", [&] { ButtonEvent(SDL_MOUSEBUTTONDOWN, second.x, second.y); }, 2},
        {"drag the press off it", [&] { MoveTo(between.x, between.y); }, 2},
        {"let go between the boxes", [&] { ButtonEvent(SDL_MOUSEBUTTONUP, between.x, between.y); }, 2},
        {"hover the next page's arrow", [&] { MoveTo(WindowCentre(map->nextButton)); }, 2},
        {"a locked page with its tip", [&] { ClickIn(WindowCentre(map->nextButton)); }, 40, false},
        {"the tip closed", [&] { ClickIn({683, 750}); }, 40},
        {"back to the open page", [&] { ClickIn(WindowCentre(map->prevButton)); }, 3},
        {"the other mode's page", [&] { ClickIn(WindowCentre(map->mixedButton)); }, 6},
        {"previews made anew", [&] { map->ReloadRenderTargets(); }, 6},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const uint64_t presented = GetFrameCounts().presented;
        const uint64_t composed = GetWindowManager()->ComposedFrames();
        step.events();
        for (int i = 0; i < step.frames; ++i) {
            RunFrame();
            if (i == 0) {
                EXPECT_EQ(GetFrameCounts().presented, presented + 1);
                EXPECT_EQ(GetWindowManager()->ComposedFrames(), composed + 1);
            }
            CompareShown(std::string(step.what) + ", frame " + std::to_string(i));
        }
        if (!step.settles)
            continue;
        // Once it is still, the map keeps its frame again.
        Settle();
        const uint64_t kept = GetWindowManager()->ComposedFrames();
        RunFrame();
        EXPECT_EQ(GetWindowManager()->ComposedFrames(), kept);
        CompareShown(std::string(step.what) + ", settled");
        // Drawing every window for the comparison let go of the kept frame.
        Settle();
    }
    EXPECT_TRUE(TopScreenAs<TMapWindow>() != nullptr) << "the map was left";
    EXPECT_EQ(GetUserInfo()->mMode, 1);
}

} // namespace
