// A player whose first stage is coloured opens its finished pictures again
// from the map, through the frame loop with real SDL events: each one shows
// its level-complete window with the result it was given when it was
// finished (free colouring: the picture alone), nothing is judged or counted
// again, and the window's buttons and Escape lead off the board. On a board
// in play Escape opens the game menu and closes it again.
#include "engine/BufferBin.h"
#include "engine/Files.h"
#include "engine/SaveWriter.h"
#include "game/PictureFile.h"
#include "game/Rewards.h"
#include "game/RoadSupport.h"
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/UserInfo.h"
#include "game/screens/GameMenu.h"
#include "game/screens/LevelComplete.h"

#include <filesystem>
#include <vector>

namespace {

class FinishedPictureRoad : public RoadFixture
{
protected:
    // Every region of the picture painted with its own colour, as the
    // board saves it (the free form for free colouring).
    static void WriteFinishedProgress(const TLevelInfoMosaic& level, bool freeColouring)
    {
        PictureDescription description;
        ASSERT_TRUE(ReadPictureDescription(level.fileName, false, description)) << level.fileName;
        const std::string folder = GetSettings()->GetCurrentUserFolder();
        std::string path = PictureProgressPath(level.fileName, folder);
        if (freeColouring)
            path = FreeProgressPath(path);
        std::filesystem::create_directories(ResolvePath("user:" + folder));
        TBufferBin buffer;
        buffer.WriteInt(0);
        for (const ColorRegion& region : description.regions) {
            // Packed R, G, B from the low byte up.
            buffer.WriteByte(1);
            buffer.WriteByte(static_cast<uint8_t>(region.paintColor));
            buffer.WriteByte(static_cast<uint8_t>(region.paintColor >> 8));
            buffer.WriteByte(static_cast<uint8_t>(region.paintColor >> 16));
        }
        ASSERT_TRUE(buffer.Save(path, false, 0)) << path;
    }

    // The first stage as a player leaves it who coloured all of it: every
    // picture finished and judged, the position on the second stage. The
    // first picture kept two stars, the others three.
    void ColourFirstStage()
    {
        TUserInfo* user = GetUserInfo();
        ModeProgress& progress = user->GetModeProgress(kModeUsual);
        const StageRecord* stage = GetStage(0, kModeUsual);
        ASSERT_NE(stage, nullptr);
        for (int i = 0; i < stage->LevelCount(); ++i) {
            WriteFinishedProgress(*stage->GetLevel(i), false);
            PictureResult* result = progress.GetResult(GetLevelIndex(0, i, kModeUsual));
            ASSERT_NE(result, nullptr);
            *result = PictureResult{40 + i, 100, i == 0 ? 2 : 3};
        }
        progress.totalScore = 100 * stage->LevelCount();
        progress.stage = 1;
        progress.picture = -1;
        progress.flagC = true;
        // Ladybug coloured freely to the end as well.
        WriteFinishedProgress(*stage->GetLevel(0), true);
        GetSettings()->StoreUser();
        DrainSaves();
    }

    static std::vector<PictureResult> Results()
    {
        return GetUserInfo()->GetModeProgress(kModeUsual).results;
    }

    // From the main menu (by "play" or by free colouring) to the first
    // stage's picture on the board.
    void OpenFirstStagePicture(TMyButton* menuButton, int picture)
    {
        ClickWindow(menuButton);
        WaitMap();
        ShowStage(0);
        OpenBox(picture);
    }

    // The level-complete window once it stands, with the board behind it.
    TLevelCompleteWindow* WaitLevelComplete()
    {
        auto* window = WaitPopup<TLevelCompleteWindow>();
        EXPECT_NE(window, nullptr) << "no level-complete window over the finished picture";
        if (window) {
            EXPECT_NE(TopScreenAs<TRoomWindow>(), nullptr);
        }
        return window;
    }
};

bool SameResults(const std::vector<PictureResult>& a, const std::vector<PictureResult>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].time != b[i].time || a[i].score != b[i].score || a[i].stars != b[i].stars)
            return false;
    return true;
}

TEST_F(FinishedPictureRoad, AFinishedPictureShowsItsWindowAndEscapeAndTheButtonsLeaveTheBoard)
{
    Start(40);
    SkipLogos();
    NewPlayer("Tess");
    ColourFirstStage();
    if (HasFatalFailure())
        return;
    MapToMenu();
    const std::vector<PictureResult> before = Results();
    const int total = GetUserInfo()->GetModeProgress().totalScore;
    const TRewardConnector counters = GetRewardConnector();
    auto nothingJudged = [&] {
        EXPECT_TRUE(SameResults(Results(), before));
        EXPECT_EQ(GetUserInfo()->GetModeProgress().totalScore, total);
        EXPECT_EQ(GetRewardConnector().levelsCompleted, counters.levelsCompleted);
        EXPECT_EQ(GetRewardConnector().picturesWithStars, counters.picturesWithStars);
        EXPECT_EQ(GetRewardConnector().threeStarPictures, counters.threeStarPictures);
        EXPECT_EQ(GetRewardConnector().noHintLevels, counters.noHintLevels);
    };

    // Ladybug: its window with the two stars and the score it was given;
    // Escape leaves for the main menu.
    OpenFirstStagePicture(TopScreenAs<TMainMenu>()->playButton, 0);
    TLevelCompleteWindow* window = WaitLevelComplete();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetBoard()->mPictureIndex, 0);
    EXPECT_TRUE(GetBoard()->mPicture.AllColorsComplete());
    EXPECT_TRUE(window->won);
    EXPECT_EQ(window->earnedStars, 2);
    EXPECT_EQ(window->earnedStarImages.size(), 2u);
    EXPECT_EQ(window->score, 100);
    EXPECT_EQ(window->time, 40);
    nothingJudged();
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil(MenuReady)) << "Escape did not leave the finished picture";
    nothingJudged();

    // Again, on to the next picture (finished too), and off by the window's
    // menu button.
    OpenFirstStagePicture(TopScreenAs<TMainMenu>()->playButton, 0);
    window = WaitLevelComplete();
    ASSERT_NE(window, nullptr);
    ClickWindow(window->nextLevelButton);
    window = WaitLevelComplete();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetBoard()->mPictureIndex, 1);
    EXPECT_EQ(window->earnedStars, 3);
    ClickWindow(window->mainMenuButton);
    ASSERT_TRUE(FramesUntil(MenuReady)) << "the window's menu button did not leave the finished picture";
    nothingJudged();

    // Free colouring: the finished picture alone in its window; Escape leaves.
    OpenFirstStagePicture(TopScreenAs<TMainMenu>()->freeModeButton, 0);
    window = WaitLevelComplete();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(GetBoard()->mFreeMode);
    EXPECT_TRUE(window->earnedStarImages.empty());
    EXPECT_TRUE(window->starShapes.empty());
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil(MenuReady)) << "Escape did not leave the finished free picture";
    nothingJudged();

    // A picture in play: Escape opens the game menu and closes it again;
    // the menu button opens it too.
    ClickWindow(TopScreenAs<TMainMenu>()->playButton);
    WaitMap();
    ShowStage(1);
    OpenBox(0);
    ASSERT_TRUE(WaitPlaying(0));
    Key(SDLK_ESCAPE);
    auto* gameMenu = WaitPopup<TGameMenuWindow>();
    ASSERT_NE(gameMenu, nullptr) << "Escape on the board opened no game menu";
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(WaitPlaying(0)) << "Escape did not close the game menu";
    ClickWindow(GetBoard()->mMenuBtn);
    gameMenu = WaitPopup<TGameMenuWindow>();
    ASSERT_NE(gameMenu, nullptr);
    ClickWindow(Child(gameMenu, "gamemenu_selectlevel"));
    WaitMap();
    nothingJudged();
}

} // namespace
