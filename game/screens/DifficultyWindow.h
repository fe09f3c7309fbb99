#pragma once
// The difficulty choice: casual, normal and expert (the presets of
// "settings.xml") or custom, where the fill-colour recharge, the maximum
// errors and the timer (seconds per region) are set with check boxes and
// sliders. Nothing changes until OK; OK writes the choice into the player's
// profile and saves it.
#include "game/screens/Navigation.h"
#include "game/Difficulty.h"
#include "gui/FlyWindow.h"

#include <vector>

class TBaseSlider;
class TMyButton;
class TSimpleTextImage;

class TSelectDifficultyModeWindow : public TFlyWindow, public TFlyWindowListener
{
public:
    static constexpr int kWindowId = 11;
    static const char* const kFileName;
    // Button ids of "ui/selectdifficultymode.xml".
    static constexpr int kRechargeBox = 102;
    static constexpr int kErrorsBox = 103;
    static constexpr int kOk = -1;
    static constexpr int kCancel = -2;

    // One custom value: its check box, value label and slider, and the
    // slider's range.
    struct CustomGroup
    {
        TMyButton* box = nullptr;
        TSimpleTextImage* label = nullptr;
        TBaseSlider* slider = nullptr;
        int minimum = 0;
        int maximum = 0;

        bool Ticked() const;
        // The whole value the slider stands at (the minimum for an empty range).
        int SliderValue() const;
        void ShowValue(int value);
        void SetSliderVisible(bool show);
    };
    enum GroupIndex
    {
        kRechargeGroup = 0,
        kErrorsGroup = 1,
        kGroupCount = 2,
    };

    explicit TSelectDifficultyModeWindow(TFlyWindowListener* listener);

    void OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button) override;
    void OnSliderChange(int sliderId, float value, TBaseSlider* slider) override;

    void ShowCustomValues(const TBaseVelmoraSettings& record);
    void ReadCustomValues(TBaseVelmoraSettings& record) const;
    void SelectDifficulty(bool custom, int difficulty);
    void ShowPresetTexts(int difficulty);
    // The chosen preset's description sits under its own option, and the
    // options after it move down to make room; custom has no description.
    void PlaceDescriptions(int difficulty);

    int Chosen() const { return mChosen; }
    const CustomGroup& Group(int index) const { return mGroups[index]; }
    TMyButton* RadioBox(int difficulty) const;
    const std::vector<TSimpleTextImage*>& PresetTexts() const { return mPresetTexts; }

private:
    void ApplyChoice();

    int mChosen = 0;
    TBaseVelmoraSettings mWorkingCopy;
    TMyButton* mRadio[4] = {nullptr, nullptr, nullptr, nullptr};
    // Where the UI file puts the options, and the description texts' y
    // counted from the bottom of the option they describe.
    int mRadioY[4] = {0, 0, 0, 0};
    std::vector<int> mPresetTextY;
    CustomGroup mGroups[kGroupCount];
    std::vector<TSimpleTextImage*> mPresetTexts;
};

