// The board's controls in the room window, pointer routing between palette,
// pickers and picture, hints, colour pickers, progress captions, sounds and
// tutorial hooks.
#include "engine/app/EngineGlobals.h"
#include "engine/files/Log.h"
#include "engine/text/StringUtils.h"
#include "engine/images/Texture.h"
#include "engine/text/Utf.h"
#include "game/Board.h"
#include "game/BoardScreens.h"
#include "game/EffectRemover.h"
#include "game/QuadrelHintText.h"
#include "game/Rewards.h"
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/UserInfo.h"
#include "gui/Button.h"
#include "gui/FlyWindow.h"
#include "gui/MyImage.h"
#include "gui/Slider.h"
#include "gui/TextWidgets.h"
#include "gui/WindowManager.h"
#include "gui/ui/UIButtonRecords.h"
#include "gui/ui/UIInfoHolder.h"
#include "gui/ui/UITextRecords.h"
#include "sound/SoundManager.h"

#include <algorithm>

namespace {

// Hints point at no more regions than this.
constexpr size_t kMaxHintTargets = 5;
// The hint flight starts this far above the hint button.
constexpr int kHintStartAbove = 20;
// Zoom change of one wheel step.
constexpr float kWheelZoomStep = 0.1f;
// The picker marker is drawn this far up and left of the picked texel.
constexpr int kMarkerOffset = 4;
// Handed to the message list in ShowFlyHints as the wait before the hint strip appears.
constexpr float kFlyHintDelay = 1.5f;
// Used both as the strip's height and as its distance from the bottom of the design area, so the
// strip ends exactly on the bottom edge.
constexpr int kFlyHintHeight = 124;

template <class T>
T* FindRecord(const char* name)
{
    // Callers treat a null result as "this control does not exist" and leave its pointer null.
    return GlobalUIInfoHolder.Find<T>(name);
}

// The comparisons are strict, so rectangles that only share an edge don't intersect: with a at x
// 0, w 10 and b at x 10, the test 10 < 10 fails.
bool Intersects(const PictureRect& a, const PictureRect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

void PlaySoundId(const char* id)
{
    TSoundManager::Instance()->PlaySound(id);
}

bool SoundPlaying(const char* id)
{
    return TSoundManager::Instance()->IsSoundPlaying(id);
}

// Gives 0 for an image without a texture. The picker itself must not be null; callers check that
// first.
int PickerWidth(const TMyImage* picker)
{
    return picker->mainImage.texture ? picker->mainImage.texture->Width() : 0;
}

int PickerHeight(const TMyImage* picker)
{
    return picker->mainImage.texture ? picker->mainImage.texture->Height() : 0;
}

} // namespace

// Types 1, 10, 11 and 14 share one name. A number not listed gives an empty string, not a default
// name.
std::string TBoardMahjong::GameTypeName(int gameType)
{
    switch (gameType) {
    case 0:
        return "GameOneColor";
    case 1:
    case 10:
    case 11:
    case 14:
        return "GameThreeColor";
    case 2:
        return "GameShapes";
    case 5:
        return "GameRome";
    case 6:
        return "GameLabyrinth";
    case 7:
        return "GameMysteryLands";
    case 8:
        return "GameMixColors";
    case 13:
        return "GameLego";
    default:
        return std::string();
    }
}

// May run more than once: a control is created only while its pointer is null and its record
// exists. A control without a record stays null, which is why the other methods test these
// pointers before use. After ClearControlPointers the next call builds a new set.
void TBoardMahjong::CreateControls()
{
    TMyWindow* room = RoomWindow();
    if (!room)
        return;
    if (!mImageBack) {
        if (auto* record = FindRecord<TUIMyImage>("imageback")) {
            mImageBack = CreateMyImage(record, room);
            if (mImageBack)
                mImageBack->drawn = false;
        }
    }
    // The palette and the offset table get only a position from their records, not a window of
    // their own, so there is no pointer to test and they are placed again on each call.
    if (const TUIBaseBox* record = GlobalUIInfoHolder.FindObject("colortable")) {
        mPalette.x = static_cast<float>(record->mX);
        mPalette.y = static_cast<float>(record->mY);
        mPalette.width = static_cast<float>(record->mW);
        mPalette.height = static_cast<float>(record->mH);
    }
    if (const TUIBaseBox* record = GlobalUIInfoHolder.FindObject("offsettable"))
        mOffsetTable.SetPanelPosition(record->mX, record->mY);

    // The slot is a reference to the member pointer, so the lambda can both test it and fill it.
    // These two buttons serve as progress meters: they ignore the mouse, and
    // UpdateProgressCaptions sets their text and fill.
    auto makeProgress = [&](const char* name, int buttonId, TStandartRegenerateButton*& slot) {
        auto* record = FindRecord<TUIMyButton>(name);
        if (slot || !record)
            return;
        slot = new TStandartRegenerateButton(room);
        slot->ApplyRecord(*record);
        slot->id = buttonId;
        slot->SetButtonListener(this);
        slot->mouseReaction = false;
        slot->StartRegenerate();
    };
    makeProgress("colorcompletebtn", 1, mColorCompleteBtn);
    if (mColorCompleteBtn) {
        mColorCompleteBtn->insetX = 3;
        mColorCompleteBtn->insetY = 3;
        mColorCompleteBtn->refillTime = 0.3f;
    }
    makeProgress("colorscompletebtn", 2, mColorsCompleteBtn);

    auto makeButton = [&](const char* name, TMyButton*& slot) {
        auto* record = FindRecord<TUIMyButton>(name);
        if (slot || !record)
            return;
        slot = CreateMyButton(*record, room);
        if (slot) {
            slot->visible = true;
            slot->SetButtonListener(this);
        }
    };
    // The hint button refills over the difficulty's recharge after each use.
    if (auto* record = FindRecord<TUIMyButton>("hintbtn"); record && !mHintBtn) {
        mHintBtn = new TStandartRegenerateButton(room);
        mHintBtn->ApplyRecord(*record);
        mHintBtn->visible = true;
        mHintBtn->SetButtonListener(this);
        // Starts full, so the first hint of a game needs no recharge.
        mHintBtn->SetFull();
    }
    makeButton("menubtn", mMenuBtn);
    makeButton("rescalebtn", mRescaleBtn);

    auto makeSlider = [&](const char* name, TBaseSlider*& slot) {
        auto* record = FindRecord<TUIBaseSlider>(name);
        if (slot || !record)
            return;
        slot = new TBaseSlider(room);
        slot->ApplyRecord(*record);
        slot->visible = true;
        slot->SetSliderListener(this);
    };
    makeSlider("scalesld", mScaleSlider);
    makeSlider("fillcolorsld", mFillColorSlider);

    makeButton("colorupbtn", mColorUpBtn);
    makeButton("colordownbtn", mColorDownBtn);

    auto makePicker = [&](const char* name, TMyImage*& slot, bool isPicker) {
        auto* record = FindRecord<TUIMyImage>(name);
        if (slot || !record)
            return;
        // The picked colours are read from the texture's colour map.
        ScopedTextureMaps maps(true, true);
        // The maps scope above must already be open here, because the texture is obtained while
        // the image is created. Without a colour map PickerColourAt would have nothing to read.
        slot = CreateMyImage(record, room);
        if (slot && isPicker) {
            slot->SetListener(this);
            slot->mouseReaction = true;
        }
    };
    makePicker("backcolor", mBackColorPicker, true);
    makePicker("imagecolorsfreemodeback", mFreeColorPickerBack, true);
    makePicker("imagecolorsfreemode", mFreeColorPicker, true);

    // The empty test keeps a second call from adding the same indicators again.
    if (mErrorIndicators.empty()) {
        // Counts up from "imageerror1" and stops at the first missing number, so the records must
        // be numbered without gaps: with 1, 2 and 4 present, only two indicators are made.
        for (int n = 1;; ++n) {
            auto* record = GlobalUIInfoHolder.Find<TUIMyImage>(FormatString("imageerror%d", n));
            if (!record)
                break;
            if (TMyImage* indicator = CreateMyImage(record, room)) {
                indicator->visible = false;
                mErrorIndicators.push_back(indicator);
            }
        }
    }
    if (!mGameTypeLabel) {
        if (auto* record = FindRecord<TUIText>("GameTypeLbl")) {
            mGameTypeLabel = CreateSimpleTextImage(*record, room);
            if (mGameTypeLabel)
                mGameTypeLabel->visible = false;
        }
    }
    // Comes last because it needs the background picker made above. It brings the user's stored
    // background pick into the board and the picture.
    ApplyBackPicker();
}

// Only forgets the pointers and deletes nothing. It has to run whenever the room's windows go
// away, as the methods here would otherwise use dead controls; with null pointers they skip them.
void TBoardMahjong::ClearControlPointers()
{
    mImageBack = nullptr;
    mColorCompleteBtn = nullptr;
    mColorsCompleteBtn = nullptr;
    mHintBtn = nullptr;
    mMenuBtn = nullptr;
    mRescaleBtn = nullptr;
    mScaleSlider = nullptr;
    mFillColorSlider = nullptr;
    mColorUpBtn = nullptr;
    mColorDownBtn = nullptr;
    mBackColorPicker = nullptr;
    mFreeColorPickerBack = nullptr;
    mFreeColorPicker = nullptr;
    mErrorIndicators.clear();
    mGameTypeLabel = nullptr;
}

// Has to be called again after mFreeMode changes, since visibility is worked out only here. The
// free colour picker and the palette with its arrows exclude each other; the overall progress
// button stays on in both modes.
void TBoardMahjong::ApplyFreeModeControls()
{
    auto show = [](TMyWindow* window, bool on) {
        if (!window)
            return;
        // A hidden window also loses its hover state, so it doesn't come back highlighted when it
        // is shown again.
        window->visible = on;
        if (!on)
            window->hover = false;
    };
    show(mFreeColorPicker, mFreeMode);
    show(mFreeColorPickerBack, mFreeMode);
    show(mColorUpBtn, !mFreeMode);
    show(mColorDownBtn, !mFreeMode);
    show(mColorCompleteBtn, !mFreeMode);
    show(mColorsCompleteBtn, true);
    mPalette.visible = !mFreeMode;
}

// px and py are texels of the picker's main texture. Read rgb only after a true result:
// HandlePicker passes an array it has not initialised.
bool TBoardMahjong::PickerColourAt(TMyImage* picker, int px, int py, uint8_t rgb[3])
{
    if (!picker || !picker->mainImage.texture)
        return false;
    return picker->mainImage.texture->RGBAt(px, py, rgb);
}

// Keeps the marker inside the picker, then shifts it by the offset. With a picker 200 wide and a
// marker 16 wide, px 195 is clamped to 184 and drawn at 180; px 0 is drawn at -4.
void TBoardMahjong::MovePickerMarker(TMyImage* picker, int px, int py)
{
    if (!picker)
        return;
    const int markerW = picker->secondImage.GetWidth();
    const int markerH = picker->secondImage.GetHeight();
    // The outer max also covers a marker wider than the picker, where the inner result is negative
    // and 0 is used.
    const int cx = std::max(0, std::min(px, PickerWidth(picker) - markerW));
    const int cy = std::max(0, std::min(py, PickerHeight(picker) - markerH));
    picker->secondX = cx - kMarkerOffset;
    picker->secondY = cy - kMarkerOffset;
    picker->showSecond = true;
    // The remembered position is the clamped one before the offset, so it differs from secondX and
    // secondY by kMarkerOffset.
    if (picker == mBackColorPicker) {
        mBackMarkerX = cx;
        mBackMarkerY = cy;
    } else {
        mFreeMarkerX = cx;
        mFreeMarkerY = cy;
    }
}

// Restores the background from the texel stored in the user info. If the texel can't be read, the
// present background colour and brightness stay, but the marker still moves.
void TBoardMahjong::ApplyBackPicker()
{
    TMyImage* picker = mBackColorPicker;
    if (!picker)
        return;
    TUserInfo* user = GetUserInfo();
    const int width = PickerWidth(picker);
    const int height = PickerHeight(picker);
    // An x beyond the present texture resets both coordinates together: for a width of 300, a
    // stored 420 becomes 150 on the bottom row.
    if (user->mBackPickX > width) {
        user->mBackPickX = width / 2;
        user->mBackPickY = height - 1;
    }
    uint8_t rgb[3] = {255, 255, 255};
    if (PickerColourAt(picker, user->mBackPickX, user->mBackPickY, rgb)) {
        mBackColor = ColorRGBA(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f);
        // Weighted grey value from 0 to 1. The weights add up to 1, so white gives 1.0 while pure
        // green gives 0.59. HandlePicker uses the same formula; change both together or a restored
        // pick will differ from a fresh one.
        mPicture.SetBackgroundBrightness((0.3f * rgb[0] + 0.59f * rgb[1] + 0.11f * rgb[2]) / 255.0f);
    }
    MovePickerMarker(picker, user->mBackPickX, user->mBackPickY);
}

// Counterpart of ApplyBackPicker for the brush colour, except that a stored x past the width falls
// back to the middle of the picker.
void TBoardMahjong::ApplyFreePicker()
{
    TMyImage* picker = mFreeColorPicker;
    if (!picker) {
        // Without a picker the picture still has to be told the board's current colour, or the two
        // would disagree.
        mPicture.SetFreeColor(mFreeColor);
        return;
    }
    TUserInfo* user = GetUserInfo();
    const int width = PickerWidth(picker);
    const int height = PickerHeight(picker);
    if (user->mColorPickX > width) {
        user->mColorPickX = width / 2;
        user->mColorPickY = height / 2;
    }
    uint8_t rgb[3] = {255, 255, 255};
    if (PickerColourAt(picker, user->mColorPickX, user->mColorPickY, rgb))
        mFreeColor = ColorRGBA(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f);
    mPicture.SetFreeColor(mFreeColor);
    MovePickerMarker(picker, user->mColorPickX, user->mColorPickY);
}

// Shared end of presses, moves, releases and drags over either picker. event.x and event.y must be
// relative to the picker, while designX and designY are used to look up the window under the
// pointer. Other windows and buttons other than 1 are ignored.
void TBoardMahjong::HandlePicker(TMyWindow* window, const WindowMouseEvent& event, bool save)
{
    auto* picker = dynamic_cast<TMyImage*>(window);
    if (!picker || (picker != mBackColorPicker && picker != mFreeColorPicker) || event.button != 1)
        return;
    if (TMyWindowManager::Exists()) {
        int lx = 0, ly = 0;
        // The picker must be the window found at the pointer, so a popup lying over it keeps the
        // pick from going through.
        if (GetWindowManager()->WindowAt(event.designX, event.designY, lx, ly) != picker)
            return;
    }
    uint8_t rgb[3];
    if (!PickerColourAt(picker, event.x, event.y, rgb))
        return;
    TUserInfo* user = GetUserInfo();
    if (picker == mBackColorPicker) {
        // The pick goes into the user info before the StoreUser call below, so what is stored is
        // the new position.
        user->mBackPickX = event.x;
        user->mBackPickY = event.y;
        mBackColor = ColorRGBA(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f);
        mPicture.SetBackgroundBrightness((0.3f * rgb[0] + 0.59f * rgb[1] + 0.11f * rgb[2]) / 255.0f);
    } else {
        user->mColorPickX = event.x;
        user->mColorPickY = event.y;
        mFreeColor = ColorRGBA(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f);
        mPicture.SetFreeColor(mFreeColor);
    }
    MovePickerMarker(picker, event.x, event.y);
    // Presses and releases store the user; moves and drags change only the values in memory, which
    // avoids a store for every pointer step.
    if (save) {
        if (TSettings* settings = GetSettings())
            settings->StoreUser();
    }
}

void TBoardMahjong::OnWindowMouseDown(TMyWindow* window, const WindowMouseEvent& event)
{
    // A press on a control ends any pending skip, so the next press on the board is not swallowed.
    mInputSkip = 0;
    HandlePicker(window, event, true);
}

void TBoardMahjong::OnWindowMouseMove(TMyWindow* window, const WindowMouseEvent& event)
{
    HandlePicker(window, event, false);
}

void TBoardMahjong::OnWindowMouseUp(TMyWindow* window, const WindowMouseEvent& event)
{
    HandlePicker(window, event, true);
}

// Works backwards from a region's colour to a picker texel, so that the marker and the stored pick
// match the colour taken. The search is exact; when no texel matches, the marker goes to 0,0 but
// the brush still gets the region's colour.
void TBoardMahjong::OnColorPicked(ColorRegion* region)
{
    if (!region || !mFreeColorPicker)
        return;
    TUserInfo* user = GetUserInfo();
    const ColorRGBA& c = region->appliedColor;
    // The cast cuts off the fraction: a channel of 0.5 becomes 127, not 128.
    const uint8_t want[3] = {static_cast<uint8_t>(c.r * 255.0f), static_cast<uint8_t>(c.g * 255.0f),
                             static_cast<uint8_t>(c.b * 255.0f)};
    const int width = PickerWidth(mFreeColorPicker);
    const int height = PickerHeight(mFreeColorPicker);
    int foundX = 0, foundY = 0;
    bool found = false;
    // Scans row by row from the top and takes the first match. The found test in the loop head is
    // needed because the break leaves only the inner loop.
    for (int ty = 0; ty < height && !found; ++ty) {
        for (int tx = 0; tx < width; ++tx) {
            uint8_t rgb[3];
            if (PickerColourAt(mFreeColorPicker, tx, ty, rgb) && rgb[0] == want[0] && rgb[1] == want[1] &&
                rgb[2] == want[2]) {
                foundX = tx;
                foundY = ty;
                found = true;
                break;
            }
        }
    }
    user->mColorPickX = foundX;
    user->mColorPickY = foundY;
    mFreeColor = c;
    // The brush is made opaque whatever alpha the region's colour carries.
    mFreeColor.a = 1.0f;
    MovePickerMarker(mFreeColorPicker, foundX, foundY);
    mPicture.SetFreeColor(mFreeColor);
}

void TBoardMahjong::OnMouseDown(const WindowMouseEvent& event)
{
    // A skipped press lowers the counter by one and a skipped release clears it. Starting from 2,
    // a press leaves 1 and its release sets 0, so the whole click is dropped; starting from 1,
    // only the press is.
    if (mInputSkip > 0) {
        --mInputSkip;
        return;
    }
    if (mState != kStatePlaying)
        return;
    // A press reaches both the palette and the picture, unlike a release, which the palette can
    // keep for itself. The dragging flag starts off and is set only by OnDrag.
    mPalette.OnPress(event);
    mPalette.dragging = false;
    mPicture.OnMouseDown(event);
}

void TBoardMahjong::OnMouseMove(const WindowMouseEvent& event)
{
    // The offset table gets the pointer in every state, while the picture hears of moves only
    // during play.
    mOffsetTable.pointerX = event.x;
    mOffsetTable.pointerY = event.y;
    if (mState == kStatePlaying)
        mPicture.OnMouseMove(event);
}

void TBoardMahjong::OnMouseUp(const WindowMouseEvent& event)
{
    if (mInputSkip > 0) {
        mInputSkip = 0;
        return;
    }
    if (mState != kStatePlaying)
        return;
    // A release the palette accepts ends here, so it can't also paint a region lying at that
    // point.
    if (mPalette.visible && mPalette.OnRelease(event))
        return;
    // The release may paint, so the picture goes first. The palette marks, the completion check
    // and the captions all read the model it leaves behind.
    mPicture.OnMouseUp(event);
    mPalette.MarkComplete(mPicture.Model().colorComplete);
    CheckComplete(mPicture);
    UpdateProgressCaptions();
}

void TBoardMahjong::OnDrag(const WindowMouseEvent& event)
{
    if (mState != kStatePlaying)
        return;
    // The drag arrives in the board's coordinates, so it is turned into picker coordinates first.
    // With the picker at 600,100 on screen, a pointer at 640,130 becomes 40,30. The right and
    // bottom edges are outside: x equal to w is not passed on.
    auto toPicker = [&](TMyImage* picker) {
        if (!picker || !picker->visible)
            return;
        int sx = 0, sy = 0;
        picker->GetScreenPos(sx, sy);
        WindowMouseEvent local = event;
        local.x = event.designX - sx;
        local.y = event.designY - sy;
        if (local.x >= 0 && local.y >= 0 && local.x < picker->w && local.y < picker->h)
            HandlePicker(picker, local, false);
    };
    toPicker(mBackColorPicker);
    toPicker(mFreeColorPicker);
    // A drag over the palette scrolls it and goes no further; the picture doesn't move or paint.
    if (mPalette.visible && mPalette.Contains(event.x, event.y)) {
        mPalette.dragging = true;
        mPalette.DragTo(event.y);
        UpdatePaletteButtons();
        return;
    }
    mPicture.OnLeftDrag(event);
    mPicture.OnMouseMove(event);
}

// Button 1 stands for one wheel direction: over the palette it goes a page back, elsewhere it
// zooms in. The other direction does the opposite.
void TBoardMahjong::OnWheel(const WindowMouseEvent& event)
{
    if (mPalette.visible && mPalette.Contains(event.x, event.y)) {
        mPalette.ScrollPages(event.button == 1 ? -1 : 1);
        UpdatePaletteButtons();
        return;
    }
    // Each direction needs only the limit it moves towards: at zoom 1.95 with a maximum of 2.0,
    // one step gives 2.0.
    if (event.button == 1)
        mPicture.SetZoom(std::min(mPicture.View().zoom + kWheelZoomStep, mPicture.View().maxZoom));
    else
        mPicture.SetZoom(std::max(mPicture.View().zoom - kWheelZoomStep, mPicture.View().minZoom));
    // Follows the zoom change, since the magnifier is to match the new zoom.
    mPicture.UpdateMagnifier(event);
    SetScaleSliderFromZoom();
}

void TBoardMahjong::OnDoubleClick(const WindowMouseEvent& event)
{
    (void)event;
}

// Must follow each page change. With one page or none, currentPage 0 disables both arrows, as 0 >=
// 0 and 0 >= -1 both hold.
void TBoardMahjong::UpdatePaletteButtons()
{
    if (mColorUpBtn)
        mColorUpBtn->disabled = mPalette.currentPage <= 0;
    if (mColorDownBtn)
        mColorDownBtn->disabled = mPalette.currentPage >= mPalette.pageCount - 1;
}

// SetPosition takes a fraction of the range, not a zoom: with limits 0.5 and 2.0, zoom 1.25 gives
// 0.75 / 1.5 = 0.5. Equal limits give 0 instead of a division by zero.
void TBoardMahjong::SetScaleSliderFromZoom()
{
    if (!mScaleSlider)
        return;
    const PictureView& view = mPicture.View();
    const float range = view.maxZoom - view.minZoom;
    mScaleSlider->SetRange(view.minZoom, view.maxZoom);
    mScaleSlider->SetPosition(range > 0.0f ? (view.zoom - view.minZoom) / range : 0.0f);
}

void TBoardMahjong::OnButtonClick(int parentId, TMyWindow* parent, int buttonId, TMyButton* button)
{
    (void)parentId, (void)parent, (void)buttonId;
    if (TMyWindowManager::Exists()) {
        TMyWindowManager* manager = GetWindowManager();
        // Clicks are dropped while a window transition runs or the game menu is open.
        if (manager->ActiveTransition() || manager->FindWindowById(kGameMenuId))
            return;
    }
    mInputSkip = 0;
    if (!button)
        return;
    if (button == mHintBtn) {
        // The recharge starts only when a hint was really shown, so a click without a target costs
        // the player nothing.
        if (ShowHint())
            RechargeHint();
    } else if (button == mMenuBtn) {
        OpenGameMenu();
    } else if (button == mRescaleBtn) {
        mPicture.ResetView();
        SetScaleSliderFromZoom();
        mOffsetTable.Refresh();
    } else if (button == mColorUpBtn) {
        mPalette.ScrollPages(-1);
        UpdatePaletteButtons();
    } else if (button == mColorDownBtn) {
        mPalette.ScrollPages(1);
        UpdatePaletteButtons();
    }
}

// Reached from the menu button and straight from the Escape key. The key path doesn't pass through
// OnButtonClick, so the transition and open menu tests are repeated here.
void TBoardMahjong::OpenGameMenu()
{
    if (TMyWindowManager::Exists()) {
        TMyWindowManager* manager = GetWindowManager();
        if (manager->ActiveTransition() || manager->FindWindowById(kGameMenuId))
            return;
    }
    // Once the picture is complete the level runs on to its judging; the
    // menu could otherwise replay or leave it before the result is kept.
    if (RunsOnToJudging())
        return;
    BoardScreenMakers& makers = GetBoardScreenMakers();
    if (!makers.gameMenu) {
        TLog::Instance()->Printf("board: no game menu to open");
        return;
    }
    if (TFlyWindow* menu = makers.gameMenu(this))
        GetWindowManager()->AddPopup(menu, 0.0f);
}

void TBoardMahjong::OnKeyUp(int key)
{
    if (key == kKeyEscape)
        OpenGameMenu();
}

// Reads the difficulty at each use, so a changed setting counts from the next hint. A recharge of
// 0 seconds or less makes the button full again at once.
void TBoardMahjong::RechargeHint()
{
    if (!mHintBtn)
        return;
    const int seconds = GetUserInfo()->mDifficultySettings.mFillColorRecharge;
    if (seconds <= 0) {
        mHintBtn->SetFull();
        return;
    }
    mHintBtn->refillTime = static_cast<float>(seconds);
    mHintBtn->StartRegenerate();
}

void TBoardMahjong::OnRegenerateDone(int parentId, TMyWindow* parent, int buttonId, TMyButton* button)
{
    (void)parentId, (void)parent, (void)buttonId, (void)button;
    PlaySoundId("hint");
}

// Returns the centres of the number rectangles that touch the view, in candidate order. A
// rectangle partly in view counts, so its centre may lie just outside.
std::vector<Point> TBoardMahjong::CollectHintTargets(const std::vector<ColorRegion*>& candidates) const
{
    std::vector<Point> targets;
    for (const ColorRegion* region : candidates) {
        const PictureRect r = mPicture.GetNumberRect(*region);
        if (Intersects(r, mPicture.View().rect))
            targets.push_back(Point(r.x + r.w / 2, r.y + r.h / 2));
    }
    return targets;
}

// Returns true only if a hint flight was started; OnButtonClick relies on this to decide on the
// recharge.
bool TBoardMahjong::ShowHint()
{
    std::vector<ColorRegion*> candidates;
    if (!mPicture.PickHintRegions(candidates) || candidates.empty())
        return false;
    GetRewardConnector().noHintLevels = 1;
    // Without a hint button the flight starts at 0,0.
    int startX = 0, startY = 0;
    if (mHintBtn) {
        int sx = 0, sy = 0;
        mHintBtn->GetScreenPos(sx, sy);
        startX = sx + mHintBtn->GetWidth() / 2;
        startY = sy - kHintStartAbove;
    }
    std::vector<Point> targets = CollectHintTargets(candidates);
    // With no candidate in view, the view is reset and the targets are collected again, since
    // zooming and panning move the number rectangles.
    if (targets.empty()) {
        mPicture.ResetView();
        SetScaleSliderFromZoom();
        targets = CollectHintTargets(candidates);
    }
    if (targets.size() > kMaxHintTargets)
        targets.resize(kMaxHintTargets);
    if (targets.empty())
        return false;
    PlaySoundId("hint");
    // Clearing first ends a flight still under way, so two hints never overlap.
    mHintList.Clear();
    mHintList.Add(0.0f, new EffectRemover(startX, startY, targets, this));
    ++mHintsUsed;
    mNoHint = false;
    return true;
}

// Counts afresh from the picture on each call and keeps no totals, so it can follow any change.
// For 3 of 12 regions the caption is "3/12" and the fill 0.25.
void TBoardMahjong::UpdateProgressCaptions()
{
    auto apply = [](TStandartRegenerateButton* button, int done, int all) {
        if (!button)
            return;
        button->SetCaption(Utf8ToUtf16(FormatString("%d/%d", done, all)));
        // A colour without regions has nothing to fill.
        button->SetFill(all > 0 ? static_cast<float>(done) / static_cast<float>(all) : 0.0f);
    };
    apply(mColorCompleteBtn, mPicture.CountSelectedColorPainted(), mPicture.CountSelectedColorRegions());
    apply(mColorsCompleteBtn, mPicture.CountPaintedRegions(), static_cast<int>(mPicture.Model().regions.size()));
}

// A level's own limit wins when it is at least 1; otherwise, or without a level, the user's
// difficulty decides.
int TBoardMahjong::ErrorIndicatorCount() const
{
    if (mLevel && mLevel->maxErrors >= 1)
        return mLevel->maxErrors;
    return GetUserInfo()->mDifficultySettings.mMaxErrors;
}

void TBoardMahjong::ApplyErrorIndicators()
{
    // One marked indicator per mistake made on this picture so far.
    const int count = ErrorIndicatorCount();
    // With 3 mistakes allowed and 1 made, three indicators are visible and the first is marked.
    // Mistakes beyond the number of indicators have nothing to mark.
    for (size_t i = 0; i < mErrorIndicators.size(); ++i) {
        mErrorIndicators[i]->visible = static_cast<int>(i) < count;
        mErrorIndicators[i]->showChecked = static_cast<int>(i) < mPicture.Model().mistakes;
    }
}

void TBoardMahjong::OnWrongColor(ColorRegion* region)
{
    (void)region; // the picture has played "wrongcolor" already
    // Reads the count held in the model, so the mistake must be added there before this listener
    // is called.
    ApplyErrorIndicators();
}

// A new difficulty can change how many mistakes are allowed, but not how many were made, so only
// visibility is updated.
void TBoardMahjong::OnSettingsChanged()
{
    const int count = ErrorIndicatorCount();
    for (size_t i = 0; i < mErrorIndicators.size(); ++i)
        mErrorIndicators[i]->visible = static_cast<int>(i) < count;
}

void TBoardMahjong::OnColorSelected(int index)
{
    if (!mPicture.Model().freeMode) {
        // Has to come before SetSelectedColor, because it needs the old selection as well as the
        // new one.
        mPicture.HighlightColor(mPicture.Model().selectedColor, index);
        mPicture.SetSelectedColor(index);
    }
    const std::vector<ColorRGBA>& paletteColors = mPicture.Model().paletteColors;
    // The index may be out of range, for instance when no colour is selected; the button then
    // keeps its last fill colour.
    if (!mFreeMode && mColorCompleteBtn && index >= 0 && index < static_cast<int>(paletteColors.size()))
        mColorCompleteBtn->fillColor = paletteColors[static_cast<size_t>(index)];
    UpdateProgressCaptions();
    // The completion sound takes precedence, so a colour selected while it plays makes no sound of
    // its own.
    if (!SoundPlaying("colorcomplete"))
        PlaySoundId("colorselected");
}

void TBoardMahjong::OnColorComplete(int index)
{
    (void)index;
    PlaySoundId("colorcomplete");
    UpdateProgressCaptions();
}

void TBoardMahjong::OnSliderChange(int sliderId, float value, TBaseSlider* slider)
{
    (void)sliderId;
    if (!slider)
        return;
    if (slider == mScaleSlider) {
        // GetValue is in zoom units, unlike the fraction that SetScaleSliderFromZoom passes to
        // SetPosition. The clamp holds even if the view's limits have changed since the slider's
        // range was set.
        mPicture.SetZoom(std::clamp(slider->GetValue(), mPicture.View().minZoom, mPicture.View().maxZoom));
    } else if (slider == mFillColorSlider) {
        // The slider makes a grey, replacing a picked background colour. With three equal channels
        // the weighted brightness equals the value itself, so no formula is needed.
        mBackColor = ColorRGBA(value, value, value, 1.0f);
        GetUserInfo()->mBackBrightness = value;
        mPicture.SetBackgroundBrightness(value);
    }
}

void TBoardMahjong::OnSliderRelease(int sliderId, float value, TBaseSlider* slider)
{
    (void)sliderId, (void)value;
    // Waits for the release, so one long drag of the slider starts the tip's timer once.
    if (slider && slider == mScaleSlider)
        StartTutorialTimer(3, 1.0f);
}

void TBoardMahjong::OnOffsetChosen(TVelmoraOffsetTable* table, float u, float v)
{
    (void)table;
    const int halfW = static_cast<int>(static_cast<float>(mPicture.GetWidth()) * 0.5f);
    const int halfH = static_cast<int>(static_cast<float>(mPicture.GetHeight()) * 0.5f);
    mPicture.SetPan(static_cast<int>(static_cast<float>(halfW) * (u - 0.5f) * 2.0f),
                    static_cast<int>(static_cast<float>(halfH) * (v - 0.5f) * 2.0f));
}

void TBoardMahjong::OnCellFilled(ColorRegion* region)
{
    (void)region;
    // A fill sound still playing is left to finish, so fast painting doesn't stack copies of it.
    if (!SoundPlaying("fillcell"))
        PlaySoundId("fillcell");
    UpdateProgressCaptions();
    // The tips below belong to stage 0 only; in later stages only the sound and captions react.
    if (mStage != 0)
        return;
    BoardScreenMakers& makers = GetBoardScreenMakers();
    const int complete = mPicture.CountCompleteColors();
    if (makers.showTutorial) {
        if (complete == 2 && mPictureIndex > 1)
            makers.showTutorial("TipChangeBackColor", "showtutorial");
        if (complete == 3)
            makers.showTutorial("TipFillAllToComplete", "showtutorial");
    }
    // Each filled cell starts the second anew, so the hint tip comes after a pause in painting.
    if (mPictureIndex >= 1)
        StartTutorialTimer(7, 1.0f);
}

// There is one tag and one tween for all tips, so a new call replaces a tip still waiting.
void TBoardMahjong::StartTutorialTimer(int tag, float seconds)
{
    mTutorialTag = tag;
    mTutorialTween.Start(0.0f, 1.0f, seconds, true);
}

void TBoardMahjong::OnTweenFinished(Tween& tween)
{
    if (&tween != &mTutorialTween)
        return;
    const int tag = mTutorialTag;
    // Cleared before the tip is shown, so a timer started while showing it keeps its own tag.
    mTutorialTag = 0;
    ShowTutorial(tag);
}

// An unknown tag, including the cleared value 0, matches no entry and shows nothing. Entries
// marked notInFreeMode are dropped, not postponed, while free colouring is on.
void TBoardMahjong::ShowTutorial(int tag)
{
    struct TutorialHook
    {
        int tag;
        const char* record;
        bool notInFreeMode;
    };
    static const TutorialHook hooks[] = {
        {1, "TipMoveToPaint", true},   {2, "TipChangeColor", true}, {3, "TipScaleFit", false},
        {4, "TipUseArrowsToScroll", true}, {5, "TipUseRightMouse", false}, {6, "TipChangeScale", false},
        {7, "TipHint", true},
    };
    BoardScreenMakers& makers = GetBoardScreenMakers();
    for (const TutorialHook& hook : hooks) {
        if (hook.tag != tag)
            continue;
        if (hook.notInFreeMode && mFreeMode)
            return;
        if (makers.showTutorial)
            makers.showTutorial(hook.record, "showtutorial");
        return;
    }
}

// Chains tips: after "TipMoveToPaint" comes tag 2, "TipChangeColor", and after "TipUseRightMouse"
// tag 6, "TipChangeScale", each half a second later. The names compared here must match those in
// the table of ShowTutorial.
void TBoardMahjong::OnTutorialHidden(const std::string& tutorialName)
{
    TLog::Instance()->Printf("tutorial window done = %s", tutorialName.c_str());
    if (tutorialName == "TipMoveToPaint")
        StartTutorialTimer(2, 0.5f);
    else if (tutorialName == "TipUseRightMouse")
        StartTutorialTimer(6, 0.5f);
}

// The player's choice counts only if the rule for this game type allows changes and lists that
// tileset. Otherwise the level's own is used, which is empty without a level.
std::string TBoardMahjong::TilesetForLevel() const
{
    const std::string own = mLevel ? mLevel->tileset : std::string();
    if (mChosenTileset.empty())
        return own;
    const TilesetRule* rule = FindTilesetRule(mGameType);
    if (!rule || !rule->canChange ||
        std::find(rule->tilesets.begin(), rule->tilesets.end(), mChosenTileset) == rule->tilesets.end())
        return own;
    return mChosenTileset;
}

bool TBoardMahjong::ShowsFlyHints() const
{
    return mStage == 0 && mPictureIndex > 1;
}

bool TBoardMahjong::HintStripShown() const
{
    // The message list can hold other kinds of objects, so the strip is recognised by its type.
    for (const TimedDrawList::Entry& entry : mMessageList.Entries())
        if (dynamic_cast<const TQuadrelHintText*>(entry.object))
            return true;
    return false;
}

// Gives the picture the full view again once the strip's band is free. A fitted picture is fitted
// to the larger area, while a zoom chosen by the player is kept within the new limits.
void TBoardMahjong::GiveBackHintStripBand()
{
    mHintStripBand = false;
    PictureView& view = mPicture.View();
    // Must be read before ComputeZoomLimits, which works out the limits anew for the larger
    // rectangle. The exact comparison holds only while the zoom is still the fitted value itself.
    const bool fitted = view.zoom == view.fitZoom;
    const float chosen = view.zoom;
    view.rect = mFullViewRect;
    view.ComputeZoomLimits(mPicture.Model().Width(), mPicture.Model().Height());
    if (!fitted)
        view.zoom = std::clamp(chosen, view.minZoom, view.maxZoom);
    mOffsetTable.Refresh();
    SetScaleSliderFromZoom();
}

// On a design 768 high the strip starts at 768 - 124 = 644.
int TBoardMahjong::FlyHintTop() const
{
    return Globals().mDesignHeight - kFlyHintHeight;
}

void TBoardMahjong::ShowFlyHints()
{
    const TUIBaseBox* record = GlobalUIInfoHolder.FindObject("flyhint");
    std::string font = "big";
    // The record supplies only the font. If it is missing, is not a text record or names no font,
    // "big" stays; the cast of a null record gives null.
    if (const auto* text = dynamic_cast<const TUIText*>(record)) {
        if (!text->mFont.empty())
            font = text->mFont;
    }
    const PictureRect& view = mPicture.View().rect;
    // The strip takes its left edge and width from the picture's view, so it lines up with the
    // picture whatever the record says.
    mMessageList.Add(kFlyHintDelay, new TQuadrelHintText(FlyHintLines(mFreeMode), view.x, FlyHintTop(), view.w,
                                                         kFlyHintHeight, font, ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f)));
}

std::vector<std::string> TBoardMahjong::FlyHintLines(bool freeMode)
{
    // Free colouring has no numbers and no palette: hints of its own.
    if (freeMode)
        return {"flyhintfree1", "flyhintfree2", "flyhint3"};
    return {"flyhint1", "flyhint2", "flyhint3", "flyhint4"};
}
