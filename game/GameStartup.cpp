/*
 * Loads the game's data in a fixed order and releases its services at shutdown. LoadGameData
 * breaks off with false as soon as a check between steps reports a quit, and frees nothing itself;
 * releasing what was loaded is left to FreeGameServices.
 */
#include "game/GameStartup.h"

#include "engine/process/StartSteps.h"
#include "engine/files/Xml.h"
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
        // Load copies the values out, so the shared document can be freed right after. If the file
        // can't be loaded, the record stays as it was.
        GetDifficultyRanges()->Load(root);
        FreeSharedXmlDocument();
    }
}

bool LoadGameData(const GameDataSteps& steps)
{
    // Each step is logged once done; the start ends at a quit between them.
    LoadGlobalUIDescriptions();
    if (QuitAfterLoggedStep("load ui/interface.xml complete"))
        return false;
    if (steps.afterInterface)
        steps.afterInterface();

    LoadDifficultyRanges();
    if (QuitAfterLoggedStep("load settings complete"))
        return false;

    RegisterStars();
    LoadStages();
    if (QuitAfterLoggedStep("load stages complete"))
        return false;

    LoadFontList();
    if (QuitAfterLoggedStep("load fonts complete"))
        return false;
    // The quit check belongs to the step: when no step is given, both are skipped.
    if (steps.beforeSounds) {
        steps.beforeSounds();
        if (QuitAfterStartStep("the scene's services"))
            return false;
    }

    TSoundManager::Instance()->ReadSoundFile("sounds.xml");
    return !QuitAfterLoggedStep("load sounds complete");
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
    // Assigning a default value drops the makers that were set.
    GetBoardScreenMakers() = BoardScreenMakers();
}
