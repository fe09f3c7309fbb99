// A sample screen with every kind of widget, drawn headless and checked by
// pixels at known points; then an OK/Cancel message box flies in over it
// behind the shade. The pictures are written to the test temporary folder
// for a look by eye.
#include "gui/Button.h"
#include "gui/ClassicWindow.h"
#include "gui/MessageBox.h"
#include "gui/PageShower.h"
#include "gui/ProgressBar.h"
#include "gui/Shadow.h"
#include "gui/Slider.h"
#include "gui/support/GuiTestEnv.h"
#include "gui/ui/UIButtonRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The screen keeps the shade behind its dialogs, as the game's screens do.
class SampleScreen : public TClassicWindow, public TFlyWindowListener
{
public:
    // Adds page dots to the widgets of the UI file. The record gives the place, then the page
    // count is set, and LayoutPoints comes after both. Page 1 of 0 to 2 is the middle dot, at 633
    // + 100 / 2 = 683, where the test looks for coral.
    explicit SampleScreen(const std::string& file) : TClassicWindow(file, true)
    {
        pages = new TPointPageShower(this);
        TUIMyButton dots;
        dots.mImage = "gui/pagedots";
        dots.mX = 633;
        dots.mY = 582;
        dots.mW = 100;
        dots.mH = 28;
        pages->ApplyRecord(dots);
        pages->SetPageCount(3);
        pages->LayoutPoints();
        pages->currentPage = 1;
    }
    // The shade's values are set before Show starts it. The box gets this screen as its listener
    // and 20 as its id, which comes back in OnFlyWindowClosed.
    void OpenDialog()
    {
        shade = std::make_unique<TShadow>();
        shade->target = 0.6f;
        shade->stay = true;
        shade->fadeTime = 0.3f;
        shade->Show();
        GetWindowManager()->AddPopup(new TMessageBoxOkCancelWindow(this, "Leave the picture?",
                                                                   "Your colours are kept for next time.", 20),
                                     0.0f);
    }
    // The shade belongs to the screen, not to the window manager, so its fade moves on only
    // through this call. It is null until OpenDialog.
    bool Update(float dt) override
    {
        if (shade)
            shade->Update(dt);
        return TClassicWindow::Update(dt);
    }
    // Drawn here, the shade dims the screen's own widgets while the box above it keeps its full
    // colours.
    void DrawOver() override
    {
        if (shade)
            shade->Draw();
    }
    void OnFlyWindowClosed(TFlyWindow*, int id, int value) override
    {
        closedId = id;
        dialogResult = value;
    }

    TPointPageShower* pages = nullptr;
    std::unique_ptr<TShadow> shade;
    // -1 means that no dialog has closed yet.
    int closedId = -1;
    int dialogResult = -1;
};

// The four colour tests take ranges and exclude one another. Coral needs green below 170, yellow
// above 180 and cream above 230, yellow and cream differ in blue, and teal needs green well above
// red. Changing a limit can make two of them overlap.
bool IsCoral(uint32_t p)
{
    return HeadlessCanvas::Red(p) > 200 && HeadlessCanvas::Green(p) < 170 && HeadlessCanvas::Blue(p) < 160;
}
bool IsTeal(uint32_t p)
{
    return HeadlessCanvas::Green(p) > HeadlessCanvas::Red(p) + 60 && HeadlessCanvas::Blue(p) > 100;
}
bool IsCream(uint32_t p)
{
    return HeadlessCanvas::Red(p) > 240 && HeadlessCanvas::Green(p) > 230 && HeadlessCanvas::Blue(p) > 200;
}
bool IsYellow(uint32_t p)
{
    return HeadlessCanvas::Red(p) > 230 && HeadlessCanvas::Green(p) > 180 && HeadlessCanvas::Blue(p) < 140;
}
int Brightness(uint32_t p)
{
    return HeadlessCanvas::Red(p) + HeadlessCanvas::Green(p) + HeadlessCanvas::Blue(p);
}
// True when some pixel of the rectangle is (nearly) white.
bool HasWhite(HeadlessCanvas& c, int x0, int y0, int w, int h)
{
    // White sums to 765, so a pixel passes when its three channels together fall at most 24 short.
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (Brightness(c.At(x, y)) > 740)
                return true;
    return false;
}

class SampleScreenTest : public ::testing::Test
{
protected:
    // Draws without advancing time. The canvas is cleared first, or pixels of the previous picture
    // would remain, which matters for the small window below.
    void Frame()
    {
        env.Canvas().Clear();
        GetWindowManager()->Draw();
    }
    void Save(const std::string& name)
    {
        const std::string path = ::testing::TempDir() + name;
        EXPECT_TRUE(env.Canvas().SavePng(path));
        std::printf("picture: %s\n", path.c_str());
    }
    // Hands a message straight to the window manager, with no SDL event and no frame loop in
    // between.
    void Send(int type, int param, int x, int y)
    {
        GetWindowManager()->HandleMessage(InputMessage{type, param, x, y});
    }

    GuiTestEnv env;
};

TEST_F(SampleScreenTest, EveryWidgetKindIsDrawnWhereItsRecordPutsIt)
{
    const std::string file = env.WriteAsset("ui/sample.xml", ReadTextFile(FixturePath("windows/sample.xml")));
    auto* screen = new SampleScreen(file);
    TMyWindowManager* manager = GetWindowManager();
    manager->ShowScreen(screen, false, 0);
    auto* numbers = static_cast<TMyButton*>(screen->FindChild("numbers"));
    ASSERT_NE(numbers, nullptr);
    numbers->ticked = true;
    auto* progress = static_cast<TProgressBarComplete*>(screen->FindChild("progress"));
    ASSERT_NE(progress, nullptr);
    progress->SetProgress(0.6f);
    Send(kMsgMouseMove, 0, 793, 530); // over "Options"
    // The hover and the new progress are given an update before the picture is taken.
    manager->Update(0.016f);
    Frame();
    Save("rizurude_sample_screen.png");

    HeadlessCanvas& c = env.Canvas();
    EXPECT_GT(HeadlessCanvas::Red(c.At(30, 30)), 220) << "screen background";
    EXPECT_TRUE(IsCream(c.At(950, 540))) << "panel image";
    const int backgroundBefore = Brightness(c.At(30, 30));
    EXPECT_TRUE(IsTeal(c.At(400, 200))) << "panel band";
    EXPECT_TRUE(HasWhite(c, 500, 175, 360, 50)) << "title text";
    // The track starts at 613 + 24 and is 272 long, so the thumb at 0.7 is centred about 190 along
    // it.
    EXPECT_TRUE(IsYellow(c.At(613 + 24 + 190, 262 + 20))) << "slider thumb at 0.7";
    EXPECT_TRUE(IsTeal(c.At(617 + 28 + 100, 328 + 8))) << "progress fill";
    EXPECT_FALSE(IsTeal(c.At(617 + 28 + 240, 328 + 14))) << "progress beyond 60%";
    EXPECT_TRUE(IsTeal(c.At(423 + 8, 386 + 22))) << "ticked check box";
    EXPECT_TRUE(IsCoral(c.At(573 - 60, 530 + 8))) << "play button, normal";
    // The same spot on both buttons is compared, so the check needs no fixed colour for the
    // hovered state.
    const uint32_t hovered = c.At(793 - 60, 530 + 8);
    EXPECT_GT(Brightness(hovered), Brightness(c.At(573 - 60, 530 + 8))) << "options button, hovered";
    EXPECT_TRUE(HasWhite(c, 573 - 40, 515, 80, 30)) << "play caption";
    EXPECT_TRUE(IsCoral(c.At(633 + 50, 582 + 14))) << "current page dot";
    EXPECT_FALSE(IsCoral(c.At(633 + 17, 582 + 14))) << "other page dot";

    // The same screen in a 1024 x 600 window: everything scales down with it.
    SDL_RenderSetScale(c.Renderer(), 1024.0f / 1366.0f, 600.0f / 768.0f);
    Frame();
    Save("rizurude_sample_screen_1024x600.png");
    // Canvas pixels are read unscaled, so the design point is scaled by hand: (513, 538) becomes
    // (384, 420).
    EXPECT_TRUE(IsCoral(c.At((573 - 60) * 1024 / 1366, (530 + 8) * 600 / 768))) << "play button, small window";
    EXPECT_TRUE(IsYellow(c.At(827 * 1024 / 1366, 282 * 600 / 768))) << "slider thumb, small window";
    EXPECT_FALSE(c.Lit(1100, 650)) << "nothing outside the small window";
    SDL_RenderSetScale(c.Renderer(), 1.0f, 1.0f);

    // The dialog flies in over the dimmed screen.
    screen->OpenDialog();
    // 40 steps of 0.05 make 2 seconds, longer than the shade's fade of 0.3 and enough for the box
    // to arrive. Its buttons are clicked after that.
    for (int i = 0; i < 40; ++i)
        manager->Update(0.05f);
    auto* box = static_cast<TFlyWindow*>(manager->GetTopActivePopup());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsStaying());
    Frame();
    Save("rizurude_sample_dialog.png");
    // Compared with the brightness saved before the dialog opened: a shade of 0.6 must leave less
    // than 60% of it.
    EXPECT_LT(Brightness(c.At(30, 30)), backgroundBefore * 6 / 10) << "shade over the screen";
    EXPECT_TRUE(IsCream(c.At(683 - 200, 384 + 30))) << "dialog body";
    EXPECT_TRUE(IsCoral(c.At(450, 250))) << "dialog caption band";
    EXPECT_TRUE(HasWhite(c, 683 - 240, 384 - 150 + 10, 480, 50)) << "dialog caption";

    // Cancel: the second button, at (370, 264) in the dialog.
    const int cx = box->GetX() + 370;
    // Taken from the box's place after it has come to rest, since the button moves with the box.
    const int cy = box->GetY() + 264;
    Send(kMsgMouseMove, 0, cx, cy);
    Send(kMsgLeftDown, 1, cx, cy);
    Send(kMsgLeftUp, 1, cx, cy);
    // The result is checked after the box has had time to fly out and leave the pop-up list.
    for (int i = 0; i < 40; ++i)
        manager->Update(0.05f);
    EXPECT_EQ(screen->closedId, 20);
    // The id given in OpenDialog comes back, with 2 for the second button.
    EXPECT_EQ(screen->dialogResult, 2);
    EXPECT_TRUE(manager->Popups().empty());
}

} // namespace
