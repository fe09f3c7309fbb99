// The options dialog and the focus pause, driven by real SDL events through
// the frame loop.
#include "engine/draw/Cursors.h"
#include "engine/app/EngineGlobals.h"
#include "game/screens/OptionsWindow.h"
#include "game/screens/PauseWindow.h"
#include "gui/Button.h"
#include "gui/MessageBox.h"
#include "gui/Slider.h"
#include "gui/support/RecordingWindow.h"
#include "game/support/ScreensEnv.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs the options dialog on the ScreensEnv harness; the tests drive it through Open, ClickSlider
// and ClickChild and then compare the widgets with the settings, the sound manager, the cursors or
// the saved profile.
class OptionsTest : public ScreensEnv
{
protected:
    // Sixty frames let the window finish arriving before a test clicks in it; IsStaying confirms
    // that it has. Tests that set volumes or modes beforehand must do so before this call, because
    // the dialog takes its starting state from them.
    TOptionsWindow* Open()
    {
        TOptionsWindow* window = OpenOptionsWindow(nullptr);
        Frames(60);
        EXPECT_TRUE(window->IsStaying());
        return window;
    }
    // Clicks a slider's track at a fraction of its length.
    void ClickSlider(TBaseSlider* slider, float fraction)
    {
        // A fatal assertion in a helper leaves just the helper, so after a null slider the calling
        // test still carries on with its own checks.
        ASSERT_NE(slider, nullptr);
        int sx = 0, sy = 0;
        slider->GetScreenPos(sx, sy);
        // The margin is taken off both ends, so fraction 0 lands on the track's first point and 1
        // on its last. Adding 0.5 before the cast rounds to the nearest pixel: a track of 150 at
        // 0.25 gives 37.5, plus 0.5 is 38.
        const int track = slider->w - 2 * slider->margin;
        const int px = sx + slider->margin + static_cast<int>(track * fraction + 0.5f);
        Motion(px, sy + slider->h / 2);
        Button(SDL_MOUSEBUTTONDOWN, px, sy + slider->h / 2);
        Button(SDL_MOUSEBUTTONUP, px, sy + slider->h / 2);
        Frame();
    }
    // The path belongs to the first entry of mUsers, so the tests that read the file rely on that
    // entry being the current user.
    std::string ProfileFile() const
    {
        return TMySettings::ProfilePath(static_cast<TMySettings*>(GetSettings())->mUsers[0].id);
    }
    // Loads the profile into a fresh TUserInfo, so the value comes from the disk and a level
    // changed just in memory can't pass for a saved one. The pointer to member lets one helper
    // read whichever level the test names.
    float SavedLevel(float TBaseUserInfo::*level)
    {
        TUserInfo copy;
        EXPECT_TRUE(copy.Load(ProfileFile()));
        return copy.*level;
    }
};

TEST_F(OptionsTest, StartsFromTheSettingsCursorAndVolumes)
{
    TUserInfo* user = GetUserInfo();
    // Four different values, so that a slider wired to the wrong level would show up as a
    // mismatch.
    user->mMusicLevel = 0.1f;
    user->mSoundLevel = 0.2f;
    user->mVoiceLevel = 0.3f;
    user->mFourthLevel = 0.7f;
    TGameCursors::Instance()->softwareMode = false;
    TOptionsWindow* window = Open();
    EXPECT_EQ(window->id, 24);
    EXPECT_EQ(window->FullscreenBox()->ticked, GetSettings()->IsFullscreen());
    // The wide-screen box shows the real state and cannot be changed here.
    EXPECT_EQ(window->WidescreenBox()->ticked, GetSettings()->IsWidescreen());
    EXPECT_FALSE(window->WidescreenBox()->IsActive());
    // It looks like a control that can't be used.
    EXPECT_LT(window->WidescreenBox()->alpha, 0.6f);
    EXPECT_FALSE(window->CursorBox()->ticked);
    // Pairs slider ids with levels: 5 is music, 6 sound, 9 voice and 10 mFourthLevel. The later
    // tests use the same bare ids.
    const struct
    {
        int sliderId;
        float expected;
    } cases[] = {{5, 0.1f}, {6, 0.2f}, {9, 0.3f}, {10, 0.7f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(window->Slider(c.sliderId)->GetPosition(), c.expected) << c.sliderId;
}

TEST_F(OptionsTest, EachSliderSetsItsOwnVolume)
{
    TOptionsWindow* window = Open();
    TSoundManager* sound = TSoundManager::Instance();
    TUserInfo* user = GetUserInfo();

    // The levels are compared within 0.02, because a click lands on a whole pixel and can't hit
    // the fraction exactly.
    ClickSlider(window->Slider(6), 0.25f);
    EXPECT_NEAR(user->mSoundLevel, 0.25f, 0.02f);
    EXPECT_NEAR(sound->SoundVolume(), 0.25f, 0.02f);
    // The voice level must still hold its starting 0.5 exactly; a tight tolerance here catches a
    // sound slider that also moves its neighbour.
    EXPECT_NEAR(user->mVoiceLevel, 0.5f, 1e-6f);

    ClickSlider(window->Slider(9), 0.75f);
    EXPECT_NEAR(user->mVoiceLevel, 0.75f, 0.02f);
    EXPECT_NEAR(sound->VoiceVolume(), 0.75f, 0.02f);
    EXPECT_NEAR(user->mSoundLevel, 0.25f, 0.02f);

    // For this slider the user's level is what is checked, along with the voice level set just
    // before, which has to stay at 0.75.
    ClickSlider(window->Slider(10), 1.0f);
    EXPECT_NEAR(user->mFourthLevel, 1.0f, 0.02f);
    EXPECT_NEAR(user->mVoiceLevel, 0.75f, 0.02f);

    ClickSlider(window->Slider(5), 0.5f);
    EXPECT_NEAR(user->mMusicLevel, 0.5f, 0.02f);
    EXPECT_NEAR(sound->MusicVolume(), 0.5f, 0.02f);
}

TEST_F(OptionsTest, MenuKeepsTheVolumesWithoutSavingOkSavesThem)
{
    // Writes the untouched profile first, so that the file exists and holds the 0.5 that is looked
    // for after leaving through "menu".
    ASSERT_TRUE(GetSettings()->SaveUser());
    TOptionsWindow* window = Open();
    ClickSlider(window->Slider(6), 0.0f);
    ClickChild(window, window->FindChild("menu"));
    Frames(60);
    EXPECT_TRUE(GetWindowManager()->Popups().empty());
    // Still in force for the rest of the session, not yet in the file.
    EXPECT_NEAR(GetUserInfo()->mSoundLevel, 0.0f, 1e-6f);
    EXPECT_NEAR(SavedLevel(&TBaseUserInfo::mSoundLevel), 0.5f, 1e-6f);

    // The second visit starts from the level in memory, not from the file: the slider stands at 0
    // while the file still says 0.5.
    window = Open();
    EXPECT_NEAR(window->Slider(6)->GetPosition(), 0.0f, 1e-6f);
    ClickSlider(window->Slider(9), 1.0f);
    ClickChild(window, window->FindChild("ok"));
    Frames(60);
    // This level was changed in the first visit and not touched in the second, so "ok" has to
    // write the whole user and not just what changed since the window opened.
    EXPECT_NEAR(SavedLevel(&TBaseUserInfo::mSoundLevel), 0.0f, 1e-6f);
    EXPECT_NEAR(SavedLevel(&TBaseUserInfo::mVoiceLevel), 1.0f, 1e-6f);
}

TEST_F(OptionsTest, CursorBoxSwitchesTheCursorAndTheSetting)
{
    // The live cursor mode and the stored setting are separate states; both start as true so that
    // the box opens ticked and the clicks can be checked against both.
    TGameCursors::Instance()->softwareMode = true;
    GetSettings()->SetCustomCursor(true);
    TOptionsWindow* window = Open();
    ASSERT_TRUE(window->CursorBox()->ticked);
    ClickChild(window, window->CursorBox());
    EXPECT_FALSE(TGameCursors::Instance()->softwareMode);
    EXPECT_FALSE(GetSettings()->IsCustomCursor());
    ClickChild(window, window->CursorBox());
    EXPECT_TRUE(TGameCursors::Instance()->softwareMode);
    EXPECT_TRUE(GetSettings()->IsCustomCursor());
}

TEST_F(OptionsTest, FullScreenBoxFollowsTheDisplay)
{
    // The display switch changes the engine's sizes and scale: they are put
    // back for the tests that follow.
    const EngineGlobals saved = Globals();
    // A desktop height large enough for windowed mode; with the 600 of the next test, the switch
    // is refused and a message box comes up.
    Globals().mHeightBeforeStart = 1080;
    GetSettings()->SetDisplayMode(false, true);
    TOptionsWindow* window = Open();
    EXPECT_FALSE(window->FullscreenBox()->ticked);
    ClickChild(window, window->FullscreenBox());
    Frame();
    // Box and setting are compared with each other, not with a fixed value, so the test asks for
    // agreement whichever mode the display ends up in.
    EXPECT_EQ(window->FullscreenBox()->ticked, GetSettings()->IsFullscreen());
    ClickChild(window, window->FullscreenBox());
    Frame();
    EXPECT_EQ(window->FullscreenBox()->ticked, GetSettings()->IsFullscreen());
    Globals() = saved;
}

TEST_F(OptionsTest, SmallDesktopKeepsFullScreenAndSaysWhy)
{
    Globals().mHeightBeforeStart = 600;
    // Sets the field directly, so the settings say full screen without a display switch taking
    // place.
    static_cast<TMySettings*>(GetSettings())->mFullscreen = true;
    TOptionsWindow* window = Open();
    ASSERT_TRUE(window->FullscreenBox()->ticked);
    ClickChild(window, window->FullscreenBox());
    Frame();
    EXPECT_TRUE(GetSettings()->IsFullscreen());
    EXPECT_TRUE(window->FullscreenBox()->ticked);
    // Two popups are expected: the options window and, on top of it at the back of the list, the
    // message box. The size is asserted first because back() on an empty list is undefined.
    ASSERT_EQ(GetWindowManager()->Popups().size(), 2u);
    auto* box = dynamic_cast<TMessageBoxOkWindow*>(GetWindowManager()->Popups().back());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->MessageWidget()->textKey, "wrongresolution");
    ASSERT_NE(box->CaptionWidget(), nullptr);
    EXPECT_EQ(box->CaptionWidget()->textKey, "wrongresolutiontitle");
    Globals().mHeightBeforeStart = 0;
}

TEST_F(OptionsTest, WideScreenBoxShowsTheStoredStateAndIgnoresClicks)
{
    // Both stored states are tried, since a box that ignored the setting would still pass with one
    // of them. The window is closed at the end of each pass, so the next Open reads the new value.
    for (const bool wide : {false, true}) {
        static_cast<TMySettings*>(GetSettings())->mWidescreen = wide;
        TOptionsWindow* window = Open();
        ClickChild(window, window->WidescreenBox());
        Frame();
        EXPECT_EQ(window->WidescreenBox()->ticked, wide);
        EXPECT_EQ(window->WidescreenBox()->GetVisualState(), wide ? TMyButton::kStateDown : TMyButton::kStateNormal);
        EXPECT_EQ(GetSettings()->IsWidescreen(), wide);
        ClickChild(window, window->FindChild("menu"));
        Frames(60);
    }
}

// The white caption of a button as drawn: its left and right ends and the
// height of its first letter's stem.
struct CaptionInk
{
    // Stays -1 when no column holds ink, which the caller must rule out before using the other
    // fields.
    int left = -1;
    int right = -1;
    int firstLetterHeight = 0;
};

// Scans the button column by column in screen coordinates and returns the first and last columns
// with ink. The letter height is the tallest white span among the first four columns from the left
// end, so a slanted or blurred edge column doesn't decide it alone.
CaptionInk InkOf(HeadlessCanvas& canvas, TMyWindow* button)
{
    CaptionInk ink;
    int sx = 0, sy = 0;
    button->GetScreenPos(sx, sy);
    // All three channels must exceed 235, so coloured art and the darker pixels of smoothed letter
    // edges don't count as ink.
    auto white = [&](int x, int y) {
        const uint32_t p = canvas.At(x, y);
        return HeadlessCanvas::Red(p) > 235 && HeadlessCanvas::Green(p) > 235 && HeadlessCanvas::Blue(p) > 235;
    };
    // The caption sits in the middle band, below the art's light sheen; a
    // column holds ink when a few of its pixels are white.
    for (int x = sx; x < sx + button->w; ++x) {
        int top = -1, bottom = -1, count = 0;
        // Covers the middle half of the height: for a button 40 high, rows 10 to 29 below its top.
        // Strokes outside that band are not measured.
        for (int y = sy + button->h / 4; y < sy + button->h * 3 / 4; ++y) {
            if (white(x, y)) {
                top = top < 0 ? y : top;
                bottom = y;
                ++count;
            }
        }
        // Columns with fewer than three white pixels are skipped before they can set an end or a
        // height, so stray specks don't widen the caption.
        if (count < 3)
            continue;
        if (ink.left < 0)
            ink.left = x;
        ink.right = x;
        // The stem stands in the first few columns of ink.
        if (x < ink.left + 4)
            ink.firstLetterHeight = std::max(ink.firstLetterHeight, bottom - top + 1);
    }
    return ink;
}

TEST_F(OptionsTest, TheButtonsCaptionsShareOneLetterSizeAndFitTheirButtons)
{
    TOptionsWindow* window = Open();
    Frame();
    std::vector<CaptionInk> inks;
    for (const char* name : {"menu", "difficulty"}) {
        TMyWindow* button = window->FindChild(name);
        ASSERT_NE(button, nullptr) << name;
        inks.push_back(InkOf(env.Canvas(), button));
        int sx = 0, sy = 0;
        button->GetScreenPos(sx, sy);
        // Must come before the margin checks: with left and right at -1, the right-hand check
        // would pass for a button with no caption at all.
        ASSERT_GE(inks.back().left, 0) << name << ": no caption drawn";
        EXPECT_GT(inks.back().left, sx + 8) << name;
        EXPECT_LT(inks.back().right, sx + button->w - 8) << name;
    }
    // "Menu" and "Difficulty" both begin with a capital's straight stem.
    EXPECT_GT(inks[0].firstLetterHeight, 8);
    // One pixel of difference is allowed for rounding; more would mean the longer word was shrunk
    // to fit its button.
    EXPECT_NEAR(inks[1].firstLetterHeight, inks[0].firstLetterHeight, 1);
}

TEST_F(OptionsTest, DifficultyButtonOpensTheDifficultyChoice)
{
    TOptionsWindow* window = Open();
    ClickChild(window, window->FindChild("difficulty"));
    Frames(5);
    EXPECT_NE(GetWindowManager()->FindWindowById(11), nullptr);
}

class PauseTest : public ScreensEnv
{
};

TEST_F(PauseTest, FocusLossOpensOnePauseThatBlocksInputUntilFocusReturns)
{
    std::vector<std::string> log;
    auto* screen = new RecordingWindow(log, "screen", 0, 0, 1366, 768);
    GetWindowManager()->ShowScreen(screen, false, 0);
    // The loss is reported twice on purpose: the second must not stack another pause window, which
    // the count by window id below confirms.
    Focus(false);
    Focus(false);
    Frame();
    ASSERT_TRUE(IsFocusPauseOpen());
    int pauses = 0;
    for (TMyWindow* w : GetWindowManager()->Popups())
        pauses += w->id == TPauseWindow::kWindowId;
    EXPECT_EQ(pauses, 1);
    EXPECT_TRUE(screen->IsPaused());

    // Drops what was logged before the click, so that the entries below belong to the time under
    // the pause. Only presses and releases are forbidden; other entries may appear.
    log.clear();
    Click(300, 300);
    Frame();
    for (const std::string& entry : log) {
        EXPECT_EQ(entry.find(":down"), std::string::npos) << entry;
        EXPECT_EQ(entry.find(":up"), std::string::npos) << entry;
    }
    // The click did not close the pause either; it stays until the focus returns.
    EXPECT_NE(GetWindowManager()->FindWindowById(TPauseWindow::kWindowId), nullptr);

    Focus(true);
    Frame();
    EXPECT_FALSE(IsFocusPauseOpen());
    EXPECT_EQ(GetWindowManager()->FindWindowById(TPauseWindow::kWindowId), nullptr);
    EXPECT_FALSE(screen->IsPaused());
    log.clear();
    Click(300, 300);
    Frame();
    // The same click as before now reaches the screen, which shows that its absence earlier was
    // due to the pause.
    EXPECT_NE(std::find(log.begin(), log.end(), "screen:down 300,300 b1"), log.end());
}

// A game left in the background shows its pause and then rests: once the
// pause stands, frames are neither drawn nor presented until something
// happens.
TEST_F(PauseTest, TheGameRestsOnceThePauseStands)
{
    auto* screen = new TMyWindow();
    screen->SetRect(0, 0, 1366, 768);
    GetWindowManager()->ShowScreen(screen, false, 0);
    Focus(false);
    uint64_t presented = GetFrameCounts().presented;
    // Runs until a frame adds nothing to the presented count, since the pause may need several
    // frames to settle. Sixty bounds the wait; if the game never rests, the count still climbs
    // below and the test fails.
    for (int i = 0; i < 60; ++i) {
        RunFrame();
        if (GetFrameCounts().presented == presented)
            break;
        presented = GetFrameCounts().presented;
    }
    ASSERT_NE(GetWindowManager()->FindWindowById(TPauseWindow::kWindowId), nullptr);
    for (int i = 0; i < 5; ++i)
        RunFrame();
    EXPECT_EQ(GetFrameCounts().presented, presented);
    Focus(true);
    RunFrame();
    // Exactly one new frame: the focus coming back wakes the drawing, and the same frame already
    // shows the screen without the pause.
    EXPECT_EQ(GetFrameCounts().presented, presented + 1);
    EXPECT_EQ(GetWindowManager()->FindWindowById(TPauseWindow::kWindowId), nullptr);
}

TEST_F(PauseTest, SpaceClosesThePauseOtherKeysDoNot)
{
    Focus(false);
    Frame();
    // A typed letter must leave the pause standing, so that the space below is known to be what
    // closes it.
    Text("a");
    Frames(3);
    ASSERT_NE(GetWindowManager()->FindWindowById(TPauseWindow::kWindowId), nullptr);
    Text(" ");
    Frames(3);
    EXPECT_EQ(GetWindowManager()->FindWindowById(TPauseWindow::kWindowId), nullptr);
    // The focus coming back afterwards finds nothing left to remove.
    Focus(true);
    Frame();
    EXPECT_FALSE(IsFocusPauseOpen());
}

TEST_F(PauseTest, CoversTheScreen)
{
    Focus(false);
    Frames(30);
    // Saves a picture of the pause when RZ_SHOT_DIR is set; the checks don't depend on it.
    if (const char* shot = getenv("RZ_SHOT_DIR"))
        env.Canvas().SavePng(std::string(shot) + "/pause.png");
    // The dimmed backdrop is drawn over the black canvas everywhere.
    EXPECT_TRUE(env.Canvas().Lit(10, 10));
    EXPECT_TRUE(env.Canvas().Lit(1350, 750));
    Focus(true);
    Frame();
}

} // namespace

#include "game/screens/MainMenu.h"
#include "scene/SceneFactories.h"

namespace {

TEST_F(OptionsTest, VolumesSurviveLeavingThroughTheMenu)
{
    // Puts the starting volumes on disk, so that a menu which reloaded the profile would bring
    // them back and fail the checks at the end.
    ASSERT_TRUE(GetSettings()->SaveUser());
    TOptionsWindow* window = Open();
    ClickSlider(window->Slider(6), 0.0f);
    ClickSlider(window->Slider(5), 1.0f);
    ClickChild(window, window->FindChild("menu"));
    Frames(60);
    // The scene factories are created before the main menu is shown, and at the end the window
    // manager goes before they are freed, in the reverse order.
    CreateSceneFactories();
    GetWindowManager()->ShowScreen(new TMainMenu(), false, 0);
    Frames(3);
    EXPECT_NEAR(GetUserInfo()->mSoundLevel, 0.0f, 1e-6f);
    EXPECT_NEAR(GetUserInfo()->mMusicLevel, 1.0f, 1e-6f);
    TMyWindowManager::Destroy();
    FreeSceneFactories();
}

} // namespace

namespace {

TEST_F(OptionsTest, MusicSliderStartsTheMenuMusicUntilTheWindowGoes)
{
    TSoundManager* sound = TSoundManager::Instance();
    sound->ReadSoundFile("sounds.xml");
    // Silence is the starting point, so any music heard later was started from the dialog.
    sound->StopMusic();
    ASSERT_FALSE(sound->IsAnyMusicPlaying());
    TOptionsWindow* window = Open();
    // Moving the sound slider must not start music; the music slider is what does, so that the
    // player hears the level being set.
    ClickSlider(window->Slider(6), 0.5f);
    EXPECT_FALSE(window->StartedMusic());
    ClickSlider(window->Slider(5), 0.5f);
    EXPECT_TRUE(window->StartedMusic());
    EXPECT_TRUE(sound->IsMusicPlaying("mainmenu"));
    ClickChild(window, window->FindChild("ok"));
    Frames(60);
    ASSERT_TRUE(GetWindowManager()->Popups().empty());
    // The music may take some frames to end after the window has gone, so the loop waits for
    // silence, but for no more than 200 frames.
    for (int i = 0; i < 200 && sound->IsAnyMusicPlaying(); ++i)
        Frame();
    EXPECT_FALSE(sound->IsAnyMusicPlaying());
}

} // namespace
