#pragma once
// The stage map: one stage at a time as a page of picture boxes, each with a
// preview of the picture as the player has painted it so far; tabs for the
// two play modes, previous/next buttons and page dots; stages after the first
// stay locked until every picture of the first has a best score. A locked
// stage's page can be looked at: its boxes carry a lock and a note says what
// opens them. Choosing a picture of an open stage opens it on the board.
#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"
#include "game/MapPreviews.h"
#include "gui/ClassicWindow.h"
#include "gui/Listeners.h"

#include <memory>
#include <string>
#include <vector>

class TMyButton;
class TPointPageShower;

// One picture box of the map.
class TLayoutItem : public IncValueListener
{
public:
    static constexpr int kBoxSize = 200;
    // The preview is drawn inside the box's card, clear of its rim.
    static constexpr int kPreviewSize = 176;

    TLayoutItem(const std::string& file, int pictureIndex, StaticImage* frame, StaticImage* hoverFrame);

    void OnTweenFinished(Tween& tween) override;
    // Adds what Draw shows besides the shared frame images; false while
    // the clock turns.
    bool AddDrawState(DrawState& state) const;
    // Shows the finished preview (none for a picture that can't be loaded)
    // in place of the waiting clock.
    void ShowPreview(const TMapPreviews::Ready& ready);
    // The waiting clock again, until the preview is made anew.
    void ShowPlaceholder();
    void Update(float dt);
    // The lock is laid over the box when given.
    void Draw(int offsetX, int offsetY, StaticImage* lock = nullptr);
    bool Contains(int px, int py) const { return x <= px && px < x + w && y <= py && py < y + h; }

    int x = 0, y = 0, w = kBoxSize, h = kBoxSize;
    std::string file;
    int pictureIndex = 0;
    StaticImage preview;
    StaticImage completeMark;
    Tween spinner;
    bool hovered = false;
    bool pressed = false;
    // The preview shows (until then the box shows a spinning clock).
    bool rendered = false;
    bool complete = false;
    bool freeColouring = false;
    StaticImage* frame = nullptr;
    StaticImage* hoverFrame = nullptr;
};

class TMapWindow : public TClassicWindow, public TMyWindowListener, public TPointPageShowerListener
{
public:
    static constexpr int kWindowId = 6;
    static constexpr int kBoxesPerGroup = 8;
    static constexpr int kColumns = 4;

    TMapWindow();
    ~TMapWindow() override;

    bool Update(float dt) override;
    void DrawSelf() override;
    // The page and its boxes: which stage and page, the lock, each box's
    // place, hover, press, mark and preview; false while a box still waits
    // for its preview (its clock turns).
    bool AddDrawState(DrawState& state) const override;
    // The countdowns to the tips.
    float SecondsUntilDue() const override;
    void OnMouseDown(const WindowMouseEvent& event) override;
    void OnMouseMove(const WindowMouseEvent& event) override;
    void OnMouseUp(const WindowMouseEvent& event) override;
    void OnMouseDrag(const WindowMouseEvent& event) override { (void)event; }
    bool OnKeyUp(const WindowKeyEvent& event) override
    {
        (void)event;
        return false;
    }
    void OnShow() override;
    void OnHide() override;
    void ReloadRenderTargets() override;

    void OnButtonClick(int parentId, TMyWindow* parent, int buttonId, TMyButton* button) override;
    bool GetButtonState(TMyButton* button, int& state) override;
    bool CanChangePage() override;
    void OnWindowMouseUp(TMyWindow* window, const WindowMouseEvent& event) override;
    void OnWindowLeave(TMyWindow* window) override;

    // The number of stages of the mode shown.
    int StageCount() const;
    bool IsStageLockPassed() const;
    // Whether the stage's pictures wait for the first stage to be finished.
    bool IsStageLocked(int stage) const;
    void ShowStage(int stage);
    // Shows another page of boxes of the current stage (a stage with more
    // pictures than one page holds).
    void ShowGroup(int group);
    void UpdateButtons();
    void BuildStagePage(int stage);
    // Asks for the previews of the boxes shown: kept ones show at once, the
    // others as their workers finish them.
    void LoadPreviews();
    // Every box shown has its preview.
    bool PreviewsShown() const;
    // The previews made so far (null before the first page).
    TMapPreviews* Previews() const { return previews.get(); }

    const std::vector<std::unique_ptr<TLayoutItem>>& ShownBoxes() const;

    TMyButton* nextButton = nullptr;
    TMyButton* prevButton = nullptr;
    TMyButton* menuButton = nullptr;
    TMyButton* mixedButton = nullptr;
    TMyButton* usualButton = nullptr;
    TPointPageShower* pages = nullptr;
    bool freeColouring = false;
    int currentStage = 0;
    float tipCountdown1 = 0.0f;
    float tipCountdown2 = 0.0f;
    int previewOffsetX = 0;
    int previewOffsetY = 0;
    std::vector<std::vector<std::unique_ptr<TLayoutItem>>> groups;
    int shownGroup = 0;
    StaticImage boxFrame;
    StaticImage hoverFrame;
    StaticImage lockVeil;

private:
    // The note under a locked page, shown only there.
    void ShowLockNote();
    PreviewKey KeyOf(const TLayoutItem& box) const;
    std::vector<PreviewKey> ShownKeys() const;
    // Hands the previews ready to the boxes still waiting for theirs.
    void ShowReadyPreviews();

    std::unique_ptr<TMapPreviews> previews;
    // The player whose previews the page shows.
    std::string previewUserFolder;
};

// The one stage map, created on first use and kept.
TMapWindow* GetMapWindow();
bool MapWindowExists();
// Deletes the map unless the window manager still holds it (shutdown).
void FreeMapWindow();
