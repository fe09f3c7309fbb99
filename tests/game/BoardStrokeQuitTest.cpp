// Quitting (each of the quit ways) with the mouse button still
// held in the middle of a stroke, through the real main loop and real SDL
// events: the stroke ends as its release would for the regions it painted,
// so after a restart the picture shows every region the board showed
// painted before the quit, and play goes on from there as it would have
// after the release.
#include "game/RoadSupport.h"

#include "game/Board.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class BoardStrokeQuitTest : public RoadFixture, public ::testing::WithParamInterface<QuitWay>
{
protected:
    static std::vector<bool> CompleteColours() { return GetBoard()->mPicture.Model().colorComplete; }
};

TEST_P(BoardStrokeQuitTest, TheRegionsOfAStrokeHeldAtTheQuitAreKept)
{
    Start();
    SkipLogos();
    NewPlayer("Quinn");
    ASSERT_NO_FATAL_FAILURE(MapToMenu());
    ASSERT_NO_FATAL_FAILURE(OpenFirstPicture());
    TBoardMahjong* board = GetBoard();
    ASSERT_TRUE(PaintedRegions().empty());

    // Press on the first region of a colour, sweep over it and the others
    // but the last, and quit with the button still down.
    HeldStroke stroke;
    ASSERT_NO_FATAL_FAILURE(HoldStroke(stroke));
    const std::set<size_t>& swept = stroke.swept;
    const RegionSpot later = stroke.later;
    const std::set<size_t> shown = PaintedRegions();
    const std::vector<bool> completeShown = CompleteColours();
    ASSERT_EQ(shown, swept) << "the sweep painted other regions than it passed over";
    ASSERT_NO_FATAL_FAILURE(QuitAndStop(GetParam()));

    // The restart shows what the board showed.
    Start();
    SkipLogos();
    ASSERT_NO_FATAL_FAILURE(OpenFirstPicture());
    EXPECT_EQ(PaintedRegions(), shown);
    EXPECT_EQ(CompleteColours(), completeShown);

    // Played on: the region left over takes the colour as it would have
    // after the release.
    board = GetBoard();
    board->OnColorSelected(stroke.colour);
    for (int tips = 0; tips < 4 && DismissHint(later.x, later.y); ++tips) {
    }
    Tap(later.x, later.y);
    std::set<size_t> expected = swept;
    expected.insert(later.region);
    EXPECT_EQ(PaintedRegions(), expected);
}

INSTANTIATE_TEST_SUITE_P(Ways, BoardStrokeQuitTest, ::testing::ValuesIn(kQuitWays),
                         [](const ::testing::TestParamInfo<QuitWay>& info) { return std::string(info.param.name); });

} // namespace
