// Classic and fly windows, the shade and the message boxes: states, legs and
// times of the flight, staying and fading, results reported to the owner.
#include "gui/Button.h"
#include "gui/ClassicWindow.h"
#include "gui/FlyWindow.h"
#include "engine/files/BufferBin.h"
#include "gui/MessageBox.h"
#include "gui/SaveFailureNotice.h"
#include "gui/Shadow.h"
#include "gui/support/GuiTestEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs fly windows, classic windows, shades and message boxes through their lives by hand-fed time
// steps. A test writes a small window file, opens a window from it in a manager and calls Update
// with chosen times, while the listener logs each stage and keeps the results apart. A closed
// window is deleted by the manager, so after that its pointer may only be compared, not followed.
// Message box tests send real input messages through the manager instead of calling the window.
class FlyLog : public TFlyWindowListener
{
public:
    void OnFlyInStart(TFlyWindow*, int id) override { Add("flyinstart", id); }
    void OnFlyInDone(TFlyWindow*, int id) override { Add("flyindone", id); }
    void OnFlyWindowClosed(TFlyWindow*, int id, int result) override
    {
        Add("closed", id);
        results.push_back(result);
    }
    void OnFlyWindowButton(int, TMyWindow*, int buttonId, TMyButton*) override { Add("button", buttonId); }
    void OnFlyOutStart(TFlyWindow*, int id) override { Add("flyoutstart", id); }
    void OnFlyWindowShow(TFlyWindow*, int id) override { Add("show", id); }
    void OnFlyWindowHide(TFlyWindow*, int id) override { Add("hide", id); }

    void Add(const char* what, int id) { log.push_back(std::string(what) + " " + std::to_string(id)); }
    std::vector<std::string> log;
    std::vector<int> results;
};

// The flight attributes go into the window's own element, so each test sets its points and times
// there. The button has id 5, which is the result expected when it closes the window.
std::string FlyFile(const std::string& flight)
{
    return "<ui>\n"
           "  <object name=\"window\" type=\"flywindow\" image=\"gui/flywindow\" " +
           flight +
           "/>\n"
           "  <object name=\"ok\" type=\"button\" id=\"5\" image=\"gui/buttonsmall\" states=\"4\" x=\"200\" "
           "y=\"240\"/>\n"
           "</ui>\n";
}

// The manager is declared last and so goes first, while the listener and the environment its
// windows use still exist.
class FlyWindowTest : public ::testing::Test
{
protected:
    // The manager owns the returned window and deletes it once it has closed.
    TFlyWindow* Open(const std::string& flight, int id = 9)
    {
        const std::string file = env.WriteAsset("ui/fly.xml", FlyFile(flight));
        auto* fly = new TFlyWindow(&listener, true, file);
        // The constructor has already reported the start of the flight, which is why the logs
        // begin with "flyinstart 0" and show the real id only from "show" on.
        fly->id = id;
        manager.AddPopup(fly, 0.0f);
        return fly;
    }
    // The cast is unchecked and relies on FlyFile making "ok" a button.
    TMyButton* Button(TFlyWindow* fly) { return static_cast<TMyButton*>(fly->FindChild("ok")); }

    GuiTestEnv env;
    FlyLog listener;
    TMyWindowManager manager;
};

TEST_F(FlyWindowTest, FliesInHorizontallyThenVerticallyAndStays)
{
    // The flight goes from (x1, y1) to (x, y), and (x2, y2) is where the window leaves to. A stay
    // of -1 keeps it open until something closes it.
    TFlyWindow* fly = Open("x=\"683\" y=\"384\" x1=\"-300\" y1=\"100\" x2=\"683\" y2=\"1000\" time=\"1\" stay=\"-1\"");
    EXPECT_EQ(fly->GetWidth(), 540);
    EXPECT_EQ(fly->GetHeight(), 320);
    // Nothing moves before the first Update; the zero step below starts the flight without using
    // any time.
    EXPECT_EQ(fly->GetFlyState(), TFlyWindow::kFlyStart);
    EXPECT_TRUE(env.Played("flywindow"));
    struct Step
    {
        float dt;
        int state;
        float cx, cy;
    };
    // A time of 1 gives each leg 0.5 s. After 0.25 s x is -300 + 983 / 2 = 191.5, and the next
    // step ends that leg and also takes y halfway, 100 + 284 / 2 = 242. The legs thus share one
    // step and the window arrives after 0.75 s.
    const Step steps[] = {
        {0.0f, TFlyWindow::kFlyingIn, -300.0f, 100.0f}, {0.25f, TFlyWindow::kFlyingIn, 191.5f, 100.0f},
        // The update that ends the horizontal leg steps the vertical one too.
        {0.25f, TFlyWindow::kFlyingIn, 683.0f, 242.0f}, {0.25f, TFlyWindow::kStaying, 683.0f, 384.0f},
        {50.0f, TFlyWindow::kStaying, 683.0f, 384.0f},
    };
    for (const Step& s : steps) {
        manager.Update(s.dt);
        EXPECT_EQ(fly->GetFlyState(), s.state);
        EXPECT_NEAR(fly->tweenX.current, s.cx, 0.01f);
        EXPECT_NEAR(fly->tweenY.current, s.cy, 0.01f);
        // The tweens hold the centre and GetX the left edge, half of the 540 width further left,
        // cut to a whole number.
        EXPECT_EQ(fly->GetX(), static_cast<int>(s.cx - 270.0f));
    }
    EXPECT_EQ(listener.log, (std::vector<std::string>{"flyinstart 0", "show 9", "flyindone 9"}));
}

TEST_F(FlyWindowTest, ButtonClickClosesOnceWithTheButtonsId)
{
    TFlyWindow* fly = Open("x=\"683\" y=\"384\" x1=\"683\" y1=\"-200\" x2=\"683\" y2=\"1000\" time=\"0.4\" stay=\"-1\"");
    fly->OnButtonClick(fly->id, fly, 5, Button(fly)); // still flying in: ignored
    manager.Update(0.0f);
    // Two steps of 0.2 are enough for both legs, as the second step serves the end of the first
    // leg and the whole second one.
    manager.Update(0.2f);
    manager.Update(0.2f);
    ASSERT_TRUE(fly->IsStaying());
    fly->OnButtonClick(fly->id, fly, 5, Button(fly));
    // The window is already leaving, so this click adds neither a second "button 5" to the log nor
    // a second result.
    fly->OnButtonClick(fly->id, fly, 5, Button(fly)); // flying out: ignored
    EXPECT_EQ(fly->GetFlyState(), TFlyWindow::kFlyingOut);
    manager.Update(0.1f);
    EXPECT_TRUE(manager.IsPopup(fly));
    manager.Update(0.2f);
    // Compares the pointer only; the window behind it no longer exists.
    EXPECT_FALSE(manager.IsPopup(fly)); // removed and deleted
    EXPECT_EQ(listener.log, (std::vector<std::string>{"flyinstart 0", "show 9", "flyindone 9", "button 5",
                                                      "flyoutstart 9", "closed 9", "hide 9"}));
    EXPECT_EQ(listener.results, std::vector<int>{5});
}

TEST_F(FlyWindowTest, StayTimeFliesOutByItselfWithResultZero)
{
    TFlyWindow* fly = Open("x=\"683\" y=\"384\" x1=\"683\" y1=\"384\" x2=\"2000\" y2=\"384\" time=\"0\" stay=\"2\"");
    EXPECT_TRUE(fly->IsStaying()) << "no flight: staying at once";
    EXPECT_TRUE(fly->IsActive());
    // Just short of the stay time of 2 s, which the next 0.1 s completes.
    manager.Update(1.9f);
    EXPECT_TRUE(fly->IsStaying());
    manager.Update(0.1f);
    EXPECT_EQ(fly->GetFlyState(), TFlyWindow::kFlyingOut);
    // With a flight time of 0 a single step finishes the way out. No button was pressed, so the
    // result is 0.
    manager.Update(0.016f);
    EXPECT_EQ(listener.results, std::vector<int>{0});
}

TEST_F(FlyWindowTest, AFadingWindowClosesOnlyWhenTransparent)
{
    TFlyWindow* fly = Open("x=\"683\" y=\"384\" x1=\"683\" y1=\"384\" x2=\"683\" y2=\"900\" time=\"0.4\" stay=\"-1\" "
                           "fade=\"1\" alphatime=\"1\"");
    // 1.2 s in all, more than the fade of 1 s, so the window is fully opaque before it is closed.
    for (int i = 0; i < 6; ++i) // flown in and faded in
        manager.Update(0.2f);
    ASSERT_TRUE(fly->IsStaying());
    fly->CloseWithResult(3);
    // The fade takes 1 s from full to nothing, so 0.4 s leaves 0.6. The flight is over by now and
    // only the fade keeps the window open: 0.1 is left after the next 0.5 s, and the last 0.1 s
    // removes it.
    manager.Update(0.4f); // both legs done, alpha 0.6
    EXPECT_TRUE(manager.IsPopup(fly));
    EXPECT_NEAR(fly->alpha, 0.6f, 1e-4);
    manager.Update(0.5f);
    EXPECT_TRUE(manager.IsPopup(fly));
    manager.Update(0.1f);
    EXPECT_FALSE(manager.IsPopup(fly));
    EXPECT_EQ(listener.results, std::vector<int>{3});
}

TEST_F(FlyWindowTest, WithoutAFileAFlyWindowStaysInPlaceAndClosesWhereItIs)
{
    // The file does not exist, so there are no points to fly between. The window stays at once, at
    // x 0 and 1366 wide, and one short step is enough to close it.
    auto* fly = new TFlyWindow(&listener, true, "ui/none.xml");
    manager.AddPopup(fly, 0.0f);
    EXPECT_TRUE(fly->IsStaying());
    EXPECT_EQ(fly->GetX(), 0);
    EXPECT_EQ(fly->GetWidth(), 1366);
    fly->CloseWithResult(1);
    manager.Update(0.016f);
    EXPECT_FALSE(manager.IsPopup(fly));
    EXPECT_EQ(listener.results, std::vector<int>{1});
}

TEST_F(FlyWindowTest, ClassicWindowTakesTheBackgroundSizeCentredOnItsPoint)
{
    const std::string file = env.WriteAsset(
        "ui/classic.xml", "<ui><object name=\"window\" type=\"window\" image=\"gui/flywindow\" x=\"683\" y=\"384\" "
                          "alphatime=\"0.5\"/></ui>");
    auto* window = new TClassicWindow(file, true);
    EXPECT_EQ(window->GetWidth(), 540);
    EXPECT_EQ(window->GetHeight(), 320);
    // The point is the centre of the window: 683 - 540 / 2 = 413 and 384 - 320 / 2 = 224.
    EXPECT_EQ(window->GetX(), 413);
    EXPECT_EQ(window->GetY(), 224);
    manager.ShowScreen(window, false, 0);
    EXPECT_EQ(window->alpha, 0.0f) << "fades in";
    // Half of the 0.5 s fade.
    manager.Update(0.25f);
    EXPECT_NEAR(window->alpha, 0.5f, 1e-4);
    window->CloseWithResult(8);
    // The result is read before the next Update, which takes the window off the screens.
    EXPECT_EQ(window->GetResult(), 8);
    manager.Update(0.016f);
    EXPECT_TRUE(manager.Screens().empty());
}

TEST_F(FlyWindowTest, ShadeFlashesWithoutStayAndStaysWithIt)
{
    TShadow flash;
    flash.target = 0.6f;
    flash.fadeTime = 1.0f;
    flash.Show();
    int doneAt = -1;
    // Stops at the first Update that returns true, which tells that the flash is over.
    for (int i = 0; i < 40 && doneAt < 0; ++i)
        if (flash.Update(0.1f))
            doneAt = i;
    // More than ten steps of 0.1 s: the flash lasts longer than a single fade time, as it has to
    // rise and fall again.
    EXPECT_GT(doneAt, 10);
    EXPECT_EQ(flash.current, 0.0f);

    TShadow steady;
    steady.target = 0.6f;
    steady.stay = true;
    steady.Show();
    // A staying shade does not report an end by itself, even after 3 s. It holds its target until
    // Hide starts the way down.
    for (int i = 0; i < 30; ++i)
        EXPECT_FALSE(steady.Update(0.1f));
    EXPECT_NEAR(steady.current, 0.6f, 1e-4);
    steady.Hide();
    bool done = false;
    for (int i = 0; i < 30 && !done; ++i)
        done = steady.Update(0.1f);
    EXPECT_TRUE(done);
}

// ---- message boxes ------------------------------------------------------------

class MessageBoxTest : public FlyWindowTest
{
protected:
    // Sends move, press and release through the manager in screen coordinates, so the manager has
    // to find the button under the point. The move comes first to give the button its hover.
    void ClickAt(int x, int y)
    {
        for (int type : {kMsgMouseMove, kMsgLeftDown, kMsgLeftUp}) {
            InputMessage msg;
            msg.type = type;
            msg.param = type == kMsgMouseMove ? 0 : 1;
            msg.x = x;
            msg.y = y;
            manager.HandleMessage(msg);
        }
    }
    // One second in small steps, enough for a box to arrive. Tests also use it to let a box fly
    // out or run through its stay time.
    void FlyIn()
    {
        for (int i = 0; i < 10; ++i)
            manager.Update(0.1f);
    }
};

TEST_F(MessageBoxTest, TheClickedButtonsIdIsTheResult)
{
    struct Case
    {
        const char* button;
        int result;
    };
    for (const Case c : {Case{"ok", 1}, Case{"cancel", 2}}) {
        // Only the results are cleared between the cases; the log keeps growing, so just its last
        // entry is checked.
        listener.results.clear();
        auto* box = new TMessageBoxOkCancelWindow(&listener, "quit_caption", "quit_message", 20);
        ASSERT_NE(box->CaptionWidget(), nullptr);
        // The ids passed in come out unchanged as the text here.
        EXPECT_EQ(box->CaptionWidget()->text, u"quit_caption");
        EXPECT_EQ(box->MessageWidget()->text, u"quit_message");
        manager.AddPopup(box, 0.0f);
        FlyIn();
        ASSERT_TRUE(box->IsStaying());
        TMyWindow* button = box->FindChild(c.button);
        ASSERT_NE(button, nullptr);
        // The button's centre is relative to the box, so the box's position is added to get a
        // screen point.
        ClickAt(box->GetX() + button->GetCenterX(), box->GetY() + button->GetCenterY());
        // By now the box is on its way out, and a second result would make the list below too
        // long.
        ClickAt(box->GetX() + button->GetCenterX(), box->GetY() + button->GetCenterY()); // once only
        FlyIn();
        EXPECT_FALSE(manager.IsPopup(box));
        EXPECT_EQ(listener.results, std::vector<int>{c.result}) << c.button;
        EXPECT_EQ(listener.log.back(), "hide 20");
    }
}

TEST_F(MessageBoxTest, OkBoxHasOneButton)
{
    auto* box = new TMessageBoxOkWindow(&listener, "a", "b", 7);
    manager.AddPopup(box, 0.0f);
    EXPECT_NE(box->FindChild("ok"), nullptr);
    EXPECT_EQ(box->FindChild("cancel"), nullptr);
}

TEST_F(MessageBoxTest, ABoxClosedByItsStayTimeReportsZero)
{
    // A file of the test's own, with a message text but no caption and no button. The caption
    // widget is therefore null, and only the stay time can close the box.
    const std::string file = env.WriteAsset(
        "ui/mbstay.xml", "<ui><object name=\"window\" type=\"flywindow\" image=\"gui/flywindow\" x=\"683\" y=\"384\" "
                         "x1=\"683\" y1=\"384\" x2=\"683\" y2=\"384\" time=\"0\" stay=\"1\"/>"
                         "<object name=\"mess\" type=\"imagetext\" font=\"default\" w=\"400\" h=\"40\"/></ui>");
    auto* box = new TMessageBoxWindow(file, &listener, "c", "m", 31);
    EXPECT_EQ(box->CaptionWidget(), nullptr);
    ASSERT_NE(box->MessageWidget(), nullptr);
    manager.AddPopup(box, 0.0f);
    FlyIn();
    // The second round brings the total to 2 s, past the stay time of 1 s, with time left for the
    // box to leave.
    FlyIn();
    EXPECT_EQ(listener.results, std::vector<int>{0});
    EXPECT_EQ(listener.log.back(), "hide 31");
}

// A failed save is told to the player once per session: one message box
// however many saves fail, none once the notice is removed (shutdown).
TEST(SaveFailureNoticeTest, TheFirstFailedSaveOfASessionOpensOneMessageBox)
{
    GuiTestEnv env;
    // The notice opens its box in the shared manager, so the test looks there and not at a manager
    // of its own.
    TMyWindowManager* manager = TMyWindowManager::Instance();
    TBufferBin buffer;
    buffer.WriteInt(1);
    // Save returns false for this path, which gives a failure on demand. It fails three times in a
    // row to show that only the first failure opens a box.
    const auto failSaves = [&] {
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(buffer.Save("user:../outside.dat", false, 0));
    };
    // The counts add up, because nothing closes the boxes between the steps: 1 after the first
    // session, 2 after the second and still 2 when failures go untold.
    const struct
    {
        const char* name;
        bool installed;
        size_t boxes; // message boxes open afterwards
    } steps[] = {{"FirstSession", true, 1}, {"SecondSession", true, 2}, {"Removed", false, 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Removing and installing again starts a new session, so the next failure is told once
        // more.
        RemoveSaveFailureNotice();
        if (step.installed)
            InstallSaveFailureNotice();
        failSaves();
        ASSERT_EQ(manager->Popups().size(), step.boxes);
        // In the last step this is still the box of the second session.
        auto* box = dynamic_cast<TMessageBoxOkWindow*>(manager->Popups().back());
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->MessageWidget(), nullptr);
        EXPECT_EQ(box->MessageWidget()->text, u"savefailed");
    }
    RemoveSaveFailureNotice();
}

} // namespace
