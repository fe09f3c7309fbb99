#pragma once
// The current user's profile as the game sees it: the engine's profile base
// plus the difficulty, the game mode, one progress record per mode with the
// best result of every picture, and the play screen's background settings.
#include "engine/files/UserInfoBase.h"
#include "game/Difficulty.h"
#include "game/Stages.h"

#include <vector>

struct PictureResult
{
    int time = 0;  // seconds of the last run
    int score = 0; // best score
    int stars = 0; // best number of stars
};

struct ModeProgress
{
    int stage = 0;
    int picture = -1; // none
    int levelScore = 0;
    int totalScore = 0;
    int reserved = 0;
    bool flagA = false; // a picture is in progress
    bool flagB = true;
    bool flagC = false; // a game has been started
    bool flagD = false;
    bool flagE = false;
    // One per level of the mode's stage list, in stage and level order.
    std::vector<PictureResult> results;

    // The result at a global level index, or null when out of range.
    PictureResult* GetResult(int index);
    // Every level of the first stage of list has a best score.
    bool IsFirstStageComplete(const StageList& list) const;
    // At least five levels of the first stage of list have a score.
    bool HasFiveScoredInFirstStage(const StageList& list) const;
};

class TUserInfo : public TBaseUserInfo
{
public:
    static constexpr int kModeCount = 2;

    TUserInfo();

    void SetDefaults() override;
    void ReadOwn(TBaseBuffer& buffer) override;
    void WriteOwn(TBaseBuffer& buffer) override;

    // Defaults of one mode record, with a zero result per level of its list.
    void ResetModeProgress(int mode);
    // Every mode record gets a result for each level of its stage list
    // (longer lists stay as they are).
    void ExtendResults();
    // The record of the current mode.
    ModeProgress& GetModeProgress();
    ModeProgress& GetModeProgress(int mode);
    // True once any mode has been played or holds a result: such a profile
    // is never started over by the menu.
    bool HasProgress() const;
    // Sets the difficulty and, for a preset, copies its values into the
    // difficulty record.
    void ChooseDifficulty(int difficulty);
    // Adds to the current mode's total, never below 0.
    void AddModeScore(int n);
    // 1: more pictures in this stage; 0: moved to the next stage;
    // 2: the last stage is done and the position wrapped to stage 0.
    int AdvanceToNextPicture();

    ModeProgress mModes[kModeCount];
    int mMode = kModeUsual;
    float mBackBrightness = 0.5f;
    int mBackPickX = 1000;
    int mBackPickY = 1000;
    int mColorPickX = 1000;
    int mColorPickY = 1000;
    int mReserved = 0;
    // Survives the defaults: the difficulty window fills it.
    TBaseVelmoraSettings mDifficultySettings;
    int mDifficulty = kDifficultyNotChosen;

private:
    void ReadModeProgress(TBaseBuffer& buffer, int mode);
    void WriteModeProgress(TBaseBuffer& buffer, const ModeProgress& progress) const;
};

// The one profile, created on first use.
TUserInfo* GetUserInfo();
// Shutdown.
void FreeUserInfo();
