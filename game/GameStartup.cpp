#include "game/GameStartup.h"

#include "engine/Log.h"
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
#include "gui/GuiStartup.h"
#include "sound/SoundManager.h"

void LoadDifficultyRanges()
{
    if (TiXmlElement* root = LoadXmlFileShared("settings.xml")) {
        GetDifficultyRanges()->Load(root);
        FreeSharedXmlDocument();
    }
}

void LoadGameData(const GameDataSteps& steps)
{
    TLog* log = TLog::Instance();
    LoadGlobalUIDescriptions();
    log->Printf("load ui/interface.xml complete");
    if (steps.afterInterface)
        steps.afterInterface();

    LoadDifficultyRanges();
    log->Printf("load settings complete");

    RegisterStars();
    LoadStages();
    log->Printf("load stages complete");

    LoadFontList();
    log->Printf("load fonts complete");
    if (steps.beforeSounds)
        steps.beforeSounds();

    TSoundManager::Instance()->ReadSoundFile("sounds.xml");
    log->Printf("load sounds complete");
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
