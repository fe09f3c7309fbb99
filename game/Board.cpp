/*
 * Runs one picture of the game from loading to its result and on to the next screen. StartLevel
 * picks the level, loads picture and palette and hands over to BeginPlay; a finished picture
 * starts an effect whose end sets kStateWon, and the next Update judges it or shows a stored
 * result. OnFlyWindowClosed then replays, leaves or moves on by the button chosen. mState decides
 * what is updated and drawn, mPauseCount holds play while windows are open, and mCompleted keeps
 * the profile from moving on twice for one level.
 */
#include "game/Board.h"

#include "engine/files/BufferBin.h"
#include "engine/draw/Cursors.h"
#include "engine/draw/DrawState.h"
#include "engine/app/EngineGlobals.h"
#include "engine/files/Files.h"
#include "engine/files/Log.h"
#include "engine/process/QuitWatch.h"
#include "engine/images/Renderer.h"
#include "game/BoardScreens.h"
#include "game/EffectGo.h"
#include "game/PictureFile.h"
#include "game/Rewards.h"
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/Stars.h"
#include "game/Tilesets.h"
#include "game/UserInfo.h"
#include "gui/Button.h"
#include "gui/FlyWindow.h"
#include "gui/Slider.h"
#include "gui/MessageBox.h"
#include "gui/MyImage.h"
#include "gui/SaveFailureNotice.h"
#include "gui/SaveFaultText.h"
#include "gui/Shadow.h"
#include "gui/TextWidgets.h"
#include "gui/WindowManager.h"
#include "gui/ui/UIInfoHolder.h"
#include "sound/SoundManager.h"

#include <algorithm>

namespace {

// The one board: GetBoard makes it on first use, and again after FreeBoard. Ask BoardExists where
// a board must not be made just by looking.
std::unique_ptr<TBoardMahjong> gBoard;

// Shade behind the board's dialogs.
constexpr float kShadeAlpha = 0.6f;
// The level-complete text: fully shown at 0.4 s, gone at 2.5 s.
constexpr float kCompleteShowTime = 0.5f;
constexpr float kCompleteFadeTime = 1.5f;
// Levels of this game type keep the score they earned, even 0.
constexpr int kUnscoredGameType = 21;

void PlayBoardSound(const std::string& id)
{
    TSoundManager::Instance()->PlaySound(id);
}

} // namespace

// The screens the board opens are made through these functions, which others fill in. An entry may
// be empty, so test it before calling.
BoardScreenMakers& GetBoardScreenMakers()
{
    static BoardScreenMakers makers;
    return makers;
}

TBoardMahjong* GetBoard()
{
    if (!gBoard)
        gBoard = std::make_unique<TBoardMahjong>();
    return gBoard.get();
}

bool BoardExists()
{
    return gBoard != nullptr;
}

void FreeBoard()
{
    gBoard.reset();
}

TBoardMahjong::TBoardMahjong()
{
    mPalette.listener = this;
    // Effects are added to these lists with new and not deleted by the board itself, so the lists
    // have to own them.
    mHintList.ownsObjects = true;
    mMessageList.ownsObjects = true;
    mTutorialTween.listener = this;
    mTutorialTween.SetValue(0.0f);
}

TBoardMahjong::~TBoardMahjong()
{
    // Comes first, while the picture and the pointers to the room's controls are still there to be
    // let go.
    Deactivate();
    mShade.reset();
    mHintList.Clear();
    mMessageList.Clear();
    mPicture.Clear();
    TUserInfo* user = GetUserInfo();
    // Another listener may have registered since; it is left alone. The board's own address must
    // not stay behind in the user, who outlives it.
    if (user->mListener == this)
        user->mListener = nullptr;
}

// The game listener serves as the room when it is a window itself; otherwise the room is looked up
// by its id. Null when there is neither, so callers have to test it. The manager is asked for only
// if it exists, since this also runs at shutdown.
TMyWindow* TBoardMahjong::RoomWindow() const
{
    if (auto* window = dynamic_cast<TMyWindow*>(mGameListener))
        return window;
    if (!TMyWindowManager::Exists())
        return nullptr;
    return GetWindowManager()->FindWindowById(kRoomWindowId);
}

void TBoardMahjong::SaveUser()
{
    if (TSettings* settings = GetSettings())
        settings->StoreUser();
}

void TBoardMahjong::Activate()
{
    TGameBase::Activate();
    TSoundManager* sound = TSoundManager::Instance();
    sound->StopMusic();
    // The flag is false just for the first picture of the first stage, by the level the board
    // holds now, not by the stored position.
    sound->PlayMusicList("music1", !(mStage == 0 && mPictureIndex == 0));
    ReloadFrameImages();
    BoardScreenMakers& makers = GetBoardScreenMakers();
    if (makers.setTutorialListener)
        makers.setTutorialListener(this);
}

void TBoardMahjong::BuildInterface()
{
    GetUserInfo()->mListener = this;
    // The controls must exist before StartLevel, which sets the hint button, the error indicators,
    // the zoom slider and the colour of the complete button. The position -1, -1 plays the picture
    // the profile has stored.
    CreateControls();
    StartLevel(-1, -1);
    if (mColorCompleteBtn)
        mColorCompleteBtn->refillTime = 0.3f;
    if (mFillColorSlider) {
        const float grey = GetUserInfo()->mBackBrightness;
        mFillColorSlider->SetPosition(grey);
        // The handler is called directly with the stored brightness, as if the player had moved
        // the slider there.
        OnSliderChange(mFillColorSlider->id, grey, mFillColorSlider);
    }
    ApplyFreeModeControls();
}

// Plays the given picture, or for an index of -1 the stored one. False, with the board idle, when
// there is no stage, the stage has no picture or the picture can't be loaded. Given indices don't
// change the stored position, so a replay leaves the profile where it is.
bool TBoardMahjong::StartLevel(int stage, int picture)
{
    TGameCursors::Instance()->SetDefault();
    mState = kStateStarting;
    mPauseCount = 0;

    TUserInfo* user = GetUserInfo();
    ModeProgress& progress = user->GetModeProgress();
    int stageIndex = stage == -1 ? progress.stage : stage;
    int pictureIndex = picture == -1 ? progress.picture : picture;
    // A stored position may point before the first picture of a stage just
    // entered, or past a stage's end: play the nearest picture instead.
    const StageList& list = GetStageList(user->mMode);
    // An empty list has to be caught before the clamp below: its upper bound would be -1, under
    // the lower bound of 0, which std::clamp doesn't allow. The same holds for a stage without
    // pictures.
    if (list.empty()) {
        TLog::Instance()->Printf("board: no stages to play");
        mState = kStateIdle;
        return false;
    }
    // With 5 stages a stored 7 becomes 4; a picture index of -2 becomes 0.
    stageIndex = std::clamp(stageIndex, 0, static_cast<int>(list.size()) - 1);
    StageRecord* stageRecord = list[static_cast<size_t>(stageIndex)].get();
    if (stageRecord->LevelCount() == 0) {
        TLog::Instance()->Printf("board: stage %d has no pictures", stageIndex);
        mState = kStateIdle;
        return false;
    }
    pictureIndex = std::clamp(pictureIndex, 0, stageRecord->LevelCount() - 1);
    // The stored position names the picture played from now on, so "next"
    // goes on from it (a position wrapped before a stage's first picture
    // would otherwise lead to this picture again).
    if (stage == -1)
        progress.stage = stageIndex;
    if (picture == -1)
        progress.picture = pictureIndex;
    mStage = stageIndex;
    mPictureIndex = pictureIndex;
    mStageRecord = stageRecord;
    mLevel = stageRecord->GetLevel(pictureIndex);

    // The sounds of a stage left behind are let go; this stage's are loaded.
    if (mStageRecord->soundList != mLoadedStageSounds)
        UnloadStageSounds();
    if (!mStageRecord->soundList.empty()) {
        if (SharedPtr<TSoundPlayList> sounds = TSoundManager::Instance()->FindSoundList(mStageRecord->soundList)) {
            sounds->LoadSounds();
            // Noted just when the list was found and loaded, so UnloadStageSounds has a name to
            // work on only if there is something to unload.
            mLoadedStageSounds = mStageRecord->soundList;
        }
    }

    mGameType = mLevel->gameType;
    mPicture.listener = this;
    mPicture.SetFreeMode(mFreeMode);

    ReleaseTileImages();
    SelectTilesetByName(TilesetForLevel());

    // The layout's "paintview" box gives the view; without one the picture keeps the rectangle it
    // has.
    PictureRect viewRect = mPicture.View().rect;
    if (const TUIBaseBox* view = GlobalUIInfoHolder.FindObject("paintview"))
        viewRect = PictureRect{view->mX, view->mY, view->mW, view->mH};
    // The hint strip of these levels has a band of its own under the picture
    // while it shows.
    mFullViewRect = viewRect;
    mHintStripBand = ShowsFlyHints();
    // A view from y 100 with height 600 and a strip starting at 650 is cut to min(600, 550) = 550.
    // The outer max gives 0 instead of a negative height when the strip starts above the view.
    if (mHintStripBand)
        viewRect.h = std::max(0, std::min(viewRect.h, FlyHintTop() - viewRect.y));
    mPicture.SetViewRect(viewRect);

    std::string folder;
    if (TSettings* settings = GetSettings())
        folder = settings->GetCurrentUserFolder();
    const PictureModel& model = mPicture.Model();
    bool pictureLoaded = false;
    bool quitSeen = false;
    {
        // A large picture, and the palette of one of very many colours, take
        // seconds: a quit asked for meanwhile ends them at their next step,
        // nothing of the picture stays, and the loop quits on it.
        const TQuitWatchScope quitWatch;
        // The picture comes before the palette, which is built from the colours the load puts into
        // the model; model is a reference, so it shows the new ones.
        pictureLoaded = mPicture.LoadPicture(mLevel->fileName, folder);
        ApplyBackPicker();
        ApplyFreePicker();
        mPalette.Build(model.paletteColors, model.colorCount);
        // Read inside the block, because the watch ends with it.
        quitSeen = quitWatch.QuitSeen();
    }
    if (quitSeen) {
        mPicture.Clear();
        mPalette.Build(model.paletteColors, 0);
        pictureLoaded = false;
    }
    mPicture.UpdateColorComplete();
    // The picture's colour is the one framed in the palette from the start.
    const int selected = model.selectedColor;
    // Without a valid selected colour the first one is framed: -1 gives 0, and so does 12 in a
    // palette of 10.
    const int framed = selected >= 0 && selected < static_cast<int>(mPalette.items.size()) ? selected : 0;
    if (!mPalette.items.empty()) {
        mPalette.items[static_cast<size_t>(framed)].Select();
        mPalette.SelectOnly(framed);
    }
    mPalette.MarkComplete(model.colorComplete);
    if (mColorCompleteBtn) {
        // White stands for no single colour: in free mode, or when the selected index lies outside
        // the palette.
        if (mFreeMode || selected < 0 || selected >= static_cast<int>(model.paletteColors.size()))
            mColorCompleteBtn->fillColor = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
        else
            mColorCompleteBtn->fillColor = model.paletteColors[static_cast<size_t>(selected)];
    }

    mOffsetTable.SetListener(this);
    mOffsetTable.Refresh();
    SetScaleSliderFromZoom();

    // Effects of the previous picture must not run on. A level-complete text left in the list
    // would end during the new picture and set kStateWon through OnEffectGoEnd.
    mHintList.Clear();
    mMessageList.Clear();
    mCellMoves.reset();
    if (mHintBtn)
        mHintBtn->SetFull();
    for (TMyImage* indicator : mErrorIndicators)
        indicator->showChecked = false;

    // Cleared before BeginPlay, which tests mCompleted to tell whether a picture loaded with all
    // its colours done still has to be handled.
    mCompleted = false;
    mShowsStoredResult = false;
    mElapsed = 0.0f;
    mElapsedFrozen = false;
    mLevelCompleteWindow = nullptr;
    // Both start as true; Judge counts the level as played without hints or shuffle if they still
    // are.
    mNoHint = true;
    mNoShuffle = true;
    mHintsUsed = 0;
    progress.levelScore = 0;
    if (!pictureLoaded) {
        // Nothing to colour: the board stays idle with an empty picture and
        // palette, and the player leaves through the game menu. A load left
        // for a quit says nothing: the picture may be fine.
        if (!quitSeen)
            TLog::Instance()->Printf("board: picture %s can't be played", mLevel->fileName.c_str());
        mState = kStateIdle;
        return false;
    }
    BeginPlay();
    return true;
}

// Starts play on a picture that has been loaded. One whose saved progress is complete already goes
// straight to its end: the stored result if it was judged or is coloured freely, else the usual
// completion with judging.
void TBoardMahjong::BeginPlay()
{
    if (mGameTypeLabel) {
        mGameTypeLabel->SetTextKey(GameTypeName(mGameType));
        mGameTypeLabel->RefreshTexts();
    }
    ModeProgress& progress = GetUserInfo()->GetModeProgress();
    progress.flagA = true;
    progress.flagC = true;
    // Set before the completeness test below: ShowFinishedAgain changes the state to kStateWon,
    // and a later assignment would undo that.
    mState = kStatePlaying;
    TRewardConnector& counters = GetRewardConnector();
    // These counters belong to one level and start over with it; the others, such as
    // picturesWithStars, run on across levels.
    counters.lastScore = 0;
    counters.pairs = 0;
    counters.reserved = 0;
    mCellMoves.reset();
    mBackFader.Arm();
    if (!mCompleted && mPicture.AllColorsComplete()) {
        mElapsedFrozen = true;
        if (mFreeMode || IsPictureJudged())
            ShowFinishedAgain();
        else
            ShowLevelComplete(mPicture);
    }
    // Saved after the test above, so a position moved on by ShowFinishedAgain, which doesn't save,
    // is written too.
    SaveUser();
    ApplyErrorIndicators();
    UpdatePaletteButtons();

    const TUserInfo* user = GetUserInfo();
    if (mStage == 0 && !user->HasValue("IHelpShown", "TipMoveToPaint"))
        StartTutorialTimer(1, 1.0f);
    if (mPalette.pageCount > 1)
        StartTutorialTimer(4, 0.5f);
    if (mStage == 0 && mPictureIndex == 1)
        StartTutorialTimer(5, 0.5f);
    UpdateProgressCaptions();
    if (ShowsFlyHints() && !mCompleted)
        ShowFlyHints();
}

// Ends a picture that needs no judging. Unlike ShowLevelComplete it plays no effect and doesn't
// raise levelsCompleted; mShowsStoredResult makes Update open the stored result instead of calling
// Judge, which would add the score again.
void TBoardMahjong::ShowFinishedAgain()
{
    // It was judged and scored when it was finished: its window shows that
    // result, and "next" leads on from it as it did then.
    mCompleted = true;
    mShowsStoredResult = true;
    if (mFreeMode) {
        mAdvanceResult = FreeColouringNextStep();
    } else {
        TUserInfo* user = GetUserInfo();
        mAdvanceResult = user->AdvanceToNextPicture();
        user->GetModeProgress().flagA = false;
    }
    // The window opens with the next update, as a judged level's does.
    mState = kStateWon;
}

void TBoardMahjong::Update(float dt)
{
    // The picture and the shade go on during a pause, so the shade can fade in behind the window
    // that caused it. Everything after the pause test stands still.
    mPicture.Update(dt);
    if (mShade) {
        // True once the shade is done, for instance after Hide has faded it out; it is freed then.
        if (mShade->Update(dt))
            mShade.reset();
    }
    if (mPauseCount > 0)
        return;
    mBackFader.Update(dt);
    mMessageList.Update(dt);
    if (mHintStripBand && !HintStripShown())
        GiveBackHintStripBand();
    mHintList.Update(dt);
    if (mCellMoves)
        mCellMoves->Update(dt);
    if (mState == kStatePlaying) {
        mPalette.Update(dt);
        // The clock stops as the last colour is done, so the time of the completion effect isn't
        // counted. mSpeed scales it: at speed 2 a step of 0.5 s adds 1 s.
        if (!mElapsedFrozen)
            mElapsed += mSpeed * dt;
        mTutorialTween.Update(dt);
    } else if (mState == kStateWon && !mLevelCompleteWindow) {
        if (!mShowsStoredResult)
            Judge();
        else if (!TMyWindowManager::Exists() || !GetWindowManager()->ActiveTransition())
            OpenStoredResult(); // once the board has come in
    }
}

// A stored result of all zeros counts as not judged. One non-zero value is enough: an unscored
// level without stars but with a time of 42 s is judged.
bool TBoardMahjong::IsPictureJudged() const
{
    TUserInfo* user = GetUserInfo();
    const PictureResult* stored =
        user->GetModeProgress().GetResult(GetLevelIndex(mStage, mPictureIndex, user->mMode));
    return stored && (stored->score != 0 || stored->stars != 0 || stored->time != 0);
}

// Rates the finished picture, merges the result into the profile, saves and opens the window. The
// old result is needed for the counters and the best score, so it must be compared before it is
// overwritten.
void TBoardMahjong::Judge()
{
    TUserInfo* user = GetUserInfo();
    ModeProgress& progress = user->GetModeProgress();
    if (mFreeMode) {
        JudgeFreeColouring();
        return;
    }
    mStats.errors = mPicture.Model().mistakes;
    mStats.hints = mHintsUsed;

    mResult = PlayedLevelResult();
    mResult.won = mState == kStateWon;
    mResult.stars = mLevel ? CountStarsMet(mLevel->StarGroup(user->mDifficulty), mStats) : 0;
    int score = mResult.won ? progress.levelScore : 0;

    // Without a stored entry the result is written to this local and dropped, which spares the
    // code below a null test at each use.
    PictureResult unused;
    PictureResult* stored = progress.GetResult(GetLevelIndex(mStage, mPictureIndex, user->mMode));
    PictureResult& pictureResult = stored ? *stored : unused;

    TRewardConnector& counters = GetRewardConnector();
    // Counts only improvements: going from 0 to 2 stars raises picturesWithStars, from 2 to 3
    // threeStarPictures, and from 0 to 3 both. Playing a three-star picture again raises neither.
    if (pictureResult.stars == 0 && mResult.stars > 0)
        ++counters.picturesWithStars;
    if (mResult.stars == 3 && pictureResult.stars != 3)
        ++counters.threeStarPictures;

    score = std::min(score, kMaxLevelScore);
    if (mGameType != kUnscoredGameType)
        score = std::max(score, kMinLevelScore);
    mResult.score = score;
    if (mResult.won)
        user->AddModeScore(score);
    if (mNoHint)
        ++counters.noHintLevels;
    if (mNoShuffle)
        ++counters.levelsWithoutShuffle;
    counters.lastScore = score;
    counters.modeTotal = progress.totalScore;

    // Compared before the maximum is stored: 700 against a stored 500 is a new best, but after the
    // update 700 would meet 700. An equal score is no new best.
    mResult.newBestScore = score > pictureResult.score;
    // The time is that of the latest run, in whole seconds (83.9 becomes 83), while score and
    // stars keep their best. The three can therefore come from different runs.
    pictureResult.time = static_cast<int>(mElapsed);
    pictureResult.score = std::max(pictureResult.score, score);
    pictureResult.stars = std::max(pictureResult.stars, mResult.stars);

    std::vector<TReward*> earned;
    CheckRewards(counters, earned);

    // Must come before the window opens, since OpenLevelComplete asks whether this very save
    // failed.
    SaveUser();
    OpenLevelComplete();
}

// The part of a result that is the same for judged, free and stored pictures. Score and stars are
// left for the caller; without a level the preview type is 0 and the name empty.
LevelResult TBoardMahjong::PlayedLevelResult() const
{
    LevelResult result;
    result.won = true;
    result.gameType = mGameType;
    result.time = static_cast<int>(mElapsed);
    result.previewType = mLevel ? mLevel->previewType : 0;
    result.speed = mSpeed;
    result.elapsed = mElapsed;
    result.elapsedFrozen = mElapsedFrozen;
    result.levelName = mLevel ? mLevel->baseName : std::string();
    return result;
}

void TBoardMahjong::JudgeFreeColouring()
{
    // Free colouring is kept apart from the game: a finished picture earns
    // no stars, no score and no reward, and the results stay as they were.
    mStats = StarStats();
    mResult = PlayedLevelResult();
    mResult.freeColouring = true;
    SaveUser();
    OpenLevelComplete();
}

// Builds the window's contents from the profile without judging or counting anything. In free mode
// there is no stored result to read, so the values of PlayedLevelResult stand.
void TBoardMahjong::OpenStoredResult()
{
    mResult = PlayedLevelResult();
    mStats = StarStats();
    if (mFreeMode) {
        mResult.freeColouring = true;
    } else {
        TUserInfo* user = GetUserInfo();
        if (const PictureResult* stored =
                user->GetModeProgress().GetResult(GetLevelIndex(mStage, mPictureIndex, user->mMode))) {
            mResult.score = stored->score;
            // Replaces the time of this run, whose clock was frozen as play began.
            mResult.time = stored->time;
            mResult.stars = stored->stars;
        }
        // A run that earns these stars puts them on the rows of conditions
        // it meets.
        if (mLevel)
            mStats = StatsEarningStars(mLevel->StarGroup(user->mDifficulty), mResult.stars);
    }
    OpenLevelComplete();
}

void TBoardMahjong::OpenLevelComplete()
{
    BoardScreenMakers& makers = GetBoardScreenMakers();
    if (makers.hideTutorial)
        makers.hideTutorial();
    ReplaceShade();
    if (mGameTypeLabel) {
        mGameTypeLabel->SetTextKey("");
        mGameTypeLabel->RefreshTexts();
    }

    if (!makers.levelComplete) {
        TLog::Instance()->Printf("board: no level-complete window to open");
        return;
    }
    // What the window shows must be on disk: the profile with the result
    // and the finished picture, as saved just now.
    std::optional<SaveFailure> failure;
    // When the player already knows that nothing is saved, no failure is looked up, and so no box
    // is raised below.
    mResult.notKept = NothingSavedWasTold();
    if (!mResult.notKept) {
        failure = ResultSaveFailure();
        mResult.notKept = failure.has_value();
    }
    // The last argument is false just for 2, the value that FreeColouringNextStep gives at the
    // last picture of the last stage.
    mLevelCompleteWindow = makers.levelComplete(mResult, mLevel, mStats, this, mAdvanceResult != 2);
    if (mLevelCompleteWindow)
        GetWindowManager()->AddPopup(mLevelCompleteWindow, 0.0f);
    // The player told at start that nothing is saved reads it in the window;
    // otherwise a box over it says why.
    if (failure)
        RaiseSaveFailureBox(NewSaveFaultBox(nullptr, "savefailed_caption",
                                            SaveFailureText(*failure, "resultnotsaved_cause", "resultnotsaved"), -1));
}

// The first failure among the two files that hold the result: the profile, then the picture's
// progress. Free colouring has a progress file of its own, so that one is asked about. Empty when
// neither has a failed save.
std::optional<SaveFailure> TBoardMahjong::ResultSaveFailure() const
{
    std::vector<std::string> paths;
    if (const TSettings* settings = GetSettings())
        paths.push_back(settings->CurrentProfilePath());
    const std::string& picture = mPicture.GetProgressPath();
    if (!picture.empty())
        paths.push_back(mFreeMode ? FreeProgressPath(picture) : picture);
    for (const std::string& path : paths)
        if (!path.empty())
            if (std::optional<SaveFailure> failure = FailedSaveOf(path))
                return failure;
    return std::nullopt;
}

// Ends the level once all colours are done. The clock is stopped here, before the effect, so the
// judged time is the moment of the last colour.
void TBoardMahjong::CheckComplete(TColorByNumber& picture)
{
    if (!mCompleted && picture.AllColorsComplete()) {
        mElapsedFrozen = true;
        ShowLevelComplete(picture);
    }
}

// Moves the profile on and starts the level-complete text; judging comes later. The end of the
// effect sets kStateWon in OnEffectGoEnd, and the following Update calls Judge. In between,
// RunsOnToJudging is true.
void TBoardMahjong::ShowLevelComplete(TColorByNumber& picture)
{
    (void)picture;
    // The profile moves on once per completed level, however often this runs.
    if (mCompleted)
        return;
    TUserInfo* user = GetUserInfo();
    mCompleted = true;
    if (mFreeMode) {
        mAdvanceResult = FreeColouringNextStep();
    } else {
        mAdvanceResult = user->AdvanceToNextPicture();
        user->GetModeProgress().flagA = false;
        ++GetRewardConnector().levelsCompleted;
    }
    // Saved before the effect starts, so the new position is kept even if the program ends while
    // the text is showing.
    SaveUser();

    const EngineGlobals& globals = Globals();
    mMessageList.Add(0.0f, new EffectGo("textures/loc/levelcompletetext", globals.mDesignWidth / 2,
                                        globals.mDesignHeight / 2, kCompleteShowTime, this, kEffectLevelComplete,
                                        kCompleteFadeTime));
    if (mLevel && !mLevel->sound.empty())
        PlayBoardSound(mLevel->sound);
    mHintList.Clear();
}

// Where free colouring goes next, without moving the profile: 1 for another picture in this stage,
// 0 for another stage, 2 for neither. In a stage of 10, index 8 gives 1; index 9 gives 0 if a
// stage follows and 2 if not.
int TBoardMahjong::FreeColouringNextStep() const
{
    const StageList& list = GetStageList(GetUserInfo()->mMode);
    if (mStageRecord && mPictureIndex < mStageRecord->LevelCount() - 1)
        return 1;
    return static_cast<size_t>(mStage) + 1 < list.size() ? 0 : 2;
}

// True from completion until the result window is open. The idle test is needed because closing
// that window clears its pointer while mCompleted stays true.
bool TBoardMahjong::RunsOnToJudging() const
{
    return mCompleted && !mLevelCompleteWindow && mState != kStateIdle;
}

void TBoardMahjong::ForceComplete()
{
    TGameBase::ForceComplete();
    // Completes the level whether or not its colours are done. A level already complete is left as
    // it is, by the test of mCompleted.
    ShowLevelComplete(mPicture);
}

void TBoardMahjong::ShowTimeBonus()
{
    const EngineGlobals& globals = Globals();
    mMessageList.Add(0.0f, new EffectGo("textures/loc/timebonus", globals.mDesignWidth / 2, globals.mDesignHeight / 2,
                                        kCompleteShowTime, this, kEffectTimeBonus, kCompleteFadeTime));
    ModeProgress& progress = GetUserInfo()->GetModeProgress();
    // Adds 100 but never leaves the score below zero: 250 becomes 350, and -250 becomes 0.
    progress.levelScore = std::max(progress.levelScore + 100, 0);
    GetRewardConnector().lastScore = progress.levelScore;
}

// Sets the pause outright instead of counting: with two windows open the count goes from 2 to 0 at
// once. OnFlyWindowHide therefore has to guard against going below zero when those windows close.
void TBoardMahjong::SetPaused(bool paused)
{
    if (paused) {
        mPauseCount = 1;
    } else {
        mPauseCount = 0;
        mInputSkip = 2;
    }
}

void TBoardMahjong::NotifyGameListener()
{
    if (mGameListener)
        mGameListener->OnNextPicture(this);
}

void TBoardMahjong::OnEffectGoEnd(EffectGo* effect)
{
    // The time bonus reports its end here as well; its kind must not end the level.
    if (effect && effect->Kind() == kEffectLevelComplete)
        mState = kStateWon;
}

void TBoardMahjong::OnEffectGoFadeOut(EffectGo* effect)
{
    if (effect && effect->Kind() == kEffectLevelComplete)
        PlayBoardSound("levelcomplete");
}

void TBoardMahjong::ReplaceShade()
{
    // A fresh shade takes the place of one that may still be fading out from an earlier window.
    mShade = std::make_unique<TShadow>();
    mShade->target = kShadeAlpha;
    mShade->stay = true;
    mShade->Show();
}

void TBoardMahjong::OnFlyWindowShow(TFlyWindow* window, int id)
{
    (void)window, (void)id;
    // Windows are counted, so with two open play goes on only after both are hidden.
    ++mPauseCount;
    ReplaceShade();
}

void TBoardMahjong::OnFlyWindowHide(TFlyWindow* window, int id)
{
    (void)window, (void)id;
    if (mPauseCount > 0)
        --mPauseCount;
    if (mShade)
        mShade->Hide();
}

void TBoardMahjong::DeleteProgressFile()
{
    const std::string& path = mPicture.GetProgressPath();
    if (path.empty())
        return;
    // Free colouring's progress lies in a file of its own, so starting it over leaves the game's
    // progress on the same picture alone, and the other way round.
    RemoveFile(mFreeMode ? FreeProgressPath(path) : path);
}

// Sends a player who has reached the second stage (index 1) with the first incomplete back to the
// first. The position becomes the first picture there whose result has no stars: if pictures 0 to
// 2 have stars and 3 has none, it is 3. If no such result is found it stays at 0.
void TBoardMahjong::FirstStageCheck()
{
    TUserInfo* user = GetUserInfo();
    ModeProgress& progress = user->GetModeProgress();
    const StageList& list = GetStageList(user->mMode);
    if (mFreeMode || progress.stage != 1 || progress.IsFirstStageComplete(list))
        return;
    progress.stage = 0;
    progress.picture = 0;
    const StageRecord* first = GetStage(0, user->mMode);
    if (!first)
        return;
    for (int i = 0; i < first->LevelCount(); ++i) {
        const PictureResult* result = progress.GetResult(GetLevelIndex(0, i, user->mMode));
        if (result && result->stars == 0) {
            progress.picture = i;
            break;
        }
    }
}

// Acts on the button that closed the game menu or the level-complete window; other windows are
// ignored. The result numbers mean different things in the two: a replay is 5 in the menu and 1
// after a level.
void TBoardMahjong::OnFlyWindowClosed(TFlyWindow* window, int id, int result)
{
    (void)window;
    BoardScreenMakers& makers = GetBoardScreenMakers();
    auto showScreen = [](TMyWindow* screen) {
        if (screen)
            GetWindowManager()->ShowScreen(screen, true, 1);
    };
    auto showMap = [&] {
        if (makers.stageMap)
            showScreen(makers.stageMap(mFreeMode));
        else
            TLog::Instance()->Printf("board: no stage map to show");
    };
    auto showMainMenu = [&] {
        if (makers.mainMenu)
            showScreen(makers.mainMenu());
        else
            TLog::Instance()->Printf("board: no main menu to show");
    };

    if (id == kGameMenuId) {
        switch (result) {
        case 5:
            // Replay the picture on the board, whatever the stored position
            // says by now.
            SaveUser();
            // The progress file must be gone before StartLevel, or the load would bring back the
            // picture as it was coloured.
            DeleteProgressFile();
            StartLevel(mStage, mPictureIndex);
            break;
        case 3:
            showMainMenu();
            break;
        case 9:
            SaveUser();
            showMap();
            break;
        default:
            break;
        }
        return;
    }
    if (id != kLevelCompleteId)
        return;
    mLevelCompleteWindow = nullptr;
    // Leaves kStateWon together with the window pointer: with that state and no window, the next
    // Update would judge the level again. A replay sets its own state in StartLevel.
    mState = kStateIdle;
    switch (result) {
    case 1:
        SaveUser();
        DeleteProgressFile();
        // The profile has moved on to the next picture by now, so the board's own indices are
        // passed.
        StartLevel(mStage, mPictureIndex);
        break;
    case 2:
        if (mAdvanceResult != 2)
            FirstStageCheck();
        SaveUser();
        if (mShade)
            mShade->Hide();
        showMainMenu();
        break;
    case 3:
        // "Next" follows the step found at completion: 1 hands over to the game listener for the
        // next picture, 0 shows the map after FirstStageCheck may have sent the player back, and
        // anything else shows the map as it is.
        if (mAdvanceResult == 1) {
            if (mShade)
                mShade->Hide();
            NotifyGameListener();
        } else if (mAdvanceResult == 0) {
            if (mShade)
                mShade->Hide();
            FirstStageCheck();
            SaveUser();
            showMap();
        } else {
            SaveUser();
            if (mShade)
                mShade->Hide();
            showMap();
        }
        break;
    default:
        break;
    }
}

// Lets go of what the board holds in the rest of the program. The destructor calls it too, when
// the sound and window managers may be gone, so each is asked for only if it exists.
void TBoardMahjong::Deactivate()
{
    BoardScreenMakers& makers = GetBoardScreenMakers();
    if (makers.forgetTutorialTarget)
        makers.forgetTutorialTarget();
    if (TSoundManager::HasInstance())
        TSoundManager::Instance()->StopMusic();
    // Away from the board the stage is left.
    UnloadStageSounds();
    if (TMyWindowManager::Exists()) {
        // The removed window belongs to the caller; deleting null is fine when there was none.
        delete GetWindowManager()->RemoveWindowById(kHelpWindowId);
    }
    if (TMyWindow* room = RoomWindow())
        room->RemoveChildren(true, false);
    // Follows the removal of the room's children, since the board's pointers to its controls must
    // not be used after that.
    ClearControlPointers();
    mPicture.Clear();
}

void TBoardMahjong::UnloadStageSounds()
{
    if (mLoadedStageSounds.empty())
        return;
    // At shutdown the manager may be gone already; never create it here.
    if (TSoundManager::HasInstance()) {
        if (SharedPtr<TSoundPlayList> sounds = TSoundManager::Instance()->FindSoundList(mLoadedStageSounds))
            sounds->UnloadSounds();
    }
    // Cleared even if there was no manager to ask, so a second call returns at the top.
    mLoadedStageSounds.clear();
}

// Draws from back to front: backdrop, picture, frame image, palette, magnifier, then effects. The
// shade isn't among them; DrawOver draws it separately.
void TBoardMahjong::Draw()
{
    const EngineGlobals& globals = Globals();
    if (Renderer* renderer = GetRenderer()) {
        // The picture covers its part with opaque pixels of its own: the
        // backdrop is laid around it.
        const PictureRect hole = mState == kStatePlaying ? mPicture.OpaqueArea() : PictureRect();
        renderer->FillAround(IntRect{0, 0, globals.mDesignWidth, globals.mDesignHeight},
                             IntRect{hole.x, hole.y, hole.w, hole.h}, mBackColor);
    }
    if (mState == kStatePlaying) {
        mPicture.SetBackdrop(mBackColor);
        mPicture.Draw();
    }
    if (mImageBack) {
        // The board draws this image itself, at its place in the order, so the offset of its
        // window has to be added here.
        if (const TMyWindow* room = mImageBack->parent)
            mImageBack->SetDrawOffset(static_cast<float>(room->x), static_cast<float>(room->y));
        // Marked as drawn just for this call; at other times the flag is off, as the board does
        // the drawing.
        mImageBack->drawn = true;
        mImageBack->Draw();
        mImageBack->drawn = false;
    }
    mPalette.Draw(1.0f);
    if (!mFreeMode)
        mPicture.DrawMagnifier();
    if (mPauseCount == 0) {
        mHintList.Draw();
        mMessageList.Draw();
    }
}

// Collects what the screen depends on, so that an unchanged board need not be drawn again; false
// means something is moving and it must be. A value newly used by Draw has to be added here too,
// or a change of it could go unseen.
bool TBoardMahjong::AddDrawState(DrawState& state) const
{
    state.Add(mState);
    state.Add(mFreeMode);
    state.Add(mPauseCount);
    for (float v : {mBackColor.r, mBackColor.g, mBackColor.b, mBackColor.a})
        state.Add(v);
    state.Add(mImageBack);
    if (mImageBack) {
        for (int v : {mImageBack->x, mImageBack->y, mImageBack->w, mImageBack->h})
            state.Add(v);
        state.Add(mImageBack->alpha);
        state.Add(mImageBack->GetParentAlpha());
        state.Add(mImageBack->visible);
        if (!mImageBack->AddDrawState(state))
            return false;
    }
    // The address is added as well, so a shade that was replaced or freed counts as a change.
    state.Add(mShade.get());
    if (mShade) {
        AddImageState(state, mShade->image);
        state.Add(mShade->current);
        if (mShade->state != TShadow::kSteady)
            return false;
    }
    // Effects and messages move while they are shown.
    if (mPauseCount == 0 && !(mHintList.Entries().empty() && mMessageList.Entries().empty()))
        return false;
    if (!mPalette.AddDrawState(state))
        return false;
    // The picture is drawn while playing; its magnifier always.
    const bool pictureStill = mPicture.AddDrawState(state);
    // The picture's own answer doesn't matter here, as its canvas is not on the screen; its state
    // was added above for the magnifier.
    if (mState != kStatePlaying)
        return true;
    // While the view moves (and until its layers are composed again once it
    // rests) only the picture's view changes: the rest of the screen is kept
    // and the view alone is drawn anew.
    if (pictureStill && !mPicture.Canvas().IsViewMoving())
        return true;
    const PictureRect& view = mPicture.View().rect;
    if (view.IsEmpty())
        return pictureStill;
    // Draw lays the backdrop over the whole layout around the picture's
    // opaque pixels: opaque, it covers the view.
    const EngineGlobals& g = Globals();
    // A backdrop with alpha 0.5, or a view reaching past the layout's edge, makes this false.
    const bool covered = mBackColor.a >= 1.0f && view.x >= 0 && view.y >= 0 &&
                         view.x + view.w <= g.mDesignWidth && view.y + view.h <= g.mDesignHeight;
    state.AddLiveArea(view.x, view.y, view.w, view.h, covered);
    return true;
}

// How long the board can go without an update. A won level waiting for its window gives 0, so that
// Update opens it at once; during play the tutorial timer decides, and in a pause nothing is due.
float TBoardMahjong::SecondsUntilDue() const
{
    if (mPauseCount > 0)
        return kNothingDue;
    if (mState == kStatePlaying)
        return mTutorialTween.SecondsLeft();
    return mState == kStateWon && !mLevelCompleteWindow ? 0.0f : kNothingDue;
}

void TBoardMahjong::DrawOver()
{
    if (mShade)
        mShade->Draw();
}
