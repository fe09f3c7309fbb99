// A shipped picture played on the board through the window manager with the
// main loop's input messages: colour selection, painting by clicks and
// drags, refused wrong colours, hints, zoom and pan, completion, judging,
// the level-complete window and what follows it.
#include "BoardEnv.h"

#include "engine/files/Files.h"
#include "engine/text/Utf.h"
#include "game/Board.h"
#include "game/EffectGo.h"
#include "game/EffectRemover.h"
#include "game/QuadrelHintText.h"
#include "game/PalettePanel.h"
#include "game/PictureFile.h"
#include "game/Rewards.h"
#include "game/Stages.h"
#include "game/Tilesets.h"
#include "game/UserInfo.h"
#include "game/screens/LevelComplete.h"
#include "game/screens/RoomWindow.h"
#include "gui/Button.h"
#include "gui/FlyWindow.h"
#include "gui/MyImage.h"
#include "gui/TextWidgets.h"
#include "gui/WindowManager.h"
#include "gui/ui/UIInfoHolder.h"
#include "sound/SoundManager.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <filesystem>
#include <ostream>
#include <vector>

namespace {

TBoardMahjong* Board()
{
    return GetBoard();
}

// With sameColour true this finds a region numbered colour, with false one of any other number:
// for colour 3 that is 3, or else 0, 1, 2, 4 and so on. Returns null when none is left. The
// pointer leads into the loaded model, so don't keep it across a level start.
ColorRegion* FirstUnpainted(int colour, bool sameColour)
{
    for (ColorRegion& region : Board()->mPicture.Model().regions) {
        if (!region.painted && ((region.number == colour) == sameColour))
            return &region;
    }
    return nullptr;
}

// The hint list is searched by type, so other effects in it are passed over. Null means that no
// hint is in flight.
const EffectRemover* HintFlight()
{
    for (const TimedDrawList::Entry& entry : Board()->mHintList.Entries()) {
        if (auto* flight = dynamic_cast<const EffectRemover*>(entry.object))
            return flight;
    }
    return nullptr;
}

// Checks the kind as well as the type, because an EffectGo can carry other kinds. An entry counts
// even if it has not started yet.
bool HasLevelCompleteText()
{
    for (const TimedDrawList::Entry& entry : Board()->mMessageList.Entries()) {
        if (auto* effect = dynamic_cast<const EffectGo*>(entry.object))
            if (effect->Kind() == TBoardMahjong::kEffectLevelComplete)
                return true;
    }
    return false;
}

// The path comes from the picture now on the board. Tests that restart or leave the level take it
// beforehand and keep the string.
std::string ProgressFile()
{
    return ResolvePath(Board()->mPicture.GetProgressPath());
}

// Paints every remaining region, colour by colour, with clicks (and a drag
// for every second region). Stops after maxRegions paints (all when < 0).
void PaintRegions(BoardEnv& env, int maxRegions = -1)
{
    TBoardMahjong* board = Board();
    int painted = 0;
    // Colours with nothing left are skipped, so a second call carries on where a limited one
    // stopped.
    for (int colour = 0; colour < board->mPicture.Model().colorCount; ++colour) {
        if (!FirstUnpainted(colour, true))
            continue;
        // A failed ASSERT leaves this helper but not the test that called it, so callers check the
        // painted count or the completion themselves.
        ASSERT_TRUE(env.SelectColour(colour)) << "colour " << colour;
        // Searches again after each paint. The loop ends because the region just handled is
        // asserted to be painted and is not found again.
        while (ColorRegion* region = FirstUnpainted(colour, true)) {
            // Checked before painting, so the limit is exact: with 3, regions 0 and 2 are clicked,
            // region 1 is dragged, and the fourth is left alone.
            if (maxRegions >= 0 && painted >= maxRegions)
                return;
            int x = 0, y = 0;
            ASSERT_TRUE(env.PointOnRegion(*region, x, y));
            // Two equal points make a drag that stays inside the region, which covers painting by
            // drag without touching a neighbour.
            if (painted % 2 == 1)
                env.Drag({{x, y}, {x, y}});
            else
                env.Click(x, y);
            ASSERT_TRUE(region->painted) << "region at " << x << "," << y;
            ++painted;
        }
    }
}

// Every pixel of a palette swatch as last read back.
std::vector<uint32_t> SwatchPixels(const BoardEnv& env, const TColorsTableItem& item)
{
    std::vector<uint32_t> pixels;
    // Uses the swatch's place on screen, offsets included, in design units. Two results can be
    // compared only if the swatch has not moved in between, and the pixels are those of the last
    // ReadBack.
    const int left = static_cast<int>(item.x + item.offsetX), top = static_cast<int>(item.y + item.offsetY);
    for (int y = top; y < top + static_cast<int>(item.height); ++y)
        for (int x = left; x < left + static_cast<int>(item.width); ++x)
            pixels.push_back(env.PixelAtDesign(x, y));
    return pixels;
}

} // namespace

// Gives each test its own environment with the first picture of the first stage open in the normal
// game. SetUp already runs 0.1 s, which tests on elapsed time have to count in.
class BoardPlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = std::make_unique<BoardEnv>();
        GetUserInfo()->GetModeProgress().stage = 0;
        GetUserInfo()->GetModeProgress().picture = 0;
        // Chosen before the room opens, because the picture is loaded for the mode set at that
        // moment.
        Board()->mFreeMode = false;
        env->ShowRoom();
        env->Run(0.1f);
    }
    void TearDown() override { env.reset(); }

    std::unique_ptr<BoardEnv> env;
};

// One long game whose steps build on each other. It spends exactly one hint and makes exactly one
// mistake, and the three stars at the end depend on that, so another refused click or hint added
// along the way would change the result.
TEST_F(BoardPlay, PlaysAShippedPictureToCompletionWithRealInput)
{
    TBoardMahjong* board = Board();
    ASSERT_EQ(board->mState, TBoardMahjong::kStatePlaying);
    ASSERT_TRUE(board->mPicture.IsLoaded());
    ASSERT_GT(board->mPicture.Model().regions.size(), 1u);
    EXPECT_EQ(board->mStage, 0);
    EXPECT_EQ(board->mPictureIndex, 0);
    ASSERT_NE(board->mHintBtn, nullptr);
    ASSERT_NE(board->mColorsCompleteBtn, nullptr);
    // The caption shows painted regions over all regions, for example "0/40" for a fresh picture
    // with 40. A missing caption compares as empty text and fails here instead of crashing.
    EXPECT_EQ(board->mColorsCompleteBtn->caption ? board->mColorsCompleteBtn->caption->text : u"",
              Utf8ToUtf16("0/" + std::to_string(board->mPicture.Model().regions.size())));

    // A hint points at unpainted regions only.
    int hx = 0, hy = 0;
    ASSERT_TRUE(env->ControlCentre("hintbtn", hx, hy));
    env->Click(hx, hy);
    EXPECT_EQ(board->mHintsUsed, 1);
    EXPECT_EQ(GetRewardConnector().noHintLevels, 1);
    const EffectRemover* flight = HintFlight();
    ASSERT_NE(flight, nullptr);
    ASSERT_GE(flight->Targets().size(), 1u);
    EXPECT_LE(flight->Targets().size(), 5u);
    for (const Point& target : flight->Targets()) {
        // Wraps the target in a mouse event so that RegionAt, the lookup PointOnRegion also uses,
        // tells which region lies beneath it.
        WindowMouseEvent event;
        event.x = event.designX = target.x;
        event.y = event.designY = target.y;
        const ColorRegion* region = board->mPicture.RegionAt(event);
        ASSERT_NE(region, nullptr);
        EXPECT_FALSE(region->painted);
    }

    // A region of another colour is refused.
    const int selected = board->mPicture.Model().selectedColor;
    ColorRegion* other = FirstUnpainted(selected, false);
    ASSERT_NE(other, nullptr);
    int ox = 0, oy = 0;
    ASSERT_TRUE(env->PointOnRegion(*other, ox, oy));
    env->Click(ox, oy);
    EXPECT_FALSE(other->painted);
    EXPECT_EQ(board->mPicture.Model().mistakes, 1);

    // The wheel zooms over the picture and never over the palette; the fit
    // button restores the fit zoom.
    const float fit = board->mPicture.View().zoom;
    env->Wheel(500, 400, 1);
    // One wheel step adds 0.1 up to the limit: from 0.5 it gives 0.6, or 0.55 if maxZoom is 0.55.
    EXPECT_NEAR(board->mPicture.View().zoom, std::min(fit + 0.1f, board->mPicture.View().maxZoom), 1e-4f);
    const float zoomed = board->mPicture.View().zoom;
    // Ten units inside the palette's corner, so the pointer is over the palette and not over the
    // picture.
    const int px = static_cast<int>(board->mPalette.x + 10), py = static_cast<int>(board->mPalette.y + 10);
    env->Wheel(px, py, 1);
    EXPECT_FLOAT_EQ(board->mPicture.View().zoom, zoomed);
    // A right drag pans.
    const Point before = board->mPicture.GetPan();
    env->Drag({{500, 400}, {520, 410}, {540, 420}}, true);
    const Point after = board->mPicture.GetPan();
    // A change on either axis is enough, so the check also holds if the pan is limited in one
    // direction.
    EXPECT_TRUE(after.x != before.x || after.y != before.y);
    int rx = 0, ry = 0;
    ASSERT_TRUE(env->ControlCentre("rescalebtn", rx, ry));
    env->Click(rx, ry);
    // Besides the zoom, the button takes back the sideways pan made by the drag above.
    EXPECT_FLOAT_EQ(board->mPicture.View().zoom, board->mPicture.View().fitZoom);
    EXPECT_EQ(board->mPicture.GetPan().x, 0);

    // Half the regions, then a look at the screen.
    const int half = static_cast<int>(board->mPicture.Model().regions.size()) / 2;
    PaintRegions(*env, half);
    EXPECT_EQ(board->mPicture.CountPaintedRegions(), half);
    // Progress is on disk while the picture is still being played, not just after it is complete.
    EXPECT_TRUE(std::filesystem::exists(ProgressFile())) << ProgressFile();
    env->Frame();
    env->ReadBack();
    EXPECT_TRUE(env->SavePng(env->StartFolder() + "/board_midplay_1366x768.png"));
    EXPECT_FALSE(board->mCompleted);

    // Without a limit this paints what the first call left. The last region sets mCompleted at
    // once, well before the level is judged.
    PaintRegions(*env);
    EXPECT_TRUE(board->mPicture.AllColorsComplete());
    EXPECT_TRUE(board->mCompleted);
    EXPECT_TRUE(HasLevelCompleteText());
    EXPECT_FALSE(GetUserInfo()->GetModeProgress().flagA);

    // The completion text runs 2.5 s, then the level is judged once.
    env->Run(0.5f);
    env->ReadBack();
    EXPECT_TRUE(env->SavePng(env->StartFolder() + "/board_complete_1366x768.png"));
    // This makes 2.0 s since completion, short of the 2.5 s. The next second passes that mark, and
    // the half second after it shows that no second window follows.
    env->Run(1.5f);
    EXPECT_TRUE(env->levelCompleteWindows.empty());
    env->Run(1.0f);
    ASSERT_EQ(env->levelCompleteWindows.size(), 1u);
    EXPECT_EQ(board->mState, TBoardMahjong::kStateWon);
    env->Run(0.5f);
    EXPECT_EQ(env->levelCompleteWindows.size(), 1u);

    // Normal difficulty: "complete,1hint,1error" with one hint and one mistake.
    EXPECT_EQ(board->mResult.stars, 3);
    EXPECT_EQ(board->mResult.score, 100);
    EXPECT_TRUE(board->mResult.newBestScore);
    ModeProgress& progress = GetUserInfo()->GetModeProgress();
    const PictureResult* result = progress.GetResult(GetLevelIndex(0, 0, GetUserInfo()->mMode));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->score, 100);
    EXPECT_EQ(result->stars, 3);
    EXPECT_EQ(progress.totalScore, 100);
    // 1 means that the stage has a further picture; a stage's last picture gives 0.
    EXPECT_EQ(board->mAdvanceResult, 1);

    // Continue: the room window starts the next picture.
    env->levelCompleteWindows.back()->CloseWithResult(3);
    env->Run(1.5f);
    EXPECT_EQ(progress.picture, 1);
    EXPECT_EQ(board->mPictureIndex, 1);
    // The counts and flags of the finished level must not carry over into the next one.
    EXPECT_EQ(board->mState, TBoardMahjong::kStatePlaying);
    EXPECT_FALSE(board->mCompleted);
    EXPECT_EQ(board->mHintsUsed, 0);
}

// Needs no reference image: the swatch is compared with itself while its colour is selected, while
// another is, and after it is selected again. The frame is the difference expected between the
// first two.
TEST_F(BoardPlay, ThePicturesColourIsFramedInThePaletteFromTheStart)
{
    TBoardMahjong* board = Board();
    TColorsTableGrid& palette = board->mPalette;
    const int start = board->mPicture.Model().selectedColor;
    ASSERT_GE(palette.items.size(), 2u);
    ASSERT_GE(start, 0);
    ASSERT_LT(start, static_cast<int>(palette.items.size()));
    // The palette and the model each hold a selection, and both must agree before any click.
    EXPECT_EQ(palette.SelectedIndex(), start);
    const TColorsTableItem& item = palette.items[static_cast<size_t>(start)];
    env->Frame();
    env->ReadBack();
    const std::vector<uint32_t> atStart = SwatchPixels(*env, item);

    // Another colour takes the frame away from the swatch...
    ASSERT_TRUE(env->SelectColour(start == 0 ? 1 : 0));
    env->Run(0.2f);
    env->ReadBack();
    EXPECT_NE(SwatchPixels(*env, item), atStart) << "the starting colour's swatch showed no frame";

    // ...and choosing the colour again draws it as it was at the start.
    ASSERT_TRUE(env->SelectColour(start));
    env->Run(0.2f);
    env->ReadBack();
    EXPECT_EQ(SwatchPixels(*env, item), atStart);
}

TEST_F(BoardPlay, ReplayFromTheLevelCompleteWindowDeletesTheProgress)
{
    TBoardMahjong* board = Board();
    // One painted region is enough for a progress file, which the replay then has to delete.
    PaintRegions(*env, 1);
    const std::string file = ProgressFile();
    ASSERT_TRUE(std::filesystem::exists(file));
    // Ends the level without painting the rest. The 3 s that follow cover the completion text and
    // the judging.
    board->ForceComplete();
    env->Run(3.0f);
    ASSERT_EQ(env->levelCompleteWindows.size(), 1u);
    env->levelCompleteWindows.back()->CloseWithResult(1);
    env->Run(1.5f);
    // The file must go as well as the paint on the board, or the old regions could return when the
    // picture is opened next.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(board->mState, TBoardMahjong::kStatePlaying);
    EXPECT_EQ(board->mPictureIndex, 0);
    EXPECT_EQ(board->mPicture.CountPaintedRegions(), 0);
}

TEST_F(BoardPlay, TheMenuStaysShutWhileTheCompletedLevelRunsToItsJudging)
{
    TBoardMahjong* board = Board();
    int mx = 0, my = 0;
    // Looked up before the level completes, so the click below lands on the button's place
    // whatever state the button is in by then.
    ASSERT_TRUE(env->ControlCentre("menubtn", mx, my));
    board->ForceComplete();
    env->Run(0.2f);
    // Comes 0.2 s into the 2.5 s completion text. No menu may open, and the level must still be
    // judged on time and with its full score.
    env->Click(mx, my);
    EXPECT_TRUE(env->gameMenus.empty());
    env->Run(3.0f);
    EXPECT_EQ(env->levelCompleteWindows.size(), 1u);
    EXPECT_EQ(GetUserInfo()->GetModeProgress().GetResult(0)->score, 100);
}

TEST_F(BoardPlay, ReplayFromTheGameMenuRestartsThePictureOnTheBoard)
{
    TBoardMahjong* board = Board();
    PaintRegions(*env, 1);
    const std::string file = ProgressFile();
    int mx = 0, my = 0;
    ASSERT_TRUE(env->ControlCentre("menubtn", mx, my));
    env->Click(mx, my);
    ASSERT_EQ(env->gameMenus.size(), 1u);
    env->Run(1.0f);
    // A count and not a flag, so any value above zero means that the board is paused while the
    // menu is open.
    EXPECT_GT(board->mPauseCount, 0);
    // The game menu's result for a replay is 5; the level-complete window uses 1 for it.
    env->gameMenus.back()->CloseWithResult(5);
    env->Run(1.5f);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(board->mState, TBoardMahjong::kStatePlaying);
    EXPECT_EQ(board->mPicture.CountPaintedRegions(), 0);
}

TEST_F(BoardPlay, TheLastPictureOfAStageAdvancesOnceAndReplaysItself)
{
    TBoardMahjong* board = Board();
    ModeProgress& progress = GetUserInfo()->GetModeProgress();
    // Picture indices start at zero: with 12 levels the last is 11.
    const int last = GetStage(0, GetUserInfo()->mMode)->LevelCount() - 1;
    ASSERT_TRUE(board->StartLevel(0, last));
    // The level was started by index, so the stored position is set by hand to match what is on
    // the board.
    progress.stage = 0;
    progress.picture = last;
    board->ForceComplete();
    EXPECT_EQ(board->mAdvanceResult, 0);
    EXPECT_EQ(progress.stage, 1);
    // -1 says that the new stage is entered but none of its pictures has been played.
    // StartLevel(-1, -1) below turns it into picture 0.
    EXPECT_EQ(progress.picture, -1);
    // Completing again changes nothing: the advance is decided once.
    board->ForceComplete();
    // Goes straight to the judging step as well. A second advance would leave the stage at 2.
    board->ShowLevelComplete(board->mPicture);
    EXPECT_EQ(progress.stage, 1);
    EXPECT_EQ(board->mAdvanceResult, 0);

    env->Run(3.0f);
    ASSERT_EQ(env->levelCompleteWindows.size(), 1u);
    // Replay follows the picture on the board, not the stored position, which already points to
    // stage 1.
    env->levelCompleteWindows.back()->CloseWithResult(1);
    env->Run(1.5f);
    EXPECT_EQ(board->mStage, 0);
    EXPECT_EQ(board->mPictureIndex, last);
    EXPECT_EQ(board->mState, TBoardMahjong::kStatePlaying);

    // The stored position (a stage just entered) starts at its first picture.
    ASSERT_TRUE(board->StartLevel(-1, -1));
    EXPECT_EQ(board->mStage, 1);
    EXPECT_EQ(board->mPictureIndex, 0);
    // Indices past the lists are brought back inside them.
    ASSERT_TRUE(board->StartLevel(99, 99));
    EXPECT_LT(board->mStage, static_cast<int>(GetStageList(GetUserInfo()->mMode).size()));
    EXPECT_LT(board->mPictureIndex, GetStage(board->mStage, GetUserInfo()->mMode)->LevelCount());
}

// The click that ends a pause should not also paint. One press and one release are swallowed after
// resuming, and the same click made again takes effect.
TEST_F(BoardPlay, AfterAPauseThePressAndReleaseThatFollowAreIgnored)
{
    TBoardMahjong* board = Board();
    ColorRegion* region = FirstUnpainted(board->mPicture.Model().selectedColor, true);
    ASSERT_NE(region, nullptr);
    int x = 0, y = 0;
    ASSERT_TRUE(env->PointOnRegion(*region, x, y));
    board->SetPaused(true);
    const float elapsed = board->mElapsed;
    // Half a second of frames while paused must not add to the elapsed time.
    env->Run(0.5f);
    EXPECT_FLOAT_EQ(board->mElapsed, elapsed);
    board->SetPaused(false);
    env->Click(x, y);
    EXPECT_FALSE(region->painted);
    // The single click used up the whole skip: one for the press, one for the release.
    EXPECT_EQ(board->mInputSkip, 0);
    env->Click(x, y);
    EXPECT_TRUE(region->painted);
    EXPECT_GT(board->mElapsed, elapsed);
}

TEST_F(BoardPlay, TheElapsedTimeStopsWhenThePictureIsComplete)
{
    TBoardMahjong* board = Board();
    env->Run(1.0f);
    // SetUp ran 0.1 s and this test 1.0 s. The tolerance of 0.05 allows for about three frames of
    // 1/60 s.
    EXPECT_NEAR(board->mElapsed, 1.1f, 0.05f);
    PaintRegions(*env);
    ASSERT_TRUE(board->mElapsedFrozen);
    // Taken after the last region, so frames run for the completion text or the window must not
    // add to it.
    const float frozen = board->mElapsed;
    env->Run(1.0f);
    EXPECT_FLOAT_EQ(board->mElapsed, frozen);
}

// Error indicators shown by difficulty, unless the level names its own count.
struct IndicatorCase
{
    // Also becomes the end of the test's name, so it has to be unique in the list and made of
    // letters, digits or underscores.
    const char* name;
    int difficulty;
    // 0 means that the level names no count of its own and the difficulty decides.
    int levelMaxErrors;
    int shown;
};

// GoogleTest finds this by the argument's type and prints the case by name instead of by its raw
// bytes.
void PrintTo(const IndicatorCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the fixture with a parameter, so each case starts from a fresh environment and player.
class BoardIndicators : public BoardPlay, public ::testing::WithParamInterface<IndicatorCase>
{
};

TEST_P(BoardIndicators, ShowsTheDifficultysErrorCount)
{
    const IndicatorCase& c = GetParam();
    TBoardMahjong* board = Board();
    TUserInfo* user = GetUserInfo();
    user->mDifficulty = c.difficulty;
    // The difficulty's index and its settings are separate fields, and both have to change for the
    // switch to be complete.
    user->mDifficultySettings = *GetDifficultyRanges()->GetPreset(c.difficulty);
    board->mLevel->maxErrors = c.levelMaxErrors;
    // Writing the fields notifies nobody, so the listener is called by hand to make the board
    // adjust its indicators.
    user->mListener->OnSettingsChanged();
    ASSERT_EQ(board->mErrorIndicators.size(), 5u);
    int shown = 0;
    // The board keeps five indicators throughout and hides those it doesn't need, so the visible
    // ones are counted and not the list: expert shows 3 of 5.
    for (const TMyImage* indicator : board->mErrorIndicators)
        shown += indicator->visible ? 1 : 0;
    EXPECT_EQ(shown, c.shown);
    board->mLevel->maxErrors = 0;
}

// The last case sets casual, which alone would show 5, against a level count of 2, and the level
// wins. The function at the end turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Difficulties, BoardIndicators,
    ::testing::Values(IndicatorCase{"casual", 0, 0, 5}, IndicatorCase{"normal", 1, 0, 5},
                      IndicatorCase{"expert", 2, 0, 3}, IndicatorCase{"custom", 3, 0, 5},
                      IndicatorCase{"levelOverrides", 0, 2, 2}),
    [](const ::testing::TestParamInfo<IndicatorCase>& info) { return std::string(info.param.name); });

// Stars judged from the run for each difficulty's group of the first level.
struct StarsCase
{
    // Used as the test's name too, with the same limits as in IndicatorCase.
    const char* name;
    int difficulty;
    // Hints and mistakes are written straight to the board instead of being played out.
    int hints;
    int mistakes;
    int stars;
};

void PrintTo(const StarsCase& c, std::ostream* os)
{
    *os << c.name;
}

// As with the indicators, each case is judged on a fresh board.
class BoardStars : public BoardPlay, public ::testing::WithParamInterface<StarsCase>
{
};

// A run earns one star for completing, one for staying within the hint limit and one for staying
// within the error limit. Casual allows 2 of each, so 3 hints cost one star and leave 2; expert
// allows none, so one hint and one mistake leave 1.
TEST_P(BoardStars, JudgesTheRun)
{
    const StarsCase& c = GetParam();
    TBoardMahjong* board = Board();
    // The index alone picks the group of star conditions; the difficulty's settings can stay at
    // normal.
    GetUserInfo()->mDifficulty = c.difficulty;
    // The counts have to be in place before ForceComplete, since the level is judged from them
    // after that.
    board->mHintsUsed = c.hints;
    board->mPicture.Model().mistakes = c.mistakes;
    board->ForceComplete();
    env->Run(3.0f);
    ASSERT_EQ(env->levelCompleteWindows.size(), 1u);
    // The judging copies the counts into mStats, and the same stars must reach both the board's
    // result and the player's stored one.
    EXPECT_EQ(board->mStats.hints, c.hints);
    EXPECT_EQ(board->mStats.errors, c.mistakes);
    EXPECT_EQ(board->mResult.stars, c.stars);
    EXPECT_EQ(GetUserInfo()->GetModeProgress().GetResult(0)->stars, c.stars);
}

// Group of the first picture: casual "complete,2hint,2error", normal
// "complete,1hint,1error", expert and custom "complete,0hint,0error".
INSTANTIATE_TEST_SUITE_P(
    Runs, BoardStars,
    ::testing::Values(StarsCase{"casualClean", 0, 0, 0, 3}, StarsCase{"casualTwoEach", 0, 2, 2, 3},
                      StarsCase{"casualThreeHints", 0, 3, 0, 2}, StarsCase{"normalOneEach", 1, 1, 1, 3},
                      StarsCase{"normalTwoMistakes", 1, 0, 2, 2}, StarsCase{"expertOneHint", 2, 1, 0, 2},
                      StarsCase{"expertBoth", 2, 1, 1, 1}, StarsCase{"customClean", 3, 0, 0, 3}),
    [](const ::testing::TestParamInfo<StarsCase>& info) { return std::string(info.param.name); });

TEST_F(BoardPlay, EveryShippedTilesetLoadsItsTileImagesOnce)
{
    const auto& tilesets = GetTilesets();
    ASSERT_FALSE(tilesets.empty());
    for (size_t i = 0; i < tilesets.size(); ++i) {
        SelectTileset(static_cast<int>(i));
        TilesetRecord* current = GetCurrentTileset();
        // The selected tileset must be the list's own record and not a copy, or the loaded flag
        // and the images would belong to another object.
        ASSERT_EQ(current, tilesets[i].get());
        EXPECT_TRUE(current->loaded);
        for (const auto& tile : current->tiles) {
            // A tile may come without a sprite and then has no image to check.
            if (tile->sprite.empty())
                continue;
            ASSERT_FALSE(tile->image.GetTexture().IsEmpty()) << current->name << " " << tile->sprite;
            EXPECT_GT(tile->image.GetWidth(), 0) << tile->sprite;
        }
        // Selected again, the same textures stay.
        const TexturePtr first = current->tiles.front()->image.GetTexture();
        SelectTileset(static_cast<int>(i));
        EXPECT_EQ(current->tiles.front()->image.GetTexture(), first);
        // Drops the images together with the flag, so a later selection knows that it has to load
        // them again.
        ReleaseTileImages();
        EXPECT_FALSE(current->loaded);
        EXPECT_TRUE(current->tiles.front()->image.GetTexture().IsEmpty());
    }
    // A level start selects the level's tileset with its images.
    ASSERT_TRUE(Board()->StartLevel(0, 0));
    TilesetRecord* current = GetCurrentTileset();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->name, Board()->mLevel->tileset);
    EXPECT_TRUE(current->loaded);
}

// Has its own environment because the BoardPlay fixture is fixed at the default size. Clicks and
// lookups stay in design units, so the same helpers work unchanged at 1024x600.
TEST(BoardScreenshot, MidPlayAt1024x600)
{
    BoardEnv env(1024, 600);
    // Indices start at zero, so this is the fifth picture, late enough in the stage for the fly
    // hint.
    GetUserInfo()->GetModeProgress().picture = 4;
    GetBoard()->mFreeMode = false;
    env.ShowRoom();
    env.Run(0.1f);
    TBoardMahjong* board = GetBoard();
    ASSERT_TRUE(board->mPicture.IsLoaded());
    PaintRegions(env, static_cast<int>(board->mPicture.Model().regions.size()) / 2);
    env.Frame();
    env.ReadBack();
    EXPECT_TRUE(env.SavePng(env.StartFolder() + "/board_midplay_1024x600.png"));
    // The board's background fills the design area; the side panel shows.
    EXPECT_NE(env.PixelAtDesign(1190, 400), 0u);

    // From the third picture of the first stage on, a fly hint follows.
    env.Run(2.0f);
    // An entry that is merely queued does not count; it must have started, so that the hint is in
    // the screenshot below.
    bool bubble = false;
    for (const TimedDrawList::Entry& entry : board->mMessageList.Entries())
        bubble = bubble || (entry.started && dynamic_cast<const TQuadrelHintText*>(entry.object));
    EXPECT_TRUE(bubble);
    env.Frame();
    env.ReadBack();
    EXPECT_TRUE(env.SavePng(env.StartFolder() + "/board_flyhint_1024x600.png"));
}

// Compares the picked colour with the texture's own colour map, so no colour value is written into
// the test.
TEST_F(BoardPlay, TheBackgroundPickerTakesTheColourUnderALeftClick)
{
    TBoardMahjong* board = Board();
    TMyImage* picker = board->mBackColorPicker;
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->mainImage.texture && picker->mainImage.texture->HasColorMap());
    int sx = 0, sy = 0;
    picker->GetScreenPos(sx, sy);
    // The same offset serves as texel and as distance from the picker's corner, which holds as
    // long as the picker shows one texel per design unit.
    const int lx = 20, ly = 5;
    uint8_t rgb[3];
    ASSERT_TRUE(picker->mainImage.texture->RGBAt(lx, ly, rgb));

    // Another button than the left does nothing.
    const ColorRGBA before = board->mBackColor;
    env->RightClick(sx + lx, sy + ly);
    EXPECT_FLOAT_EQ(board->mBackColor.r, before.r);
    EXPECT_FLOAT_EQ(board->mBackColor.g, before.g);

    env->Click(sx + lx, sy + ly);
    // The texture gives 0 to 255 and the board keeps 0 to 1, so 51 becomes 0.2.
    EXPECT_FLOAT_EQ(board->mBackColor.r, rgb[0] / 255.0f);
    EXPECT_FLOAT_EQ(board->mBackColor.g, rgb[1] / 255.0f);
    EXPECT_FLOAT_EQ(board->mBackColor.b, rgb[2] / 255.0f);
    // The player's record keeps the place relative to the picker, not to the screen. The marker is
    // set from the same values.
    EXPECT_EQ(GetUserInfo()->mBackPickX, lx);
    EXPECT_EQ(GetUserInfo()->mBackPickY, ly);
    EXPECT_EQ(board->mBackMarkerX, lx);
    // The board fills its area with the picked colour.
    env->Frame();
    env->ReadBack();
    // Near the screen's corner, where the board's background can be seen.
    const uint32_t pixel = env->PixelAtDesign(4, 4);
    // The pixel is 0xAARRGGBB: 0xFF336699 gives red 51, green 102 and blue 153.
    EXPECT_EQ((pixel >> 16) & 255u, rgb[0]);
    EXPECT_EQ((pixel >> 8) & 255u, rgb[1]);
    EXPECT_EQ(pixel & 255u, rgb[2]);
}

TEST(BoardFreeMode, PaintsWithThePickedColourAndReplayDeletesTheFreeProgress)
{
    BoardEnv env;
    GetUserInfo()->GetModeProgress().picture = 1;
    TBoardMahjong* board = GetBoard();
    // Set before ShowRoom, so that the picture itself is loaded for free colouring, as the model's
    // flag confirms.
    board->mFreeMode = true;
    env.ShowRoom();
    env.Run(0.1f);
    ASSERT_TRUE(board->mPicture.Model().freeMode);
    ASSERT_NE(board->mFreeColorPicker, nullptr);
    EXPECT_TRUE(board->mFreeColorPicker->visible);
    // In this mode the free picker takes over from the palette, and the button that counts a
    // colour's regions is hidden.
    EXPECT_FALSE(board->mPalette.visible);
    ASSERT_NE(board->mColorCompleteBtn, nullptr);
    EXPECT_FALSE(board->mColorCompleteBtn->visible);

    TMyImage* picker = board->mFreeColorPicker;
    int sx = 0, sy = 0;
    picker->GetScreenPos(sx, sy);
    uint8_t rgb[3];
    ASSERT_TRUE(picker->mainImage.texture->RGBAt(30, 60, rgb));
    env.Click(sx + 30, sy + 60);
    // The board and the picture's model each hold the free colour. Red is checked in one and green
    // in the other, so a missing hand-over shows up.
    EXPECT_FLOAT_EQ(board->mFreeColor.r, rgb[0] / 255.0f);
    EXPECT_FLOAT_EQ(board->mPicture.Model().freeColor.g, rgb[1] / 255.0f);

    ColorRegion& region = board->mPicture.Model().regions.front();
    int x = 0, y = 0;
    ASSERT_TRUE(env.PointOnRegion(region, x, y));
    env.Click(x, y);
    ASSERT_TRUE(region.painted);
    // Allows for one step of 8-bit colour between the picked and the painted value.
    EXPECT_NEAR(region.appliedColor.r, rgb[0] / 255.0f, 1.0f / 255.0f);

    // Another colour, then a right click takes the region's colour back.
    env.Click(sx + 150, sy + 20);
    env.RightClick(x, y);
    EXPECT_NEAR(board->mFreeColor.r, region.appliedColor.r, 1e-6f);
    EXPECT_NEAR(board->mFreeColor.b, region.appliedColor.b, 1e-6f);
    uint8_t found[3];
    // Reads the texel at the place now marked. Several texels may share a colour, so the colour
    // has to match but not the place (30, 60).
    ASSERT_TRUE(picker->mainImage.texture->RGBAt(GetUserInfo()->mColorPickX, GetUserInfo()->mColorPickY, found));
    EXPECT_EQ(found[0], rgb[0]);
    EXPECT_EQ(found[1], rgb[1]);
    EXPECT_EQ(found[2], rgb[2]);

    // Free colouring keeps its progress in a file of its own, with a path derived from that of the
    // normal game.
    const std::string freeFile = ResolvePath(FreeProgressPath(board->mPicture.GetProgressPath()));
    ASSERT_TRUE(std::filesystem::exists(freeFile)) << freeFile;
    int mx = 0, my = 0;
    ASSERT_TRUE(env.ControlCentre("menubtn", mx, my));
    env.Click(mx, my);
    ASSERT_EQ(env.gameMenus.size(), 1u);
    env.Run(1.0f);
    env.gameMenus.back()->CloseWithResult(5);
    env.Run(1.5f);
    EXPECT_FALSE(std::filesystem::exists(freeFile));
    EXPECT_EQ(board->mPicture.CountPaintedRegions(), 0);
}

// Guards the player's results against being counted twice. The stored result gets a recognisable
// time, and the total and the reward counter are compared before and after the picture is opened
// again.
TEST_F(BoardPlay, AFinishedPictureOpenedAgainIsShownNotJudgedAgain)
{
    TBoardMahjong* board = Board();
    PaintRegions(*env);
    env->Run(3.0f);
    ASSERT_EQ(env->levelCompleteWindows.size(), 1u);
    ModeProgress& progress = GetUserInfo()->GetModeProgress();
    ASSERT_EQ(progress.totalScore, 100);
    PictureResult* result = progress.GetResult(GetLevelIndex(0, 0, GetUserInfo()->mMode));
    ASSERT_NE(result, nullptr);
    // A second judging would write the time of the new run over this, so finding 77 later shows
    // that the stored result was used as it is.
    result->time = 77;
    const int levelsCompleted = GetRewardConnector().levelsCompleted;
    env->levelCompleteWindows.back()->CloseWithResult(3);
    env->Run(1.5f);
    EXPECT_EQ(board->mPictureIndex, 1);

    // Chosen again on the map: the finished picture shows in its window
    // with the result it was given; nothing is judged or counted again, and
    // "next" leads on to the following picture.
    const int stars = result->stars;
    // The second pass opens a picture that was itself merely shown the time before, which must
    // make no difference.
    for (int again = 0; again < 2; ++again) {
        // Put back in each pass, because closing the window with 3 moved on to picture 1.
        progress.stage = 0;
        progress.picture = 0;
        ASSERT_TRUE(board->StartLevel(-1, -1));
        // Far less than the 2.5 s of the completion text: a finished picture goes straight to its
        // window.
        env->Run(0.5f);
        EXPECT_EQ(board->mPictureIndex, 0);
        EXPECT_TRUE(board->mPicture.AllColorsComplete());
        EXPECT_FALSE(HasLevelCompleteText());
        // One window comes from the real judging and one from each pass, so there are 2 and then
        // 3.
        ASSERT_EQ(env->levelCompleteWindows.size(), 2u + static_cast<size_t>(again));
        EXPECT_EQ(board->mResult.score, 100);
        EXPECT_EQ(board->mResult.time, 77);
        EXPECT_EQ(board->mResult.stars, stars);
        EXPECT_FALSE(board->mResult.freeColouring);
        // Runs well past the 2.5 s to catch a window or a result that would arrive late.
        env->Run(3.5f);
        EXPECT_EQ(env->levelCompleteWindows.size(), 2u + static_cast<size_t>(again));
        EXPECT_EQ(progress.totalScore, 100);
        EXPECT_EQ(result->time, 77);
        EXPECT_EQ(result->score, 100);
        EXPECT_EQ(result->stars, stars);
        // The position stays on the shown picture until its window is closed.
        EXPECT_EQ(progress.picture, 0);
        EXPECT_EQ(GetRewardConnector().levelsCompleted, levelsCompleted);
        env->levelCompleteWindows.back()->CloseWithResult(3);
        env->Run(1.5f);
        EXPECT_EQ(board->mPictureIndex, 1);
        EXPECT_EQ(board->mState, TBoardMahjong::kStatePlaying);
    }
}

// Follows a free picture from the first paint through the window, the next picture, a second
// opening and the stage's end, and checks after the main steps that the normal game's records are
// untouched.
TEST(BoardFreeMode, AFinishedFreePictureEarnsNoResultAndMovesNothing)
{
    BoardEnv env;
    TUserInfo* user = GetUserInfo();
    ModeProgress& progress = user->GetModeProgress();
    progress.stage = 0;
    progress.picture = 1;
    TBoardMahjong* board = GetBoard();
    board->mFreeMode = true;
    env.ShowRoom();
    env.Run(0.1f);
    ASSERT_TRUE(board->mPicture.Model().freeMode);
    // A copy and not a reference, or the later comparison would set the counters against
    // themselves.
    const TRewardConnector before = GetRewardConnector();

    // Any colour on every region.
    for (ColorRegion& region : board->mPicture.Model().regions) {
        // No colour is selected first. Free colouring knows no wrong colour, so each click has to
        // paint.
        int x = 0, y = 0;
        ASSERT_TRUE(env.PointOnRegion(region, x, y));
        env.Click(x, y);
        ASSERT_TRUE(region.painted);
    }
    EXPECT_TRUE(board->mCompleted);
    env.Run(3.0f);
    ASSERT_EQ(env.levelCompleteWindows.size(), 1u);
    EXPECT_TRUE(board->mResult.freeColouring);
    EXPECT_EQ(board->mResult.score, 0);
    EXPECT_EQ(board->mResult.stars, 0);
    // The window shows the picture alone: no stars, no score.
    auto shown = std::make_unique<TLevelCompleteWindow>(board->mResult, board->mLevel, board->mStats, nullptr);
    EXPECT_TRUE(shown->starShapes.empty());
    EXPECT_TRUE(shown->earnedStarImages.empty());
    ASSERT_NE(shown->scoreLabel, nullptr);
    EXPECT_TRUE(shown->scoreLabel->text.empty());
    shown.reset();

    // The game's results, total, position, unlocking and rewards stay.
    auto nothingChanged = [&] {
        for (const PictureResult& result : progress.results) {
            EXPECT_EQ(result.score, 0);
            EXPECT_EQ(result.stars, 0);
            EXPECT_EQ(result.time, 0);
        }
        EXPECT_EQ(progress.totalScore, 0);
        EXPECT_EQ(progress.stage, 0);
        EXPECT_FALSE(progress.IsFirstStageComplete(GetStageList(user->mMode)));
        const TRewardConnector& after = GetRewardConnector();
        EXPECT_EQ(after.levelsCompleted, before.levelsCompleted);
        EXPECT_EQ(after.picturesWithStars, before.picturesWithStars);
        EXPECT_EQ(after.threeStarPictures, before.threeStarPictures);
        EXPECT_EQ(after.noHintLevels, before.noHintLevels);
    };
    nothingChanged();
    EXPECT_EQ(progress.picture, 1);
    // The way on to the next picture is still worked out, although the stored position does not
    // move.
    EXPECT_EQ(board->mAdvanceResult, 1);
    env.levelCompleteWindows.back()->CloseWithResult(3);
    env.Run(1.5f);
    EXPECT_EQ(board->mPictureIndex, 2);

    // Opened again in free colouring, the finished picture shows in its
    // window, alone.
    progress.picture = 1;
    ASSERT_TRUE(board->StartLevel(-1, -1));
    // Long enough for a late second window to turn up, had the picture been judged again.
    env.Run(4.0f);
    EXPECT_TRUE(board->mPicture.AllColorsComplete());
    ASSERT_EQ(env.levelCompleteWindows.size(), 2u);
    EXPECT_TRUE(board->mResult.freeColouring);
    EXPECT_EQ(board->mAdvanceResult, 1);
    nothingChanged();
    EXPECT_EQ(progress.picture, 1);
    env.levelCompleteWindows.back()->CloseWithResult(3);
    env.Run(1.5f);
    EXPECT_EQ(board->mPictureIndex, 2);

    // After a stage's last picture "next" leads to the map; the game's
    // position stays where it was.
    const int last = GetStage(0, user->mMode)->LevelCount() - 1;
    ASSERT_TRUE(board->StartLevel(0, last));
    board->ForceComplete();
    // In the normal game this would also move the stored position to stage 1; the last check
    // expects it to stay at stage 0.
    EXPECT_EQ(board->mAdvanceResult, 0);
    env.Run(3.0f);
    EXPECT_EQ(env.levelCompleteWindows.size(), 3u);
    nothingChanged();
}

// One board serves both modes, so its result must not keep the free-colouring mark or the zero
// score of the level before.
TEST(BoardFreeMode, AGameJudgedAfterFreeColouringHasItsScoreAndStars)
{
    BoardEnv env;
    ModeProgress& progress = GetUserInfo()->GetModeProgress();
    progress.stage = 0;
    progress.picture = 1;
    TBoardMahjong* board = GetBoard();
    board->mFreeMode = true;
    env.ShowRoom();
    env.Run(0.1f);
    board->ForceComplete();
    env.Run(3.0f);
    ASSERT_EQ(env.levelCompleteWindows.size(), 1u);
    ASSERT_TRUE(board->mResult.freeColouring);
    env.levelCompleteWindows.back()->CloseWithResult(3);
    env.Run(1.5f);

    // The same board in the game: the result is the game's.
    board->mFreeMode = false;
    ASSERT_TRUE(board->StartLevel(0, 3));
    board->ForceComplete();
    env.Run(3.0f);
    ASSERT_EQ(env.levelCompleteWindows.size(), 2u);
    EXPECT_FALSE(board->mResult.freeColouring);
    EXPECT_EQ(board->mResult.score, 100);
    // Asks for some stars and not for a number, so the test does not depend on this picture's star
    // conditions.
    EXPECT_GT(board->mResult.stars, 0);
}

TEST_F(BoardPlay, APositionBeforeAStagesFirstPictureNamesThePicturePlayed)
{
    // Wrapped after the last stage: the stage's first picture is played, and
    // "next" goes on to the second.
    TBoardMahjong* board = Board();
    // StartLevel has to write the resolved picture back into the position. Counting on from -1
    // would give 0, the picture just played, while from 0 it gives 1.
    ModeProgress& progress = GetUserInfo()->GetModeProgress();
    progress.stage = 0;
    progress.picture = -1;
    ASSERT_TRUE(board->StartLevel(-1, -1));
    EXPECT_EQ(board->mPictureIndex, 0);
    EXPECT_EQ(progress.picture, 0);
    board->ForceComplete();
    env->Run(3.0f);
    ASSERT_EQ(env->levelCompleteWindows.size(), 1u);
    env->levelCompleteWindows.back()->CloseWithResult(3);
    env->Run(1.5f);
    EXPECT_EQ(board->mPictureIndex, 1);
}

TEST_F(BoardPlay, EachMistakeMarksTheNextErrorIndicatorAsItHappens)
{
    TBoardMahjong* board = Board();
    ASSERT_GE(board->mErrorIndicators.size(), 2u);
    // Counts an indicator only if it is visible as well as checked, because the board keeps hidden
    // ones in the same list.
    auto marked = [&] {
        int n = 0;
        for (const TMyImage* indicator : board->mErrorIndicators)
            n += indicator->visible && indicator->showChecked ? 1 : 0;
        return n;
    };
    EXPECT_EQ(marked(), 0);
    ColorRegion* other = FirstUnpainted(board->mPicture.Model().selectedColor, false);
    ASSERT_NE(other, nullptr);
    int x = 0, y = 0;
    ASSERT_TRUE(env->PointOnRegion(*other, x, y));
    // The same region serves twice: a refused click leaves it unpainted, so it can be refused
    // again.
    for (int mistake = 1; mistake <= 2; ++mistake) {
        env->Click(x, y);
        EXPECT_EQ(board->mPicture.Model().mistakes, mistake);
        EXPECT_EQ(marked(), mistake);
        // Marks fill from the front: mistake 1 checks index 0 and mistake 2 checks index 1.
        EXPECT_TRUE(board->mErrorIndicators[static_cast<size_t>(mistake - 1)]->showChecked);
    }
    // A change of difficulty keeps the marks.
    board->OnSettingsChanged();
    EXPECT_EQ(marked(), 2);
    // The indicators are drawn with their marks.
    env->Frame();
    env->ReadBack();
    EXPECT_TRUE(env->SavePng(env->StartFolder() + "/board_mistakes_1366x768.png"));
}

TEST_F(BoardPlay, TheHintButtonRefillsOverTheDifficultysRecharge)
{
    TBoardMahjong* board = Board();
    ASSERT_NE(board->mHintBtn, nullptr);
    int hx = 0, hy = 0;
    ASSERT_TRUE(env->ControlCentre("hintbtn", hx, hy));
    // A reference into the player's settings, so the recharge can be changed during the test.
    TBaseVelmoraSettings& difficulty = GetUserInfo()->mDifficultySettings;

    difficulty.mFillColorRecharge = 2;
    EXPECT_FALSE(board->mHintBtn->disabled);
    env->Click(hx, hy);
    EXPECT_EQ(board->mHintsUsed, 1);
    env->Frame();
    // Used up: it refills, showing how far, and takes no click meanwhile.
    EXPECT_TRUE(board->mHintBtn->disabled);
    env->Click(hx, hy);
    EXPECT_EQ(board->mHintsUsed, 1);
    // About half of the 2 s recharge, so the fill should be near 0.5. The wide bounds leave room
    // for the frames that the clicks add.
    env->Run(1.0f);
    EXPECT_GT(board->mHintBtn->GetFill(), 0.3f);
    EXPECT_LT(board->mHintBtn->GetFill(), 0.8f);
    env->ReadBack();
    EXPECT_TRUE(env->SavePng(env->StartFolder() + "/board_hint_refill_1366x768.png"));
    // Brings the wait to more than 2.2 s, past the recharge, so the button is ready again.
    env->Run(1.2f);
    EXPECT_FALSE(board->mHintBtn->disabled);
    env->Click(hx, hy);
    EXPECT_EQ(board->mHintsUsed, 2);

    // Without a recharge it is always ready.
    difficulty.mFillColorRecharge = 0;
    // A new start sets the hint count back to 0, which the loop below relies on when it expects 1,
    // 2 and 3.
    ASSERT_TRUE(board->StartLevel(0, 0));
    env->Frame();
    for (int hint = 1; hint <= 3; ++hint) {
        env->Click(hx, hy);
        env->Frame();
        EXPECT_EQ(board->mHintsUsed, hint);
        EXPECT_FALSE(board->mHintBtn->disabled);
    }
}

TEST_F(BoardPlay, TheHintStripHasABandOfItsOwnUnderThePicture)
{
    TBoardMahjong* board = Board();
    // The record gives the view's full size, against which the shortened and the restored view are
    // measured.
    const TUIBaseBox* record = GlobalUIInfoHolder.FindObject("paintview");
    ASSERT_NE(record, nullptr);
    // Without the strip the picture has the whole view.
    ASSERT_TRUE(board->StartLevel(0, 0));
    EXPECT_EQ(board->mPicture.View().rect.h, record->mH);

    ASSERT_TRUE(board->StartLevel(0, 4));
    // A reference to the board's live rectangle, so it follows when the view grows back and can be
    // checked again at the end.
    const PictureRect& view = board->mPicture.View().rect;
    env->Run(2.0f);
    const TQuadrelHintText* strip = nullptr;
    for (const TimedDrawList::Entry& entry : board->mMessageList.Entries())
        if (entry.started)
            if (const auto* found = dynamic_cast<const TQuadrelHintText*>(entry.object))
                strip = found;
    ASSERT_NE(strip, nullptr);
    // The picture's lower edge, y plus height, may touch the strip's top but not pass it.
    EXPECT_LE(view.y + view.h, static_cast<int>(strip->background.GetY()));
    // The strip must not take more than its share: over half of the full height stays with the
    // picture.
    EXPECT_GT(view.h, record->mH / 2);
    // The picture is drawn inside its view, clear of the strip.
    env->Frame();
    env->ReadBack();
    EXPECT_TRUE(env->SavePng(env->StartFolder() + "/board_hintstrip_1366x768.png"));

    // Once the strip is gone the picture has its whole view again, fitted
    // as large as on the pictures without a strip.
    env->Run(6.0f);
    for (const TimedDrawList::Entry& entry : board->mMessageList.Entries())
        EXPECT_EQ(dynamic_cast<const TQuadrelHintText*>(entry.object), nullptr);
    EXPECT_EQ(view.h, record->mH);
    const PictureModel& model = board->mPicture.Model();
    // The smaller ratio makes the whole picture fit: in a view of 800 by 600, a picture of 1000 by
    // 600 gives the smaller of 0.8 and 1.0, so 0.8.
    const float fit = std::min(static_cast<float>(record->mW) / static_cast<float>(model.Width()),
                               static_cast<float>(record->mH) / static_cast<float>(model.Height()));
    EXPECT_FLOAT_EQ(board->mPicture.View().fitZoom, fit);
    EXPECT_FLOAT_EQ(board->mPicture.View().zoom, fit);
}

// The counterpart to the test above. A picture left at its fit zoom is fitted again when the view
// grows, but a zoom the player has chosen must survive the same change.
TEST_F(BoardPlay, AZoomChosenWhileTheHintStripShowsStaysWhenItGoes)
{
    TBoardMahjong* board = Board();
    ASSERT_TRUE(board->StartLevel(0, 4));
    env->Run(2.0f);
    // Twice the fit zoom of the shortened view, so it cannot be mistaken for a fitted one.
    const float chosen = board->mPicture.View().fitZoom * 2.0f;
    board->mPicture.SetZoom(chosen);
    env->Run(6.0f);
    EXPECT_EQ(board->mPicture.View().rect.h, GlobalUIInfoHolder.FindObject("paintview")->mH);
    EXPECT_FLOAT_EQ(board->mPicture.View().zoom, chosen);
}

// What the board keeps for the stage and the level it plays: the stage's
// sound list, loaded while the stage is played and unloaded when it is left,
// and a cell-move list, updated while there is one and dropped when a level
// starts.
TEST_F(BoardPlay, AStagesSoundListIsLoadedWhileItIsPlayedAndUnloadedWhenItIsLeft)
{
    TiXmlDocument doc;
    doc.Parse("<r><sound id=\"bells\" name=\"stagebells\"/></r>");
    TSoundManager* sound = TSoundManager::Instance();
    const int mode = GetUserInfo()->mMode;
    ASSERT_NE(GetStage(1, mode), nullptr);
    // Each of the two stages gets a list of its own, so that loading one and unloading the other
    // can be told apart.
    for (int stage : {0, 1}) {
        const std::string name = "stage" + std::to_string(stage) + "sounds";
        sound->AddSoundList(name, doc.RootElement(), "sound", false, 0);
        GetStage(stage, mode)->soundList = name;
    }
    auto loaded = [sound](const char* name) { return sound->FindSoundList(name)->IsLoaded(); };

    // SetUp had started stage 0 before its list was named, so the level is started again for the
    // board to find it.
    ASSERT_TRUE(Board()->StartLevel(0, 0));
    EXPECT_TRUE(loaded("stage0sounds"));
    EXPECT_FALSE(loaded("stage1sounds"));
    // The next picture of the same stage keeps it.
    ASSERT_TRUE(Board()->StartLevel(0, 1));
    EXPECT_TRUE(loaded("stage0sounds"));
    // Another stage: the first one's sounds go.
    ASSERT_TRUE(Board()->StartLevel(1, 0));
    EXPECT_FALSE(loaded("stage0sounds"));
    EXPECT_TRUE(loaded("stage1sounds"));
    // Away from the board the stage is left.
    TMyWindow* room = GetWindowManager()->FindWindowById(TRoomWindow::kWindowId);
    ASSERT_NE(room, nullptr);
    // No other level starts here, so hiding the room is what has to unload the list.
    room->Hide();
    EXPECT_FALSE(loaded("stage0sounds"));
    EXPECT_FALSE(loaded("stage1sounds"));
}

TEST_F(BoardPlay, TheBoardUpdatesACellMoveListAndDropsItWhenALevelStarts)
{
    TBoardMahjong* board = Board();
    EXPECT_EQ(board->mCellMoves, nullptr); // nothing makes one
    board->mCellMoves = std::make_unique<TCellMoveList>();
    // The cell lives in the list, so this reference must not be used after StartLevel has dropped
    // the list.
    TCellMove& cell = board->mCellMoves->AddCell();
    cell.Start(0.0f, 1.0f, 0.5f, 0.0f);
    env->Run(0.25f);
    EXPECT_GT(cell.value.current, 0.0f);
    EXPECT_LT(cell.value.current, 1.0f);
    // Paused, the board leaves it alone.
    board->SetPaused(true);
    // Holding this value shows that paused frames move nothing. The move arrives only with the
    // half second after the pause, 0.75 s of unpaused time in all.
    const float paused = cell.value.current;
    env->Run(0.5f);
    EXPECT_FLOAT_EQ(cell.value.current, paused);
    board->SetPaused(false);
    env->Run(0.5f);
    EXPECT_TRUE(cell.arrived);

    ASSERT_TRUE(board->StartLevel(0, 1));
    EXPECT_EQ(board->mCellMoves, nullptr);
}
