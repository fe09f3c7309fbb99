/*
 * Shows the stage map: the pictures of one stage as boxes, split into groups when they don't fit
 * on one page, and opens the picture the player picks. currentStage and shownGroup decide what is
 * on screen; ShowStage rebuilds the boxes, while ShowGroup only switches between groups already
 * built. Both ask for previews through LoadPreviews, and Update hands them to the boxes as they
 * become ready. The stage list and the lock follow the player's current mode, so they are looked
 * up anew instead of being stored. One window object serves all showings, and OnShow brings it up
 * to date each time.
 */
#include "game/screens/MapWindow.h"

#include "engine/draw/Angles.h"
#include "engine/draw/Cursors.h"
#include "engine/draw/DrawState.h"
#include "engine/files/Log.h"
#include "game/Board.h"
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/UserInfo.h"
#include "game/screens/Navigation.h"
#include "gui/Button.h"
#include "gui/PageShower.h"
#include "gui/TextWidgets.h"
#include "gui/TutorialWindow.h"
#include "gui/UiSound.h"
#include "gui/WindowManager.h"
#include "gui/ui/UIButtonRecords.h"
#include "gui/ui/UIInfoHolder.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kHintWindowId = 312;
// Previews kept besides the page shown: a few pages' worth.
constexpr size_t kKeptPreviews = 6 * TMapWindow::kBoxesPerGroup;

// Set by GetMapWindow and cleared by the destructor, so it doesn't outlive the window it points
// to.
TMapWindow* gMapWindow = nullptr;

void ShowTip(const std::string& name, int targetId, bool remember)
{
    ShowTutorial(name, remember, targetId, "showtutorial");
}

void HideTip()
{
    // Closes the tutorial window only while it shows a hint; one in any other use stays open.
    if (TMyTutorialWindow* window = FindTutorialWindow())
        if (window->IsHintUp())
            window->CloseWithResult(0);
}

void RemoveHintWindow()
{
    // The window taken out of the manager is deleted here; if none is found, deleting null does
    // nothing.
    delete GetWindowManager()->RemoveWindowById(kHintWindowId);
}
} // namespace

// A box starts out waiting, with the turning clock in place of its preview. The two frame images
// belong to the map window and are shared by its boxes, so they must outlive the box.
TLayoutItem::TLayoutItem(const std::string& fileName, int index, StaticImage* frameImage, StaticImage* hoverImage)
    : file(fileName)
    , pictureIndex(index)
    , frame(frameImage)
    , hoverFrame(hoverImage)
{
    preview.SetImage("textures/map/clock");
    completeMark.SetImage("textures/tilesets/complete");
    spinner.Start(0.0f, 1.0f, 1.0f, true);
}

void TLayoutItem::OnTweenFinished(Tween& tween)
{
    // Starts the next turn of the clock for as long as no preview has arrived.
    if (!rendered)
        tween.Start(0.0f, 1.0f, 1.0f, true);
}

void TLayoutItem::ShowPreview(const TMapPreviews::Ready& ready)
{
    // A result without a texture ends the wait too: the clock is removed and the box stays empty
    // instead of waiting for ever.
    rendered = true;
    complete = ready.complete;
    if (ready.texture) {
        preview.SetTexture(ready.texture);
        preview.dirty = true;
    } else {
        preview.FreeImage();
    }
    // Draw turns the preview by the spinner's value, so it must be 0 for the picture to stand
    // upright.
    spinner.SetValue(0.0f);
    spinner.running = false;
}

void TLayoutItem::ShowPlaceholder()
{
    // ShowReadyPreviews passes over rendered boxes, so this flag must be cleared before the box
    // can take a new preview.
    rendered = false;
    complete = false;
    preview.SetImage("textures/map/clock");
    spinner.Start(0.0f, 1.0f, 1.0f, true);
}

// Adds what the look of the box depends on. The result is false while the clock still turns,
// because the box then changes with time alone.
bool TLayoutItem::AddDrawState(DrawState& state) const
{
    for (int v : {x, y, w, h})
        state.Add(v);
    for (bool v : {hovered, pressed, rendered, complete})
        state.Add(v);
    state.Add(spinner.current);
    state.Add(preview.texture.Get());
    state.Add(completeMark.texture.Get());
    return rendered;
}

void TLayoutItem::Update(float dt)
{
    if (!rendered && spinner.Update(dt))
        OnTweenFinished(spinner);
}

void TLayoutItem::Draw(int offsetX, int offsetY, StaticImage* lock)
{
    // A pressed box is drawn 2 units further right and down, with all its layers.
    const int press = pressed ? 2 : 0;
    const float bx = static_cast<float>(x + press);
    const float by = static_cast<float>(y + press);
    if (frame) {
        // The frame image is shared between boxes, so it has to be placed anew before each draw.
        frame->SetPosition(bx, by, false);
        frame->Draw(1.0f);
    }
    // The spinner runs from 0 to 1, which makes half a turn: at 0.5 the clock stands at a quarter
    // turn.
    preview.SetAngle(spinner.current * kPi);
    preview.SetPosition(bx + static_cast<float>(offsetX), by + static_cast<float>(offsetY), true);
    preview.Draw(1.0f);
    // A locked box ends with the veil, so it shows neither the hover frame nor the complete mark.
    if (lock) {
        lock->SetPosition(bx, by, false);
        lock->Draw(1.0f);
        return;
    }
    if (hovered && hoverFrame) {
        hoverFrame->SetPosition(bx, by, false);
        hoverFrame->Draw(1.0f);
    }
    if (complete) {
        // Puts the mark into the bottom right corner, whatever its own size.
        completeMark.SetPosition(bx + static_cast<float>(w - completeMark.GetWidth()),
                                 by + static_cast<float>(h - completeMark.GetHeight()), false);
        completeMark.Draw(1.0f);
    }
}

// Creates the window on first use; MapWindowExists asks without creating it.
TMapWindow* GetMapWindow()
{
    if (!gMapWindow)
        gMapWindow = new TMapWindow();
    return gMapWindow;
}

bool MapWindowExists()
{
    return gMapWindow != nullptr;
}

void FreeMapWindow()
{
    if (!gMapWindow)
        return;
    if (TMyWindowManager::Exists() && GetWindowManager()->IsAlive(gMapWindow))
        return; // the manager deletes it with its windows
    // The destructor clears gMapWindow, so a later GetMapWindow builds a new window.
    delete gMapWindow;
}

void SetStageMapMode(bool freeMode)
{
    // Only stores the mode, creating the window if needed. The title and the previews follow at
    // the next OnShow, so this must be called before ShowStageMap.
    GetMapWindow()->freeColouring = freeMode;
}

void ShowStageMap()
{
    GetWindowManager()->ShowScreen(GetMapWindow(), true, 1);
}

TMapWindow::TMapWindow()
    : TClassicWindow("ui/map.xml", true)
{
    id = kWindowId;
    // The same window is shown again and again through gMapWindow, so it must not be deleted when
    // it leaves the screen.
    autoDelete = false;
    auto button = [this](const char* childName) { return dynamic_cast<TMyButton*>(FindChild(childName)); };
    nextButton = button("nextpage");
    prevButton = button("prevpage");
    menuButton = button("menu");
    mixedButton = button("mixed");
    usualButton = button("usual");

    pages = new TPointPageShower(this);
    pages->SetListener(this);
    pages->SetPageListener(this);
    if (TUIMyButton* record = holder ? holder->Find<TUIMyButton>("pagescounter") : nullptr)
        pages->ApplyRecord(*record);
    // The record's position is used as the offset of a preview from its box's corner; without the
    // record the offsets keep their initial values.
    if (const TUIBaseBox* record = holder ? holder->FindObject("Prev") : nullptr) {
        previewOffsetX = record->mX;
        previewOffsetY = record->mY;
    }
    boxFrame.SetImage("textures/map/level");
    hoverFrame.SetImage("textures/map/frame");
    lockVeil.SetImage("textures/map/locked");
}

TMapWindow::~TMapWindow()
{
    // The boxes point to this window's frame images, so they go first.
    groups.clear();
    if (gMapWindow == this)
        gMapWindow = nullptr;
}

int TMapWindow::StageCount() const
{
    return static_cast<int>(GetStageList(GetUserInfo()->mMode).size());
}

bool TMapWindow::IsStageLockPassed() const
{
    TUserInfo* user = GetUserInfo();
    return user->GetModeProgress().IsFirstStageComplete(GetStageList(user->mMode));
}

// Stage 0 is always open, and the others open together once the first stage of the current mode is
// complete. Stage 3, for example, waits for stage 0 and not for stage 2.
bool TMapWindow::IsStageLocked(int stage) const
{
    return stage > 0 && !IsStageLockPassed();
}

void TMapWindow::ShowLockNote()
{
    if (auto* note = dynamic_cast<TSimpleTextImage*>(FindChild("locknote")))
        note->visible = IsStageLocked(currentStage);
}

// Gives an empty list when shownGroup names no group, as with a stage without pictures, where it
// is 0 and there are no groups. Callers can therefore loop without a check. BuildStagePage
// replaces the groups, so don't hold the reference across it.
const std::vector<std::unique_ptr<TLayoutItem>>& TMapWindow::ShownBoxes() const
{
    static const std::vector<std::unique_ptr<TLayoutItem>> none;
    if (shownGroup < 0 || shownGroup >= static_cast<int>(groups.size()))
        return none;
    return groups[static_cast<size_t>(shownGroup)];
}

void TMapWindow::OnShow()
{
    TClassicWindow::OnShow();
    // The title says which game the pictures open in.
    if (auto* title = dynamic_cast<TSimpleTextImage*>(FindChild("title"))) {
        title->SetTextKey(freeColouring ? "MapTitleFree" : "MapTitle");
        title->RefreshTexts();
    }
    const int count = StageCount();
    currentStage = GetUserInfo()->GetModeProgress().stage;
    // The order of the two limits matters: with no stages, 0 first becomes -1 and the second test
    // brings it back to 0.
    if (currentStage >= count)
        currentStage = count - 1;
    if (currentStage < 0)
        currentStage = 0;
    BuildStagePage(currentStage);
    // The page of the picture last chosen in a long stage.
    const int picture = GetUserInfo()->GetModeProgress().picture;
    // BuildStagePage has just shown group 0, so only a picture beyond it needs a switch. ShowGroup
    // ignores a group the stage doesn't have.
    if (picture >= kBoxesPerGroup)
        ShowGroup(picture / kBoxesPerGroup);
    pages->SetPageCount(count);
    if (count > 0)
        pages->LayoutPoints();
    // Keeps the page points in step with currentStage, since OnWindowMouseUp takes a difference
    // between them as the player's choice.
    pages->currentPage = currentStage;
    tipCountdown1 = 1.5f;
    tipCountdown2 = 1.5f;
    UpdateButtons();
    ShowLockNote();
    TSoundManager* sound = TSoundManager::Instance();
    // The main menu plays the same music, which goes on without a restart when the player comes
    // from there.
    if (!sound->IsMusicPlaying("mainmenu"))
        sound->PlayMusic("mainmenu");
}

void TMapWindow::BuildStagePage(int stage)
{
    groups.clear();
    shownGroup = 0;
    const int mode = GetUserInfo()->mMode;
    const StageRecord* record = GetStage(stage, mode);
    const int n = record ? record->LevelCount() : 0;
    // Rounds up: if a group held 12 boxes, 13 pictures would give (13 + 11) / 12 = 2 groups, and
    // no pictures give none.
    groups.resize(static_cast<size_t>((n + kBoxesPerGroup - 1) / kBoxesPerGroup));
    for (int i = 0; i < n; ++i) {
        const TLevelInfoMosaic* level = record->GetLevel(i);
        // A missing level still gets a box, with an empty file name, so the place of a box keeps
        // matching its picture's index in the stage.
        groups[static_cast<size_t>(i / kBoxesPerGroup)].push_back(
            std::make_unique<TLayoutItem>(level ? level->fileName : std::string(), i, &boxFrame, &hoverFrame));
    }
    // The record's width and height are read as the gaps between boxes, not as a size. Without the
    // record the boxes stand edge to edge from 0, 0.
    int originX = 0, originY = 0, gapX = 0, gapY = 0;
    if (const TUIBaseBox* box = GlobalUIInfoHolder.FindObject("mapboardbox")) {
        originX = box->mX;
        originY = box->mY;
        gapX = box->mW;
        gapY = box->mH;
    }
    const int cellW = boxFrame.GetWidth();
    const int cellH = boxFrame.GetHeight();
    for (auto& group : groups) {
        for (size_t j = 0; j < group.size(); ++j) {
            // Fills row by row: the box at j = kColumns is the first of the second row.
            group[j]->x = originX + (cellW + gapX) * static_cast<int>(j % kColumns);
            group[j]->y = originY + (cellH + gapY) * static_cast<int>(j / kColumns);
        }
    }
    LoadPreviews();
}

// The player's folder and the colouring mode are part of the key, so a preview made for another
// player or mode is not taken for this one.
PreviewKey TMapWindow::KeyOf(const TLayoutItem& box) const
{
    return PreviewKey{box.file, previewUserFolder, freeColouring};
}

std::vector<PreviewKey> TMapWindow::ShownKeys() const
{
    std::vector<PreviewKey> keys;
    for (const auto& box : ShownBoxes())
        keys.push_back(KeyOf(*box));
    return keys;
}

void TMapWindow::LoadPreviews()
{
    if (groups.empty())
        return;
    // Must be read before ShownKeys, which builds its keys from it; the player may have changed
    // since the last page.
    previewUserFolder = GetSettings()->GetCurrentUserFolder();
    if (!previews)
        previews = std::make_unique<TMapPreviews>(TLayoutItem::kPreviewSize, kKeptPreviews);
    previews->Want(ShownKeys());
    // Previews still kept from an earlier visit appear at once, without waiting for the next
    // Update.
    ShowReadyPreviews();
}

void TMapWindow::ShowReadyPreviews()
{
    if (!previews)
        return;
    // Boxes whose preview isn't ready keep their clock and are tried again at the next Update.
    for (auto& box : ShownBoxes()) {
        TMapPreviews::Ready ready;
        if (!box->rendered && previews->Find(KeyOf(*box), ready))
            box->ShowPreview(ready);
    }
}

bool TMapWindow::PreviewsShown() const
{
    const auto& boxes = ShownBoxes();
    // True also when no boxes are shown.
    return std::all_of(boxes.begin(), boxes.end(), [](const auto& box) { return box->rendered; });
}

void TMapWindow::OnHide()
{
    TClassicWindow::OnHide();
    HideTip();
    // Away from the map only the page shown keeps its previews.
    if (previews)
        previews->KeepOnly(ShownKeys());
}

void TMapWindow::ReloadRenderTargets()
{
    TLog::Instance()->Printf("reload textures");
    if (groups.empty())
        return;
    // Boxes of hidden groups are reset as well, or they would keep their old textures when their
    // group is shown later.
    for (auto& group : groups)
        for (auto& box : group)
            box->ShowPlaceholder();
    // Must come before LoadPreviews, which could otherwise find the old previews again and show
    // them.
    if (previews)
        previews->Forget();
    LoadPreviews();
}

bool TMapWindow::Update(float dt)
{
    TClassicWindow::Update(dt);
    ShowReadyPreviews();
    for (auto& box : ShownBoxes())
        box->Update(dt);
    if (tipCountdown1 > 0.0f) {
        tipCountdown1 -= dt;
        // Stopping at exactly 0 makes the test above fail from then on, so the tip comes once for
        // each OnShow.
        if (tipCountdown1 <= 0.0f) {
            tipCountdown1 = 0.0f;
            ShowTip("TipMapClickToPlay", kWindowId, true);
        }
    }
    if (tipCountdown2 > 0.0f) {
        tipCountdown2 -= dt;
        if (tipCountdown2 <= 0.0f) {
            tipCountdown2 = 0.0f;
            // The condition is tested when the countdown ends; if it fails then, this tip is not
            // tried again until the next OnShow.
            TUserInfo* user = GetUserInfo();
            if (user->GetModeProgress().HasFiveScoredInFirstStage(GetStageList(user->mMode)))
                ShowTip("TipMapClickToNextStage", kWindowId, true);
        }
    }
    closed = false;
    return false;
}

void TMapWindow::DrawSelf()
{
    TClassicWindow::DrawSelf();
    StaticImage* lock = IsStageLocked(currentStage) ? &lockVeil : nullptr;
    for (auto& box : ShownBoxes())
        box->Draw(previewOffsetX, previewOffsetY, lock);
}

bool TMapWindow::AddDrawState(DrawState& state) const
{
    // A derived class may draw things this method knows nothing of, so for one of those no state
    // is given.
    if (!IsOwnClass<TMapWindow>() || !AddClassicState(state))
        return false;
    state.Add(currentStage);
    state.Add(shownGroup);
    state.Add(groups.size());
    state.Add(IsStageLocked(currentStage));
    for (int v : {previewOffsetX, previewOffsetY})
        state.Add(v);
    for (const StaticImage* image : {&boxFrame, &hoverFrame, &lockVeil})
        state.Add(image->texture.Get());
    const auto& boxes = ShownBoxes();
    state.Add(boxes.size());
    bool still = true;
    for (const auto& box : boxes) {
        state.Add(box.get());
        // The box is asked before still is tested. The other way round, && would skip the
        // remaining boxes after the first waiting one and leave their state out.
        still = box->AddDrawState(state) && still;
    }
    return still;
}

float TMapWindow::SecondsUntilDue() const
{
    float due = TClassicWindow::SecondsUntilDue();
    // A countdown at 0 is over and must not count, or something would seem due at every moment.
    // With 5 from the base class and countdowns of 0 and 0.4 the result is 0.4.
    for (float countdown : {tipCountdown1, tipCountdown2})
        if (countdown > 0.0f)
            due = std::min(due, countdown);
    return due;
}

void TMapWindow::OnMouseDown(const WindowMouseEvent& event)
{
    TClassicWindow::OnMouseDown(event);
    if (event.button != 1 || IsStageLocked(currentStage))
        return;
    for (auto& box : ShownBoxes()) {
        if (box->Contains(event.x, event.y)) {
            // Set here as well, so that a press shows the hover frame even if no mouse move came
            // before it.
            box->hovered = true;
            box->pressed = true;
        }
    }
}

void TMapWindow::OnMouseMove(const WindowMouseEvent& event)
{
    TClassicWindow::OnMouseMove(event);
    const bool locked = IsStageLocked(currentStage);
    for (auto& box : ShownBoxes()) {
        const bool inside = !locked && box->Contains(event.x, event.y);
        if (inside) {
            TGameCursors::Instance()->SetCursor("hand");
            // hovered still holds the value from the previous move here, so the sound plays only
            // on entering a box. The assignment below must stay after this test.
            if (!box->hovered)
                PlayUiSound("btnmouseenter");
        }
        box->hovered = inside;
        if (!inside)
            box->pressed = false;
    }
}

void TMapWindow::OnMouseUp(const WindowMouseEvent& event)
{
    TClassicWindow::OnMouseUp(event);
    if (event.button != 1)
        return;
    TLayoutItem* chosen = nullptr;
    // Runs through all the boxes even after one is chosen, so that none stays pressed.
    for (auto& box : ShownBoxes()) {
        box->pressed = false;
        if (!chosen && box->Contains(event.x, event.y))
            chosen = box.get();
    }
    if (!chosen)
        return;
    if (IsStageLocked(currentStage)) {
        // A locked picture says what opens it instead.
        ShowTip("TipMapLockedCities", -1, false);
        return;
    }
    PlayUiSound("mapselectboard");
    // The choice and the board's mode are stored before ShowRoom opens the room. OnShow reads
    // stage and picture back to return to the same page.
    ModeProgress& progress = GetUserInfo()->GetModeProgress();
    progress.stage = currentStage;
    progress.picture = chosen->pictureIndex;
    HideTip();
    RemoveHintWindow();
    GetBoard()->mFreeMode = freeColouring;
    ShowRoom();
}

void TMapWindow::OnButtonClick(int parentId, TMyWindow* parent, int buttonId, TMyButton* button)
{
    (void)parentId, (void)parent, (void)button;
    TUserInfo* user = GetUserInfo();
    // The ids are 1 for the main menu, 20 and 21 for a page back and forward, and 100 and 101 for
    // the two modes.
    switch (buttonId) {
    case 1:
        HideTip();
        RemoveHintWindow();
        ShowMainMenu();
        break;
    case 20:
        // A long stage has more than one page of boxes: those come first.
        if (shownGroup > 0)
            ShowGroup(shownGroup - 1);
        else if (currentStage > 0)
            ShowStage(currentStage - 1);
        break;
    case 21:
        // In a stage with two groups the first click shows the second group and the next click
        // opens the following stage, at its first group.
        if (shownGroup + 1 < static_cast<int>(groups.size())) {
            ShowGroup(shownGroup + 1);
            break;
        }
        if (currentStage < StageCount() - 1)
            ShowStage(currentStage + 1);
        break;
    case 100:
    case 101:
        // The mode must change first, because the progress read in the next line and the stage
        // count in ShowStage both depend on it.
        user->mMode = buttonId == 100 ? 0 : 1;
        ShowStage(user->GetModeProgress().stage);
        break;
    default:
        break;
    }
}

// Limits the stage to the list and rebuilds the page. The player's stored stage is left alone, so
// looking through the pages doesn't change it; only choosing a picture does.
void TMapWindow::ShowStage(int stage)
{
    const int count = StageCount();
    if (stage >= count)
        stage = count - 1;
    if (stage < 0)
        stage = 0;
    currentStage = stage;
    BuildStagePage(stage);
    pages->SetPageCount(count);
    if (count > 0)
        pages->LayoutPoints();
    pages->currentPage = stage;
    UpdateButtons();
    ShowLockNote();
    // The tip says what opens a locked stage; on an open one it goes.
    if (IsStageLocked(stage))
        ShowTip("TipMapLockedCities", -1, false);
    else
        HideTip();
}

void TMapWindow::ShowGroup(int group)
{
    if (group < 0 || group >= static_cast<int>(groups.size()) || group == shownGroup)
        return;
    // Must happen while shownGroup still names the old group, or its boxes would look hovered when
    // it is shown again.
    for (auto& box : ShownBoxes())
        box->hovered = box->pressed = false;
    shownGroup = group;
    LoadPreviews();
    UpdateButtons();
}

void TMapWindow::UpdateButtons()
{
    const int last = StageCount() - 1;
    // Also true for a stage without groups, so there only the stage decides whether there is a
    // next page.
    const bool lastGroup = shownGroup + 1 >= static_cast<int>(groups.size());
    if (nextButton)
        nextButton->disabled = currentStage >= last && lastGroup;
    if (prevButton)
        prevButton->disabled = currentStage <= 0 && shownGroup <= 0;
}

// Answers only for the two mode buttons; for others it returns false and leaves state untouched.
// The button of the current mode gets 3, the same as a disabled one, unless it is pressed or
// hovered.
bool TMapWindow::GetButtonState(TMyButton* button, int& state)
{
    if (!button || (button != usualButton && button != mixedButton))
        return false;
    const int mode = GetUserInfo()->mMode;
    const bool current = (button == usualButton && mode == 0) || (button == mixedButton && mode == 1);
    if (button->IsPressedDown())
        state = 2;
    else if (button->disabled)
        state = 3;
    else if (button->hover)
        state = 1;
    else
        state = current ? 3 : 0;
    return true;
}

bool TMapWindow::CanChangePage()
{
    // Every stage's page can be looked at; a locked one shows its lock.
    return true;
}

void TMapWindow::OnWindowMouseUp(TMyWindow* window, const WindowMouseEvent& event)
{
    (void)event;
    if (window != pages)
        return;
    // A click that leaves the page as it was must not rebuild the boxes.
    if (pages->currentPage != currentStage)
        ShowStage(pages->currentPage);
}

void TMapWindow::OnWindowLeave(TMyWindow* window)
{
    (void)window;
    RemoveHintWindow();
}
