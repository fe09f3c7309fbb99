// The level-complete window on its own: the frame set of the preview type,
// and a run whose star count has no star images to reveal.
#include "game/Stages.h"
#include "game/Stars.h"
#include "game/UserInfo.h"
#include "game/screens/LevelComplete.h"
#include "game/screens/MainMenu.h"
#include "gui/MyImage.h"
#include "game/RoadSupport.h"

namespace {

// Each test gets the whole program running at its main menu, then puts a level-complete window
// straight onto the window manager with a hand-made result, so no picture has to be played to its
// end.
class LevelCompleteTest : public RoadFixture
{
protected:
    void SetUp() override
    {
        RoadFixture::SetUp();
        Start();
        // A fatal failure in SetUp makes gtest skip the test body, so no window is opened when the
        // main menu never comes up.
        ASSERT_TRUE(FramesUntil([] { return TopScreenAs<TMainMenu>() != nullptr; }, 2000));
    }
    // Passes default statistics, which suits tests that don't care which condition earned a star.
    // The level may be null.
    TLevelCompleteWindow* Open(const LevelResult& result, const TLevelInfoMosaic* level)
    {
        StarStats stats;
        auto* window = new TLevelCompleteWindow(result, level, stats, nullptr);
        GetWindowManager()->AddPopup(window, 0.0f);
        return window;
    }
};

TEST_F(LevelCompleteTest, StarsBeyondTheLevelsGroupAreNotRevealed)
{
    LevelResult result;
    result.won = true;
    result.score = 100;
    result.stars = 3;
    TLevelCompleteWindow* window = Open(result, nullptr);
    // With no level there is no star group, so the three stars have no images. The reveal must
    // still reach its end, with its index unmoved.
    ASSERT_TRUE(FramesUntil([&] { return window->state == TLevelCompleteWindow::kRevealDone; }));
    EXPECT_TRUE(window->earnedStarImages.empty());
    EXPECT_EQ(window->revealIndex, 0);
}

TEST_F(LevelCompleteTest, EarnedStarsShowOverTheirShapes)
{
    const TLevelInfoMosaic* level = GetLevel(0, 0, 0);
    ASSERT_NE(level, nullptr);
    LevelResult result;
    result.won = true;
    result.score = 100;
    result.stars = 2;
    TLevelCompleteWindow* window = Open(result, level);
    EXPECT_EQ(window->starShapes.size(), level->StarGroup(0).size());
    EXPECT_EQ(window->starLabels.size(), window->starShapes.size());
    // Shapes and labels follow the group's conditions, while images follow the result's count,
    // here 2.
    ASSERT_EQ(window->earnedStarImages.size(), 2u);
    ASSERT_TRUE(FramesUntil([&] { return window->state == TLevelCompleteWindow::kRevealDone; }));
    for (const StaticImage& star : window->earnedStarImages)
        EXPECT_TRUE(star.IsVisible());
}

TEST_F(LevelCompleteTest, EachEarnedStarSitsBesideTheConditionItWasEarnedBy)
{
    // Casual group of the first picture: "complete,2hint,2error".
    const TLevelInfoMosaic* level = GetLevel(0, 0, 0);
    ASSERT_NE(level, nullptr);
    // The rows below are indices into this list, so a changed level fails here first.
    ASSERT_EQ(level->StarGroup(0), (std::vector<std::string>{"complete", "2hint", "2error"}));
    GetUserInfo()->mDifficulty = 0;
    const struct
    {
        int hints;
        int errors;
        // Indices of the conditions met, in group order. With 3 hints and 0 errors, "2hint" fails
        // and "2error" holds, giving rows 0 and 2.
        std::vector<size_t> rows;
    } cases[] = {{3, 0, {0, 2}}, {0, 3, {0, 1}}, {3, 3, {0}}, {1, 1, {0, 1, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hints << " hints, " << c.errors << " errors");
        StarStats stats;
        stats.hints = c.hints;
        stats.errors = c.errors;
        LevelResult result;
        result.won = true;
        result.score = 100;
        result.stars = CountStarsMet(level->StarGroup(0), stats);
        ASSERT_EQ(result.stars, static_cast<int>(c.rows.size()));
        // Built without Open, because the star count alone can't tell which conditions were met;
        // the window needs these statistics.
        auto* window = new TLevelCompleteWindow(result, level, stats, nullptr);
        GetWindowManager()->AddPopup(window, 0.0f);
        ASSERT_EQ(window->earnedStarImages.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            // In the first case the second image (i = 1) must sit at shape 2, not at shape 1.
            const StaticImage& shape = window->starShapes[c.rows[i]];
            EXPECT_FLOAT_EQ(window->earnedStarImages[i].GetX(), shape.GetX()) << i;
            EXPECT_FLOAT_EQ(window->earnedStarImages[i].GetY(), shape.GetY()) << i;
        }
        // The window pointer must not be used after this.
        GetWindowManager()->DeleteAllPopups();
    }
}

TEST_F(LevelCompleteTest, PreviewTypeChoosesTheFrameSet)
{
    const struct
    {
        int type;
        const char* shown;
        const char* hidden;
    } cases[] = {{0, "imageframe", "imageframebig"}, {1, "imageframebig", "imageframe"},
                 {2, "imageframebig15", "imageframebig"}};
    for (const auto& c : cases) {
        LevelResult result;
        result.previewType = c.type;
        TLevelCompleteWindow* window = Open(result, nullptr);
        // The cast gives null both for a missing child and for one of another type.
        auto* shown = dynamic_cast<TMyImage*>(window->FindChild(c.shown));
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->visible) << c.type;
        EXPECT_FALSE(window->FindChild(c.hidden)->visible) << c.type;
        // The visible flag alone would also pass for a frame whose picture had not loaded.
        EXPECT_TRUE(static_cast<bool>(shown->mainImage.texture)) << c.type;
        GetWindowManager()->DeleteAllPopups();
    }
}

} // namespace
