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
    // From the main menu of a player made before to the first picture.
    void OpenFirstPicture()
    {
        auto* menu = TopScreenAs<TMainMenu>();
        ASSERT_NE(menu, nullptr);
        ClickWindow(menu->playButton);
        WaitMap();
        OpenBox(0);
        ASSERT_TRUE(WaitPlaying(0));
    }

    // The indices of the painted regions of the board's picture.
    static std::set<size_t> PaintedRegions()
    {
        std::set<size_t> painted;
        const std::vector<ColorRegion>& regions = GetBoard()->mPicture.Model().regions;
        for (size_t i = 0; i < regions.size(); ++i)
            if (regions[i].painted)
                painted.insert(i);
        return painted;
    }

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

    // The colour with the most unpainted regions that show on screen, and
    // where each of them is drawn.
    struct Spot
    {
        size_t region;
        int x;
        int y;
    };
    const ColorRegion* first = board->mPicture.Model().regions.data();
    std::map<int, std::vector<Spot>> byColour;
    for (const auto& [region, at] : RegionPoints())
        byColour[region->number].push_back({static_cast<size_t>(region - first), at.first, at.second});
    const auto colour = std::max_element(byColour.begin(), byColour.end(), [](const auto& a, const auto& b) {
        return a.second.size() < b.second.size();
    });
    ASSERT_NE(colour, byColour.end());
    const std::vector<Spot>& sweep = colour->second;
    ASSERT_GE(sweep.size(), 3u) << "no colour with three regions to sweep over";
    // The last region is left for the play after the restore.
    const Spot later = sweep.back();
    std::set<size_t> swept;
    for (size_t i = 0; i + 1 < sweep.size(); ++i)
        swept.insert(sweep[i].region);
    board->OnColorSelected(colour->first);
    for (int tips = 0; tips < 4 && DismissHint(sweep.front().x, sweep.front().y); ++tips) {
    }

    // Press on the first region, sweep over it and the others but the last,
    // and quit with the button still down.
    MoveTo(sweep.front().x, sweep.front().y);
    ButtonEvent(SDL_MOUSEBUTTONDOWN, sweep.front().x, sweep.front().y);
    Frames(1);
    for (size_t i = 0; i + 1 < sweep.size(); ++i) {
        int wx = 0, wy = 0;
        ToWindow(sweep[i].x, sweep[i].y, wx, wy);
        Motion(wx + (i == 0 ? 1 : 0), wy, SDL_BUTTON_LMASK);
        Frames(1);
    }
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
    board->OnColorSelected(colour->first);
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
