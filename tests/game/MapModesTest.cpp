// The stage map with two stage lists of different lengths: each mode counts
// its own stages, and a stored stage beyond a mode's list is never read.
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/UserInfo.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MapWindow.h"
#include "gui/Button.h"
#include "gui/PageShower.h"
#include "game/RoadSupport.h"

#include <string>

namespace {

// Writes a stages file with three usual stages and one mixed stage of a single level each, then
// walks one player through the map in both modes. The lists and the player's stored progress are
// set before the map is shown, and the clicks on the two mode buttons then change the mode on that
// same player. After each switch the stage, the page count and the arrow buttons are compared with
// the length of the list now in use.
std::string Stage(const char* picture)
{
    return std::string("<stage mapimage=\"\" slideshow=\"\" templeinfo=\"\" soundlist=\"\" frame=\"\">"
                       "<level filename=\"") +
           picture + "\" name=\"x\" tileset=\"classic\" laytype=\"0\" stars=\"complete;complete;complete;complete\"/>"
                     "</stage>\n";
}

class MapModesTest : public RoadFixture
{
};

TEST_F(MapModesTest, EachModeCountsItsOwnStages)
{
    Start();
    ASSERT_TRUE(FramesUntil([] { return TopScreenAs<TMainMenu>() != nullptr; }, 2000));
    ASSERT_TRUE(WriteTextFile(mHome.UserFolder() + "/modes.xml",
                              "<content><frames/><stages folder=\"pictures/\">" + Stage("bunny.xml") +
                                  Stage("frog.xml") + Stage("rocket.xml") +
                                  "</stages><stagesusual folder=\"pictures/\">" + Stage("penguin.xml") +
                                  "</stagesusual><secrets/></content>"));
    LoadStages("user:modes.xml");
    ASSERT_EQ(GetStageList(0).size(), 3u);
    ASSERT_EQ(GetStageList(1).size(), 1u);
    GetSettings()->AddUser("Kim");
    GetSettings()->LoadUser();
    TUserInfo* user = GetUserInfo();
    user->mMode = 0;
    // Stages count from 0, so 2 is the last of the three usual stages: the map opens there with
    // next disabled and prev enabled.
    user->GetModeProgress(0).stage = 2;
    user->GetModeProgress(1).stage = 2; // beyond the mixed list

    TMapWindow* map = GetMapWindow();
    GetWindowManager()->ShowScreen(map, true, 1);
    ASSERT_TRUE(FramesUntil([] { return TopScreenAs<TMapWindow>() != nullptr; }));
    EXPECT_EQ(map->StageCount(), 3);
    EXPECT_EQ(map->currentStage, 2);
    EXPECT_EQ(map->pages->pageCount, 3);
    EXPECT_TRUE(map->nextButton->disabled);
    EXPECT_FALSE(map->prevButton->disabled);

    ClickWindow(map->mixedButton);
    EXPECT_EQ(user->mMode, 1);
    EXPECT_EQ(map->StageCount(), 1);
    // The stored 2 has no stage in a list of one, so the map falls back to stage 0.
    EXPECT_EQ(map->currentStage, 0);
    EXPECT_EQ(map->pages->pageCount, 1);
    EXPECT_EQ(map->pages->currentPage, 0);
    EXPECT_TRUE(map->nextButton->disabled);
    EXPECT_TRUE(map->prevButton->disabled);
    // The one mixed stage has one level, so one box shows, and its file name tells that it came
    // from the mixed list.
    ASSERT_EQ(map->ShownBoxes().size(), 1u);
    EXPECT_NE(map->ShownBoxes()[0]->file.find("penguin"), std::string::npos);
    int state = -1;
    EXPECT_TRUE(map->GetButtonState(map->mixedButton, state));
    EXPECT_EQ(state, 3); // the selected tab
    // Next is disabled here, so the click must leave the stage at 0.
    ClickWindow(map->nextButton);
    EXPECT_EQ(map->currentStage, 0);

    ClickWindow(map->usualButton);
    EXPECT_EQ(user->mMode, 0);
    // The fallback to 0 in mixed mode has not touched the usual mode's own progress.
    EXPECT_EQ(map->currentStage, 2);
    EXPECT_EQ(map->pages->pageCount, 3);
}

} // namespace
