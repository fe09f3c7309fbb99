#include "game/GameStartup.h"

#include "engine/Xml.h"
#include "game/Board.h"
#include "game/BoardScreens.h"
#include "game/Difficulty.h"
#include "game/Rewards.h"
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/Stars.h"
#include "game/Tilesets.h"
#include "game/UserInfo.h"

void LoadDifficultyRanges()
{
    if (TiXmlElement* root = LoadXmlFileShared("settings.xml")) {
        GetDifficultyRanges()->Load(root);
        FreeSharedXmlDocument();
    }
}

void FreeGameServices()
{
    FreeSettings();
    FreeRewards();
    FreeBoard();
    FreeDifficultyRanges();
    FreeTilesets();
    FreeStages();
    FreeStars();
    FreeUserInfo();
    GetBoardScreenMakers() = BoardScreenMakers();
}
