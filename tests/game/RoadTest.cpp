// The player's road from the first start to the second, driven by real SDL
// events through the frame loop: logos, a new player's name, the stage map,
// a picture painted to completion, the level-complete window, the next
// picture half painted, back to the map and the menu, quit, and a second
// start that finds the same player and the same half-painted picture.
#include "game/Board.h"
#include "game/Settings.h"
#include "game/UserInfo.h"
#include "game/screens/LevelComplete.h"
#include "game/screens/LogosWindow.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MapWindow.h"
#include "game/screens/RoomWindow.h"
#include "game/screens/UserNameWindow.h"
#include "game/screens/GameMenu.h"
#include "gui/Button.h"
#include "gui/EditBox.h"
#include "gui/MessageBox.h"
#include "gui/TextWidgets.h"
#include "gui/TutorialWindow.h"
#include "game/RoadSupport.h"

#include <map>
#include <vector>

namespace {

class RoadTest : public RoadFixture
{
protected:
    std::string mName = "\xD0\x90\xD0\xBD\xD1\x8F" "7"; // "Аня7"
};

TEST_F(RoadTest, NewPlayerPaintsAPictureGoesOnAndResumesAfterARestart)
{
    Start(40);
    SkipLogos();
    auto* menu = TopScreenAs<TMainMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->nameLabel, nullptr);
    EXPECT_TRUE(menu->nameLabel->text.empty());

    // First start: no player, so Play asks for a name.
    ClickWindow(menu->playButton);
    auto* nameWindow = WaitPopup<TUserNameWindow>();
    ASSERT_NE(nameWindow, nullptr);
    ASSERT_NE(nameWindow->edit, nullptr);
    EXPECT_EQ(nameWindow->edit->GetText(), u"Player");
    Type(mName.substr(0, 4)); // replaces the offered name
    Type("_");                // refused
    Type(mName.substr(4));
    EXPECT_EQ(nameWindow->edit->GetText(), u"\u0410\u043D\u044F7");
    ClickWindow(Child(nameWindow, "ok"));

    auto mapReady = [] { return TopScreenAs<TMapWindow>() && TopPopup() == nullptr; };
    ASSERT_TRUE(FramesUntil(mapReady));
    TSettings* settings = GetSettings();
    ASSERT_EQ(settings->GetUserCount(), 1);
    EXPECT_EQ(settings->GetUserName(0), mName);

    // Stage 1 is open, stage 2 locked: its page shows, each box under a
    // lock, with the note and the tip saying what opens it.
    TMapWindow* map = TopScreenAs<TMapWindow>();
    EXPECT_EQ(map->currentStage, 0);
    TMyWindow* lockNote = Child(map, "locknote");
    ASSERT_NE(lockNote, nullptr);
    EXPECT_FALSE(lockNote->visible);
    ASSERT_GE(map->StageCount(), 2);
    ClickWindow(map->nextButton);
    EXPECT_EQ(map->currentStage, 1);
    EXPECT_TRUE(map->IsStageLocked(1));
    EXPECT_TRUE(lockNote->visible);
    ASSERT_TRUE(FramesUntil([] { return FindTutorialWindow() && FindTutorialWindow()->IsHintUp(); }));
    EXPECT_EQ(FindTutorialWindow()->HintName(), "TipMapLockedCities");
    Click(683, 740);
    ASSERT_TRUE(FramesUntil([] { return !FindTutorialWindow()->IsHintUp(); }));
    Frames(2);
    ASSERT_FALSE(map->ShownBoxes().empty());
    {
        // The lock is drawn over the box: its padlock's yellow body sits in
        // the middle of the box, where an open box shows its preview.
        const TLayoutItem& locked = *map->ShownBoxes()[0];
        SDL_Color centre = ScreenColourAt(locked.x + locked.w / 2 + 25, locked.y + locked.h / 2 + 20);
        EXPECT_GT(centre.r, 200);
        EXPECT_GT(centre.g, 180);
        EXPECT_LT(centre.b, 150);
        // A locked picture does not open; the tip comes back instead.
        Click(locked.x + locked.w / 2, locked.y + locked.h / 2);
        Frames(10);
        EXPECT_TRUE(TopScreenAs<TMapWindow>() != nullptr);
        ASSERT_TRUE(FramesUntil([] { return FindTutorialWindow() && FindTutorialWindow()->IsHintUp(); }));
        Click(683, 740);
        ASSERT_TRUE(FramesUntil([] { return !FindTutorialWindow()->IsHintUp(); }));
    }
    ClickWindow(map->prevButton);
    EXPECT_EQ(map->currentStage, 0);
    EXPECT_FALSE(lockNote->visible);
    ASSERT_GE(map->ShownBoxes().size(), 2u);
    ASSERT_TRUE(WaitMapPreviews());
    for (const auto& box : map->ShownBoxes()) {
        EXPECT_TRUE(box->rendered);
        EXPECT_FALSE(box->complete);
    }

    // The first box opens its picture on the board.
    const TLayoutItem& first = *map->ShownBoxes()[0];
    Click(first.x + first.w / 2, first.y + first.h / 2);
    ASSERT_TRUE(WaitPlaying(0));
    // The map's previews and the board have loaded picture images: the log
    // has no line per image converted.
    EXPECT_EQ(ReadTextFile(mHome.UserFolder() + "/log.txt").find("CONVERT TO"), std::string::npos);

    PaintRegions(-1);
    auto* complete = WaitPopup<TLevelCompleteWindow>();
    ASSERT_NE(complete, nullptr);
    TBoardMahjong* board = GetBoard();
    EXPECT_TRUE(complete->won);
    EXPECT_EQ(complete->earnedStars, board->mResult.stars);
    EXPECT_EQ(complete->score, board->mResult.score);
    EXPECT_EQ(complete->score, 100);
    ASSERT_NE(complete->scoreLabel, nullptr);
    EXPECT_NE(complete->scoreLabel->text.find(u"100"), std::u16string::npos);
    ASSERT_TRUE(FramesUntil([&] { return complete->state == TLevelCompleteWindow::kRevealDone; }));
    int shownStars = 0;
    for (const StaticImage& star : complete->earnedStarImages)
        shownStars += star.IsVisible() ? 1 : 0;
    EXPECT_EQ(shownStars, board->mResult.stars);
    EXPECT_GT(shownStars, 0);

    // Next goes on to the second picture; half of it gets painted.
    ClickWindow(complete->nextLevelButton);
    ASSERT_TRUE(WaitPlaying(1));
    const int half = static_cast<int>(board->mPicture.Model().regions.size()) / 2;
    ASSERT_GT(half, 0);
    PaintRegions(half);
    std::vector<bool> paintedBefore;
    for (const ColorRegion& region : board->mPicture.Model().regions)
        paintedBefore.push_back(region.painted);

    // The game menu leads back to the map, which shows the first picture done.
    ClickWindow(board->mMenuBtn);
    auto* gameMenu = WaitPopup<TGameMenuWindow>();
    ASSERT_NE(gameMenu, nullptr);
    ClickWindow(Child(gameMenu, "gamemenu_selectlevel"));
    ASSERT_TRUE(FramesUntil(mapReady));
    map = TopScreenAs<TMapWindow>();
    ASSERT_TRUE(WaitMapPreviews());
    ASSERT_GE(map->ShownBoxes().size(), 2u);
    EXPECT_TRUE(map->ShownBoxes()[0]->complete);
    EXPECT_FALSE(map->ShownBoxes()[1]->complete);

    // Menu, then quit.
    ClickWindow(map->menuButton);
    ASSERT_TRUE(FramesUntil([] { return TopScreenAs<TMainMenu>() && TopPopup() == nullptr; }));
    menu = TopScreenAs<TMainMenu>();
    EXPECT_EQ(menu->nameLabel->text, u"\u0410\u043D\u044F7");
    ClickWindow(menu->exitButton);
    auto* quit = WaitPopup<TMessageBoxOkCancelWindow>();
    ASSERT_NE(quit, nullptr);
    ClickWindow(Child(quit, "ok"));
    ASSERT_TRUE(FramesUntil([] { return Globals().mQuit; }, 200));
    Stop();

    // Second start: the same player, and the half-painted picture as it was.
    Start(40);
    SkipLogos();
    menu = TopScreenAs<TMainMenu>();
    Frames(2);
    EXPECT_EQ(menu->nameLabel->text, u"\u0410\u043D\u044F7");
    ClickWindow(menu->playButton);
    ASSERT_TRUE(FramesUntil(mapReady));
    map = TopScreenAs<TMapWindow>();
    ASSERT_TRUE(WaitMapPreviews());
    ASSERT_GE(map->ShownBoxes().size(), 2u);
    EXPECT_TRUE(map->ShownBoxes()[0]->complete);
    const TLayoutItem& second = *map->ShownBoxes()[1];
    Click(second.x + second.w / 2, second.y + second.h / 2);
    ASSERT_TRUE(WaitPlaying(1));
    board = GetBoard();
    std::vector<bool> paintedAfter;
    for (const ColorRegion& region : board->mPicture.Model().regions)
        paintedAfter.push_back(region.painted);
    EXPECT_EQ(paintedAfter, paintedBefore);
}

} // namespace
