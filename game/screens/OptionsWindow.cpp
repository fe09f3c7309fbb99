/*
 * Shows the display mode, cursor and volume settings and applies changes as they are made. The
 * constructor fills the controls from the settings, the cursor object and the user's profile;
 * clicks and slider moves then write straight back to those and to the sound manager. The display
 * boxes work the other way round: Update copies the real state into them each time, so their ticks
 * follow the settings. Writing to disk is left to the "ok" button.
 */
#include "game/screens/OptionsWindow.h"

#include "engine/draw/Cursors.h"
#include "engine/app/EngineGlobals.h"
#include "game/Settings.h"
#include "game/UserInfo.h"
#include "gui/Button.h"
#include "gui/MessageBox.h"
#include "gui/Slider.h"
#include "gui/WindowManager.h"
#include "sound/SoundManager.h"

const char* const TOptionsWindow::kFileName = "ui/options.xml";

namespace {
void SetTicked(TMyButton* box, bool value)
{
    // Controls are looked up by name in the UI file, so one that is absent there is simply
    // skipped.
    if (box)
        box->ticked = value;
}
} // namespace

TOptionsWindow::TOptionsWindow(const std::string& fileName, int unused, TFlyWindowListener* listener)
    : TFlyWindow(listener, true, fileName)
{
    (void)unused;
    id = kWindowId;
    mFullscreen = FindButton(*this, "fullscreen");
    mWidescreen = FindButton(*this, "widescreen");
    mCustomCursor = FindButton(*this, "customcursor");
    mMenu = FindButton(*this, "menu");
    mDifficulty = FindButton(*this, "difficulty");
    mOk = FindButton(*this, "ok");

    // The wide-screen box only shows the display's state: it takes no
    // pointer and is drawn faded like a control that can't be used (a
    // disabled box would draw as ticked).
    if (mWidescreen) {
        mWidescreen->mouseReaction = false;
        mWidescreen->alpha = kInertAlpha;
    }
    ShowDisplayState();
    // The cursor box is set once, here; ShowDisplayState leaves it alone, so afterwards its own
    // tick is what OnButtonClick reads.
    SetTicked(mCustomCursor, TGameCursors::Instance()->softwareMode);

    const TUserInfo* user = GetUserInfo();
    const struct
    {
        int sliderId;
        float value;
    } volumes[] = {
        {kSoundSlider, user->mSoundLevel},
        {kMusicSlider, user->mMusicLevel},
        {kVoiceSlider, user->mVoiceLevel},
        {kThirdChannelSlider, user->mFourthLevel},
    };
    // Each slider id is paired with its stored level; an id without a slider in the window is
    // passed over.
    for (const auto& volume : volumes)
        if (TBaseSlider* slider = Slider(volume.sliderId))
            slider->SetPosition(volume.value);
}

TOptionsWindow::~TOptionsWindow()
{
    // Only music begun by this dialog is stopped; music that was already playing goes on. The
    // instance check covers a window destroyed after the sound manager.
    if (mMusicStarted && TSoundManager::HasInstance())
        TSoundManager::Instance()->StopMusic();
}

TBaseSlider* TOptionsWindow::Slider(int sliderId) const
{
    TMyWindow* child = FindChildById(sliderId);
    // Gives null both when no child has the id and when the child is not a slider.
    return dynamic_cast<TBaseSlider*>(child);
}

void TOptionsWindow::ShowDisplayState()
{
    if (TSettings* settings = GetSettings()) {
        SetTicked(mFullscreen, settings->IsFullscreen());
        SetTicked(mWidescreen, settings->IsWidescreen());
    }
}

bool TOptionsWindow::Update(float dt)
{
    // The base class runs first, so whatever it does to the boxes is overwritten by the true
    // display state.
    const bool done = TFlyWindow::Update(dt);
    // A refused or failed switch shows at once.
    ShowDisplayState();
    return done;
}

void TOptionsWindow::CanClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button, bool& allow)
{
    (void)parentId, (void)parentWindow;
    // The id is recorded even if the click is then refused.
    result = buttonId;
    allow = true;
    if (buttonId != kFullscreenId || !button || button != mFullscreen)
        return;
    const TSettings* settings = GetSettings();
    // Only leaving full screen is checked, against the height recorded in the engine globals;
    // switching to full screen passes. A refusal clears allow and tells the player why.
    if (settings && settings->IsFullscreen() && !DesktopAllowsWindow(Globals().mHeightBeforeStart)) {
        allow = false;
        GetWindowManager()->AddPopup(new TMessageBoxOkWindow(nullptr, "wrongresolutiontitle", "wrongresolution", -1), 0.0f);
    }
}

void TOptionsWindow::OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button)
{
    (void)parentId, (void)parentWindow;
    if (!IsStaying())
        return;
    result = buttonId;
    if (!button)
        return;
    TSettings* settings = GetSettings();
    if (button == mMenu) {
        // Volumes moved before this stay in the profile in memory, since OnSliderChange has
        // already written them; nothing here puts the old ones back.
        CloseWithResult(buttonId);
    } else if (button == mOk) {
        // The user's volumes, and the display options and the cursor with
        // the settings: what the player confirmed is on disk at once.
        if (settings) {
            settings->StoreUser();
            settings->SaveSettings();
        }
        CloseWithResult(result);
    } else if (button == mFullscreen) {
        if (settings)
            settings->ToggleFullscreen();
    } else if (button == mCustomCursor) {
        // The box's tick is taken as the new state, whereas full screen is toggled in the settings
        // and its tick follows from there.
        TGameCursors::Instance()->SetSoftwareMode(button->ticked);
        if (settings)
            settings->SetCustomCursor(button->ticked);
    } else if (button == mDifficulty) {
        OpenDifficultyWindow(nullptr);
    }
}

void TOptionsWindow::OnSliderChange(int sliderId, float value, TBaseSlider* slider)
{
    (void)slider;
    TUserInfo* user = GetUserInfo();
    TSoundManager* sound = TSoundManager::Instance();
    switch (sliderId) {
    case kMusicSlider:
        // With nothing playing, a move of the music slider would be silent, so the menu tune is
        // started. The first move sets mMusicStarted, which makes the destructor stop the tune;
        // later moves find it playing and change only the volume.
        if (!sound->IsAnyMusicPlaying()) {
            mMusicStarted = true;
            sound->PlayMusic("mainmenu");
        }
        user->mMusicLevel = value;
        sound->SetMusicVolume(value);
        break;
    case kSoundSlider:
        user->mSoundLevel = value;
        // Sound, voice and the third channel share one call and differ by channel index: 0, 1 and
        // 2. These must stay matched to the profile fields beside them.
        sound->SetSoundVolume(0, value);
        break;
    case kVoiceSlider:
        user->mVoiceLevel = value;
        sound->SetSoundVolume(1, value);
        break;
    case kThirdChannelSlider:
        user->mFourthLevel = value;
        sound->SetSoundVolume(2, value);
        break;
    default:
        break;
    }
}

TOptionsWindow* OpenOptionsWindow(TFlyWindowListener* listener)
{
    auto* window = new TOptionsWindow(TOptionsWindow::kFileName, 0, listener);
    GetWindowManager()->AddPopup(window, 0.0f);
    return window;
}
