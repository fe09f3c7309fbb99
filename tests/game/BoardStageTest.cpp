// What the board keeps for the stage and the level it plays: the stage's
// sound list, loaded while the stage is played and unloaded when it is left,
// and a cell-move list, updated while there is one and dropped when a level
// starts.
#include "BoardEnv.h"

#include "game/Board.h"
#include "game/Stages.h"
#include "game/UserInfo.h"
#include "game/screens/RoomWindow.h"
#include "sound/SoundManager.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

namespace {

class BoardStage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = std::make_unique<BoardEnv>();
        GetUserInfo()->GetModeProgress().stage = 0;
        GetUserInfo()->GetModeProgress().picture = 0;
        GetBoard()->mFreeMode = false;
    }
    void TearDown() override { env.reset(); }

    std::unique_ptr<BoardEnv> env;
};

TEST_F(BoardStage, AStagesSoundListIsLoadedWhileItIsPlayedAndUnloadedWhenItIsLeft)
{
    TiXmlDocument doc;
    doc.Parse("<r><sound id=\"bells\" name=\"stagebells\"/></r>");
    TSoundManager* sound = TSoundManager::Instance();
    const int mode = GetUserInfo()->mMode;
    ASSERT_NE(GetStage(1, mode), nullptr);
    for (int stage : {0, 1}) {
        const std::string name = "stage" + std::to_string(stage) + "sounds";
        sound->AddSoundList(name, doc.RootElement(), "sound", false, 0);
        GetStage(stage, mode)->soundList = name;
    }
    auto loaded = [sound](const char* name) { return sound->FindSoundList(name)->IsLoaded(); };

    TRoomWindow* room = env->ShowRoom();
    env->Run(0.1f);
    EXPECT_TRUE(loaded("stage0sounds"));
    EXPECT_FALSE(loaded("stage1sounds"));
    // The next picture of the same stage keeps it.
    ASSERT_TRUE(GetBoard()->StartLevel(0, 1));
    EXPECT_TRUE(loaded("stage0sounds"));
    // Another stage: the first one's sounds go.
    ASSERT_TRUE(GetBoard()->StartLevel(1, 0));
    EXPECT_FALSE(loaded("stage0sounds"));
    EXPECT_TRUE(loaded("stage1sounds"));
    // Away from the board the stage is left.
    room->Hide();
    EXPECT_FALSE(loaded("stage0sounds"));
    EXPECT_FALSE(loaded("stage1sounds"));
}

TEST_F(BoardStage, TheBoardUpdatesACellMoveListAndDropsItWhenALevelStarts)
{
    env->ShowRoom();
    env->Run(0.1f);
    TBoardMahjong* board = GetBoard();
    EXPECT_EQ(board->mCellMoves, nullptr); // nothing makes one
    board->mCellMoves = std::make_unique<TCellMoveList>();
    TCellMove& cell = board->mCellMoves->AddCell();
    cell.Start(0.0f, 1.0f, 0.5f, 0.0f);
    env->Run(0.25f);
    EXPECT_GT(cell.value.current, 0.0f);
    EXPECT_LT(cell.value.current, 1.0f);
    // Paused, the board leaves it alone.
    board->SetPaused(true);
    const float paused = cell.value.current;
    env->Run(0.5f);
    EXPECT_FLOAT_EQ(cell.value.current, paused);
    board->SetPaused(false);
    env->Run(0.5f);
    EXPECT_TRUE(cell.arrived);

    ASSERT_TRUE(board->StartLevel(0, 1));
    EXPECT_EQ(board->mCellMoves, nullptr);
}

} // namespace
