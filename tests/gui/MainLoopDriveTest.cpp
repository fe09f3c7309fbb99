// A screen from a UI file and a message box over it, driven by real SDL events
// through the frame loop: the loop translates the events and hands every
// message to the window manager.
#include "engine/app/MainLoop.h"
#include "gui/Button.h"
#include "gui/ClassicWindow.h"
#include "gui/MessageBox.h"
#include "gui/Slider.h"
#include "gui/support/GuiTestEnv.h"
#include "gui/support/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DrivenScreen : public TClassicWindow, public TFlyWindowListener
{
public:
    explicit DrivenScreen(const std::string& file) : TClassicWindow(file, true) {}

    void OnButtonClick(int, TMyWindow*, int buttonId, TMyButton*) override
    {
        log.push_back("click " + std::to_string(buttonId));
        if (buttonId == 1)
            GetWindowManager()->AddPopup(new TMessageBoxOkCancelWindow(this, "Sure?", "Really?", 44), 0.0f);
    }
    void OnSliderChange(int id, float value, TBaseSlider*) override
    {
        log.push_back("slide " + std::to_string(id) + " " + std::to_string(static_cast<int>(value * 100.0f + 0.5f)));
    }
    void OnSliderRelease(int id, float, TBaseSlider*) override { log.push_back("release " + std::to_string(id)); }
    bool OnKeyDown(const WindowKeyEvent& e) override
    {
        log.push_back("key " + std::to_string(e.key));
        return true;
    }
    void OnFlyWindowClosed(TFlyWindow*, int id, int value) override
    {
        log.push_back("closed " + std::to_string(id) + " " + std::to_string(value));
    }

    std::vector<std::string> log;
};

class MainLoopDriveTest : public ::testing::Test, protected SdlEventDriver
{
protected:
    // Frames of a fixed 50 ms step: no frame waits for real time.
    void SetUp() override
    {
        FlushEvents();
        SetFixedFrameStep(50);
    }
    void TearDown() override { SetFixedFrameStep(0); }
    // One frame of the loop: events, the windows' update and drawing.
    void Frame() { RunFrame(); }

    GuiTestEnv env;
};

TEST_F(MainLoopDriveTest, ButtonsSliderAndMessageBoxAnswerRealEvents)
{
    const std::string file = env.WriteAsset("ui/sample.xml", ReadTextFile(FixturePath("windows/sample.xml")));
    auto* screen = new DrivenScreen(file);
    GetWindowManager()->ShowScreen(screen, false, 0);
    auto* slider = static_cast<TBaseSlider*>(screen->FindChild("music"));
    ASSERT_NE(slider, nullptr);

    // Drag the slider from the middle of its track to its left end.
    const int trackLeft = 613 + 24;
    Motion(trackLeft + 136, 282, 0);
    Button(SDL_MOUSEBUTTONDOWN, trackLeft + 136, 282);
    Motion(trackLeft + 68, 282, SDL_BUTTON_LMASK);
    Motion(trackLeft - 30, 282, SDL_BUTTON_LMASK);
    Button(SDL_MOUSEBUTTONUP, trackLeft - 30, 282);
    Frame();
    EXPECT_EQ(screen->log, (std::vector<std::string>{"slide 11 25", "slide 11 0", "slide 11 0", "release 11"}));
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.0f);
    screen->log.clear();

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_SPACE;
    Push(key);
    Click(573, 530); // "Play" opens the box
    Frame();
    EXPECT_EQ(screen->log, (std::vector<std::string>{"key 32", "click 1"}));
    screen->log.clear();

    for (int i = 0; i < 30; ++i)
        Frame();
    auto* box = static_cast<TFlyWindow*>(GetWindowManager()->GetTopActivePopup());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsStaying());
    Click(573, 530); // the screen's button under the box gets nothing now
    Click(box->GetX() + 170, box->GetY() + 264); // "OK"
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(screen->log, (std::vector<std::string>{"closed 44 1"}));
    EXPECT_TRUE(GetWindowManager()->Popups().empty());
}

} // namespace
