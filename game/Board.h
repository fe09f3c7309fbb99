#pragma once
// The colouring board: starts a level of a stage, runs it while the player
// paints, notices when every colour is complete, plays the completion effect,
// judges stars and score, stores the result in the profile and opens the
// level-complete window; then carries out the player's choice.
#include "engine/files/BufferBin.h"
#include "engine/draw/Color.h"
#include "engine/draw/Point.h"
#include "engine/draw/TimedDrawList.h"
#include "engine/motion/Tween.h"
#include "engine/files/UserInfoBase.h"
#include "game/BackCrossFader.h"
#include "game/CellMoveList.h"
#include "game/BoardBase.h"
#include "game/BoardListeners.h"
#include "game/ColorByNumber.h"
#include "game/LevelResult.h"
#include "game/OffsetTable.h"
#include "game/PalettePanel.h"
#include "game/StarStats.h"
#include "gui/Listeners.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class StageRecord;
class TBaseSlider;
class TFlyWindow;
class TMyButton;
class TMyImage;
class TShadow;
class TSimpleTextImage;
class TStandartRegenerateButton;
struct TLevelInfoMosaic;

class TBoardMahjong : public TGameBase,
                      public TStandartRegenerateButtonListener,
                      public TFlyWindowListener,
                      public EffectRemoverListener,
                      public BonusChangeListener,
                      public ObjectsManagerListener,
                      public EffectGoListener,
                      public TBaseUserInfoListener,
                      public EffectBonusTimeListener,
                      public BoardAppearMosaicEffectListener,
                      public TMyWindowListener,
                      public TMyTutorialWindowListener,
                      public IncValueListener,
                      public TColorTableListener,
                      public TBaseSliderListener,
                      public TVelmoraOffsetTableListener,
                      public TColorByNumberListener
{
public:
    enum State : int
    {
        kStateStarting = 1,
        kStateIdle = 2,
        kStatePlaying = 3,
        kStateWon = 8,
    };

    // Window ids the board deals with.
    static constexpr int kRoomWindowId = 4;
    static constexpr int kGameMenuId = 10;
    static constexpr int kHelpWindowId = 333;
    static constexpr int kLevelCompleteId = 314;
    // Kinds of the board's text effects.
    static constexpr int kEffectTimeBonus = 0;
    static constexpr int kEffectLevelComplete = 1;

    TBoardMahjong();
    ~TBoardMahjong() override;

    // --- game operations
    int GetKind() const override { return 1; }
    void Activate() override;
    void BuildInterface() override;
    void Deactivate() override;
    void Draw() override;
    void DrawOver() override;
    bool AddDrawState(DrawState& state) const override;
    // The countdown to a tutorial tip; at once when a won picture waits for
    // its judging.
    float SecondsUntilDue() const override;
    void Update(float dt) override;
    void OnMouseMove(const WindowMouseEvent& event) override;
    void OnMouseUp(const WindowMouseEvent& event) override;
    void OnMouseDown(const WindowMouseEvent& event) override;
    void OnDrag(const WindowMouseEvent& event) override;
    void OnWheel(const WindowMouseEvent& event) override;
    void OnDoubleClick(const WindowMouseEvent& event) override;
    // Escape opens the game menu, as the menu button does.
    void OnKeyUp(int key) override;
    void SetPaused(bool paused) override;
    void ForceComplete() override;

    // Stage and picture -1 stand for the current mode's stored position. An
    // index outside the mode's stage list starts nothing and leaves the
    // board idle.
    virtual bool StartLevel(int stage, int picture);
    virtual void ShowTimeBonus();
    virtual void CheckComplete(TColorByNumber& picture);
    void CheckComplete() { CheckComplete(mPicture); }
    virtual void BeginPlay();
    virtual void ShowLevelComplete(TColorByNumber& picture);
    virtual void NotifyGameListener();

    // --- listener callbacks
    void OnButtonClick(int parentId, TMyWindow* parent, int buttonId, TMyButton* button) override;
    void OnRegenerateDone(int parentId, TMyWindow* parent, int buttonId, TMyButton* button) override;
    void OnFlyWindowClosed(TFlyWindow* window, int id, int result) override;
    void OnFlyWindowShow(TFlyWindow* window, int id) override;
    void OnFlyWindowHide(TFlyWindow* window, int id) override;
    void OnEffectGoEnd(EffectGo* effect) override;
    void OnEffectGoFadeOut(EffectGo* effect) override;
    void OnSettingsChanged() override;
    void OnAppearDone() override { BeginPlay(); }
    void OnWindowMouseDown(TMyWindow* window, const WindowMouseEvent& event) override;
    void OnWindowMouseMove(TMyWindow* window, const WindowMouseEvent& event) override;
    void OnWindowMouseUp(TMyWindow* window, const WindowMouseEvent& event) override;
    void OnTutorialHidden(const std::string& tutorialName) override;
    void OnTweenFinished(Tween& tween) override;
    void OnColorSelected(int index) override;
    void OnColorComplete(int index) override;
    void OnSliderChange(int sliderId, float value, TBaseSlider* slider) override;
    void OnSliderRelease(int sliderId, float value, TBaseSlider* slider) override;
    void OnOffsetChosen(TVelmoraOffsetTable* table, float u, float v) override;
    void OnCellFilled(ColorRegion* region) override;
    void OnColorPicked(ColorRegion* region) override;
    void OnWrongColor(ColorRegion* region) override;

    // --- play helpers (also used by tests)
    // Shows a hint; false when the picture has no unpainted region or no
    // target could be found.
    bool ShowHint();
    // After a hint: the hint button refills over the difficulty's recharge
    // (ready at once when it is 0).
    void RechargeHint();
    void UpdateProgressCaptions();
    void UpdatePaletteButtons();
    // The number of error indicators a level shows.
    int ErrorIndicatorCount() const;
    void ApplyErrorIndicators();
    void StartTutorialTimer(int tag, float seconds);
    // The term keys of the hint strip's lines, one of which it shows.
    static std::vector<std::string> FlyHintLines(bool freeMode);
    // The term key of a game type's name; empty for an unknown type.
    static std::string GameTypeName(int gameType);

    // Design points a tip's arrows may point at, best first: for the tip on
    // painting spots inside unpainted regions of the selected colour, for
    // the tip on changing colours spots on swatches of the page shown. Empty
    // for other tips.
    std::vector<Point> TipTargets(const std::string& tipName);

    // The window the board's controls live in (id 4), or null.
    TMyWindow* RoomWindow() const;

    int mState = kStateIdle;
    TColorByNumber mPicture;
    bool mCompleted = false;
    // A finished picture opened again: its window shows the result it was
    // given when it was finished (free colouring: the picture alone).
    bool mShowsStoredResult = false;
    // The hint strip has its band under the picture; the band goes back to
    // the picture once the strip is gone.
    bool mHintStripBand = false;
    PictureRect mFullViewRect;
    TVelmoraOffsetTable mOffsetTable;
    TColorsTableGrid mPalette;
    TimedDrawList mHintList;
    TimedDrawList mMessageList;
    TBackCrossFader mBackFader;
    // Updated while there is one; dropped when a level starts or play begins.
    std::unique_ptr<TCellMoveList> mCellMoves;
    std::unique_ptr<TShadow> mShade;
    int mStage = 0;
    int mPictureIndex = 0;
    StageRecord* mStageRecord = nullptr;      // not owned
    // The sound list of the stage being played, loaded while it is played.
    std::string mLoadedStageSounds;
    TLevelInfoMosaic* mLevel = nullptr;       // not owned
    int mGameType = 0;
    // The tile style the player chose in the game menu (empty: none); it
    // holds over a level's own style wherever the game type lets it change.
    std::string mChosenTileset;
    // The level's own tile style, or the player's choice where the game
    // type's rule lets the style change and names that choice.
    std::string TilesetForLevel() const;
    float mElapsed = 0.0f;
    float mSpeed = 1.0f;
    bool mElapsedFrozen = false;
    int mHintsUsed = 0;
    bool mNoHint = true;
    bool mNoShuffle = true;
    // What the profile answered when the level was completed: 1 more
    // pictures in the stage, 0 a new stage, 2 everything finished.
    int mAdvanceResult = 1;
    LevelResult mResult;
    StarStats mStats;
    TFlyWindow* mLevelCompleteWindow = nullptr; // the window manager owns it
    int mInputSkip = 0;
    ColorRGBA mBackColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBA mFreeColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool mFreeMode = true;
    Tween mTutorialTween;
    int mTutorialTag = 0;

    // Controls in the room window (it owns them).
    TMyImage* mImageBack = nullptr;
    TStandartRegenerateButton* mColorCompleteBtn = nullptr;
    TStandartRegenerateButton* mColorsCompleteBtn = nullptr;
    TStandartRegenerateButton* mHintBtn = nullptr;
    TMyButton* mMenuBtn = nullptr;
    TMyButton* mRescaleBtn = nullptr;
    TBaseSlider* mScaleSlider = nullptr;
    TBaseSlider* mFillColorSlider = nullptr;
    TMyButton* mColorUpBtn = nullptr;
    TMyButton* mColorDownBtn = nullptr;
    TMyImage* mBackColorPicker = nullptr;
    TMyImage* mFreeColorPickerBack = nullptr;
    TMyImage* mFreeColorPicker = nullptr;
    std::vector<TMyImage*> mErrorIndicators;
    TSimpleTextImage* mGameTypeLabel = nullptr;
    // Markers of the two pickers (positions inside the picker, texels).
    int mBackMarkerX = 0, mBackMarkerY = 0;
    int mFreeMarkerX = 0, mFreeMarkerY = 0;

private:
    void CreateControls();
    void ClearControlPointers();
    void ApplyFreeModeControls();
    void ApplyBackPicker();
    void ApplyFreePicker();
    // Reads the picker's colour at the point; false outside or without map.
    static bool PickerColourAt(TMyImage* picker, int px, int py, uint8_t rgb[3]);
    void MovePickerMarker(TMyImage* picker, int px, int py);
    void HandlePicker(TMyWindow* window, const WindowMouseEvent& event, bool save);
    void SetScaleSliderFromZoom();
    void Judge();
    // Unloads the sound list of the stage being left.
    void UnloadStageSounds();
    void JudgeFreeColouring();
    // The record's fields that say which level was played and how long.
    LevelResult PlayedLevelResult() const;
    // A finished picture opened again goes straight to its window; nothing
    // is judged or counted again.
    void ShowFinishedAgain();
    void OpenStoredResult();
    // Where "next" leads from free colouring, without moving the game's
    // position: 1 the stage's next picture, 0 the next stage, 2 none.
    int FreeColouringNextStep() const;
    // Between the completion of the picture and its window the level runs
    // on to its judging: nothing may replay or leave it then.
    bool RunsOnToJudging() const;
    void OpenGameMenu();
    void OpenLevelComplete();
    // The failure of the last save of the profile or of the picture, when
    // one failed (waits for saves of them still under way).
    std::optional<SaveFailure> ResultSaveFailure() const;
    // The picture being played has a judged result in the profile.
    bool IsPictureJudged() const;
    void FirstStageCheck();
    void DeleteProgressFile();
    void SaveUser();
    void ReplaceShade();
    void ShowFlyHints();
    // The first stage's later pictures show the hint strip, under the
    // picture from this design y down.
    bool ShowsFlyHints() const;
    bool HintStripShown() const;
    // The picture takes its whole view again: a picture at its fit zoom is
    // fitted anew, a zoom the player chose stays within the new limits.
    void GiveBackHintStripBand();
    int FlyHintTop() const;
    void ShowTutorial(int tag);
    std::vector<Point> PaintTipTargets();
    std::vector<Point> SwatchTipTargets() const;
    std::vector<Point> CollectHintTargets(const std::vector<ColorRegion*>& candidates) const;
};

// The one board, created on first use.
TBoardMahjong* GetBoard();
bool BoardExists();
// Shutdown.
void FreeBoard();
