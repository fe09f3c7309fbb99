/*
 * Lets the player choose a preset or custom values and changes the profile only on OK. The
 * constructor looks up the controls of the window file by name and keeps null for those it can't
 * find, which is why the methods test the pointers before use. SelectDifficulty is the central
 * switch: it shows either the preset's description texts or the custom controls and then lays out
 * the options. Until ApplyChoice runs, the choice lives only in mChosen and in the ticks and
 * slider positions.
 */
#include "game/screens/DifficultyWindow.h"

#include "game/Board.h"
#include "game/Settings.h"
#include "game/UserInfo.h"
#include "gui/Button.h"
#include "gui/Slider.h"
#include "gui/TextWidgets.h"
#include "gui/WindowManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

const char* const TSelectDifficultyModeWindow::kFileName = "ui/selectdifficultymode.xml";

namespace {
template <class T>
T* FindOfType(const TMyWindow& window, const std::string& childName)
{
    // A child of another type gives null, the same as a missing one.
    return dynamic_cast<T*>(window.FindChild(childName));
}

// The index is the difficulty number, as RadioBox and SelectDifficulty use it, so the order
// matters.
const char* const kRadioNames[4] = {"casualcb", "normalcb", "expertcb", "customcb"};
} // namespace

bool TSelectDifficultyModeWindow::CustomGroup::Ticked() const
{
    return box && box->ticked;
}

int TSelectDifficultyModeWindow::CustomGroup::SliderValue() const
{
    if (!slider || maximum <= minimum)
        return minimum;
    // The slider position is a fraction of the range: 0.5 between 10 and 60 gives 35.
    const float value = static_cast<float>(minimum) +
                        static_cast<float>(maximum - minimum) * slider->GetPosition();
    // Rounded, so a slider placed at a value reads back that same value.
    return static_cast<int>(std::lround(value));
}

void TSelectDifficultyModeWindow::CustomGroup::ShowValue(int value)
{
    if (!label)
        return;
    // Zero stands for a limit that is switched off and is shown as a word instead of a number.
    if (value == 0) {
        label->SetTextKey("off_txt");
        label->RefreshTexts();
        return;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%d", value);
    // Drops the key a former "off" may have left, so the label holds the plain number only.
    label->ClearTextKey();
    label->SetText(buffer);
}

void TSelectDifficultyModeWindow::CustomGroup::SetSliderVisible(bool show)
{
    if (!slider)
        return;
    slider->visible = show;
    // Otherwise a slider hidden under the pointer would still be marked as hovered when it is
    // shown again.
    if (!show)
        slider->hover = false;
}

TSelectDifficultyModeWindow::TSelectDifficultyModeWindow(TFlyWindowListener* listener)
    : TFlyWindow(listener, true, kFileName)
{
    id = kWindowId;
    const TUserInfo* user = GetUserInfo();
    mChosen = user->mDifficulty;
    // Used only to fill the custom controls; later edits stay in the controls and not in this
    // copy.
    mWorkingCopy = user->mDifficultySettings;

    for (int i = 0; i < 4; ++i) {
        mRadio[i] = FindOfType<TMyButton>(*this, kRadioNames[i]);
        // The place given by the file is kept, because PlaceDescriptions moves the options and
        // always starts from it, so shifts don't add up.
        if (mRadio[i])
            mRadioY[i] = mRadio[i]->GetY();
    }
    // Collects usual1, usual2 and so on up to the first number missing: with usual1, usual2 and
    // usual4 only two texts are found.
    for (int n = 1;; ++n) {
        auto* text = FindOfType<TSimpleTextImage>(*this, "usual" + std::to_string(n));
        if (!text)
            break;
        mPresetTexts.push_back(text);
        mPresetTextY.push_back(text->GetY());
    }

    const DifficultyRanges* ranges = GetDifficultyRanges();
    const struct
    {
        const char* box;
        const char* label;
        const char* slider;
        int minimum;
        int maximum;
    } groups[kGroupCount] = {
        {"colorfillrechargebtn", "colorfillrechargelbl", "colorfillrechargesld", ranges->mFillColorRechargeMin,
         ranges->mFillColorRechargeMax},
        {"errorsbtn", "errorlblvle", "errorssld", ranges->mErrorsMin, ranges->mErrorsMax},
    };
    for (int i = 0; i < kGroupCount; ++i) {
        CustomGroup& group = mGroups[i];
        group.box = FindOfType<TMyButton>(*this, groups[i].box);
        group.label = FindOfType<TSimpleTextImage>(*this, groups[i].label);
        group.slider = FindOfType<TBaseSlider>(*this, groups[i].slider);
        group.minimum = groups[i].minimum;
        group.maximum = groups[i].maximum;
        if (group.slider)
            group.slider->SetRange(static_cast<float>(group.minimum), static_cast<float>(group.maximum));
    }

    // The fallback concerns the window only; the profile keeps its value until OK.
    if (!IsPlayableDifficulty(mChosen))
        mChosen = kDifficultyCasual;
    // The custom controls start from the player's own custom values, or from
    // the custom preset while a preset is chosen.
    const TBaseVelmoraSettings* start = ranges->GetPreset(kDifficultyCustom);
    ShowCustomValues(mChosen == kDifficultyCustom || !start ? mWorkingCopy : *start);
    // Must come after ShowCustomValues, which sets the ticks that decide here which sliders are
    // visible. That call also shows the sliders of ticked groups, and this one hides them again
    // for a preset.
    SelectDifficulty(mChosen == kDifficultyCustom, mChosen);
}

TMyButton* TSelectDifficultyModeWindow::RadioBox(int difficulty) const
{
    return difficulty >= 0 && difficulty < 4 ? mRadio[difficulty] : nullptr;
}

void TSelectDifficultyModeWindow::ShowCustomValues(const TBaseVelmoraSettings& record)
{
    // Play has no clock: the record's timer fields are neither shown nor
    // changed here.
    const bool on[kGroupCount] = {record.mFillColorRecharge != 0, record.mMaxErrors != 0};
    const int values[kGroupCount] = {record.mFillColorRecharge, record.mMaxErrors};
    for (int i = 0; i < kGroupCount; ++i) {
        CustomGroup& group = mGroups[i];
        if (group.box)
            group.box->ticked = on[i];
        group.SetSliderVisible(on[i]);
        if (group.slider) {
            const int span = group.maximum - group.minimum;
            group.slider->SetPosition(span > 0 ? static_cast<float>(values[i] - group.minimum) / span : 0.0f);
        }
        // The number is read back from the slider, so the label shows what ReadCustomValues would
        // store. With a range of 10 to 60, a value of 30 sets the position to 0.4 and reads back
        // as 30.
        group.ShowValue(on[i] ? group.SliderValue() : 0);
    }
}

void TSelectDifficultyModeWindow::ReadCustomValues(TBaseVelmoraSettings& record) const
{
    const CustomGroup& recharge = mGroups[kRechargeGroup];
    const CustomGroup& errors = mGroups[kErrorsGroup];
    // An unticked box is stored as 0, the same value that ShowCustomValues takes as off.
    record.mFillColorRecharge = recharge.Ticked() ? recharge.SliderValue() : 0;
    record.mMaxErrors = errors.Ticked() ? errors.SliderValue() : 0;
}

void TSelectDifficultyModeWindow::SelectDifficulty(bool custom, int difficulty)
{
    // Each option is set, so the one ticked before loses its tick.
    for (int i = 0; i < 4; ++i)
        if (mRadio[i])
            mRadio[i]->ticked = i == difficulty;
    for (CustomGroup& group : mGroups) {
        if (group.box) {
            group.box->visible = custom;
            if (!custom)
                group.box->hover = false;
        }
        if (group.label)
            group.label->visible = custom;
        // A slider needs both: custom chosen and its own box ticked.
        group.SetSliderVisible(custom && group.Ticked());
    }
    for (TSimpleTextImage* text : mPresetTexts)
        text->visible = !custom;
    // The texts change before the layout, because PlaceDescriptions measures their heights.
    if (!custom)
        ShowPresetTexts(difficulty);
    PlaceDescriptions(custom ? kDifficultyCustom : difficulty);
}

void TSelectDifficultyModeWindow::PlaceDescriptions(int difficulty)
{
    TMyButton* chosen = RadioBox(difficulty);
    const bool described = chosen && difficulty != kDifficultyCustom && !mPresetTexts.empty();
    // The room the description takes: its texts' extent and the gap the
    // file leaves between two options.
    int room = 0;
    if (described) {
        int gap = 0;
        // The free space between the first two options: with tops at 100 and 140 and a height of
        // 30, the gap is 10.
        if (mRadio[0] && mRadio[1])
            gap = std::max(0, mRadioY[1] - mRadioY[0] - mRadio[0]->GetHeight());
        // The remembered text positions count from the top of the description. Texts at 0 and 20,
        // each 18 high, reach down to 38; with a gap of 10 the room is 48.
        for (size_t n = 0; n < mPresetTexts.size(); ++n)
            room = std::max(room, mPresetTextY[n] + mPresetTexts[n]->GetHeight());
        room += gap;
    }
    // Only options below the chosen one move down. With the numbers above and the first option
    // chosen, the second goes from 140 to 188 and the texts start at 130. Without a description
    // each option returns to its place in the file.
    for (int i = 0; i < 4; ++i)
        if (mRadio[i])
            mRadio[i]->SetPosition(mRadio[i]->GetX(), mRadioY[i] + (described && i > difficulty ? room : 0));
    if (!described)
        return;
    const int top = mRadioY[difficulty] + chosen->GetHeight();
    for (size_t n = 0; n < mPresetTexts.size(); ++n)
        mPresetTexts[n]->SetPosition(mPresetTexts[n]->GetX(), top + mPresetTextY[n]);
}

void TSelectDifficultyModeWindow::ShowPresetTexts(int difficulty)
{
    static const char* const kBaseKeys[3] = {"dif_casual", "dif_normal", "dif_expert"};
    if (difficulty < 0 || difficulty > 2)
        return;
    for (size_t n = 0; n < mPresetTexts.size(); ++n) {
        // Keys count from 1 and the list from 0, so the second text of the normal preset uses
        // "dif_normal2".
        mPresetTexts[n]->SetTextKey(std::string(kBaseKeys[difficulty]) + std::to_string(n + 1));
        mPresetTexts[n]->RefreshTexts();
    }
}

void TSelectDifficultyModeWindow::OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId,
                                                TMyButton* button)
{
    (void)parentId, (void)parentWindow, (void)button;
    if (!IsStaying())
        return;
    switch (buttonId) {
    case 1:
    case 2:
    case 3:
    case 4:
        // Button ids 1 to 4 stand for difficulties 0 to 3.
        mChosen = buttonId - 1;
        SelectDifficulty(mChosen == kDifficultyCustom, mChosen);
        break;
    case kRechargeBox:
    case kErrorsBox: {
        // The tick is taken as it stands; nothing here toggles it.
        CustomGroup& group = mGroups[buttonId == kRechargeBox ? kRechargeGroup : kErrorsGroup];
        group.SetSliderVisible(group.Ticked());
        group.ShowValue(group.Ticked() ? group.SliderValue() : 0);
        break;
    }
    case kOk:
        // ApplyChoice still reads the controls afterwards, so closing must not destroy the window
        // at once.
        CloseWithResult(kOk);
        ApplyChoice();
        break;
    case kCancel:
        CloseWithResult(kCancel);
        break;
    default:
        break;
    }
}

void TSelectDifficultyModeWindow::OnSliderChange(int sliderId, float value, TBaseSlider* slider)
{
    (void)sliderId, (void)value;
    // A null slider is ruled out first, as it would match a group that has no slider.
    for (CustomGroup& group : mGroups)
        if (slider && group.slider == slider)
            group.ShowValue(group.SliderValue());
}

void TSelectDifficultyModeWindow::ApplyChoice()
{
    TUserInfo* user = GetUserInfo();
    if (mChosen == kDifficultyCustom) {
        // Writes the two custom limits straight into the profile's record and leaves its timer
        // fields alone.
        ReadCustomValues(user->mDifficultySettings);
        if (BoardExists())
            GetBoard()->OnSettingsChanged();
    } else if (const TBaseVelmoraSettings* preset = GetDifficultyRanges()->GetPreset(mChosen)) {
        // Copied field by field, so anything else in the record keeps its value.
        TBaseVelmoraSettings& target = user->mDifficultySettings;
        target.mUseTimer = preset->mUseTimer;
        target.mFillColorRecharge = preset->mFillColorRecharge;
        target.mMaxErrors = preset->mMaxErrors;
        target.mSecsPerOneCell = preset->mSecsPerOneCell;
        if (user->mListener)
            user->mListener->OnSettingsChanged();
    }
    // Set before SaveUser, so that the saved profile holds the new choice.
    user->mDifficulty = mChosen;
    if (TSettings* settings = GetSettings())
        settings->SaveUser();
}

TSelectDifficultyModeWindow* OpenDifficultyWindow(TFlyWindowListener* listener)
{
    auto* window = new TSelectDifficultyModeWindow(listener);
    // The window is handed to the window manager and not deleted here; the returned pointer is no
    // use once the window is gone.
    GetWindowManager()->AddPopup(window, 0.0f);
    return window;
}
