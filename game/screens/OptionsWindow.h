#pragma once
// The options dialog: display mode, drawn cursor and the four volumes. The
// check boxes and sliders act at once; "ok" also saves the player's profile,
// "menu" leaves without saving it; "difficulty" opens the difficulty choice.
#include "game/screens/Navigation.h"
#include "gui/FlyWindow.h"

#include <string>

class TBaseSlider;
class TMyButton;

class TOptionsWindow : public TFlyWindow
{
public:
    static constexpr int kWindowId = 24;
    static const char* const kFileName;
    // Slider ids of "ui/options.xml".
    static constexpr int kMusicSlider = 5;
    static constexpr int kSoundSlider = 6;
    static constexpr int kVoiceSlider = 9;
    static constexpr int kThirdChannelSlider = 10;
    static constexpr int kFullscreenId = 2;

    // The second argument is not used.
    TOptionsWindow(const std::string& fileName, int unused, TFlyWindowListener* listener);
    ~TOptionsWindow() override;

    bool Update(float dt) override;
    void CanClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button, bool& allow) override;
    void OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button) override;
    void OnSliderChange(int sliderId, float value, TBaseSlider* slider) override;

    TMyButton* FullscreenBox() const { return mFullscreen; }
    TMyButton* WidescreenBox() const { return mWidescreen; }
    TMyButton* CursorBox() const { return mCustomCursor; }
    TBaseSlider* Slider(int sliderId) const;
    bool StartedMusic() const { return mMusicStarted; }

private:
    void ShowDisplayState();

    TMyButton* mFullscreen = nullptr;
    TMyButton* mWidescreen = nullptr;
    TMyButton* mCustomCursor = nullptr;
    TMyButton* mMenu = nullptr;
    TMyButton* mDifficulty = nullptr;
    TMyButton* mOk = nullptr;
    bool mMusicStarted = false;
};

