// The window manager driven by scripted input messages and a manual time step
// against windows that record every call.
#include "engine/draw/Cursors.h"
#include "engine/app/InputMessage.h"
#include "gui/Fader.h"
#include "gui/WindowManager.h"
#include "gui/support/RecordingWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Puts the window's name in the log at the moment of the call, so the window must still be alive
// when its listener is told.
class AddedListener : public TMyWindowListener
{
public:
    void OnWindowAdded(TMyWindow* w) override { log.push_back("added " + w->name); }
    void OnWindowRemoved(TMyWindow* w) override { log.push_back("removed " + w->name); }
    std::vector<std::string> log;
};

class WindowManagerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The manager goes before the cursors are destroyed. A test may already have reset it, and
        // resetting an empty pointer does nothing.
        manager.reset();
        TGameCursors::Destroy();
    }

    // Returns a raw pointer whose ownership passes on: to the manager once the window is shown or
    // added, or to the parent. A test that gets a window back from the manager has to delete it
    // itself. The windows share one log, so the order of calls across windows can be compared.
    RecordingWindow* Make(const std::string& windowName, int x, int y, int w, int h, TMyWindow* parent = nullptr)
    {
        auto* window = new RecordingWindow(log, windowName, x, y, w, h, parent);
        // Lets a test count deletions without touching a window that is already gone.
        window->deleted = &deletedCount;
        return window;
    }

    void Send(int type, int param, int x = 0, int y = 0)
    {
        InputMessage msg;
        msg.type = type;
        msg.param = param;
        msg.x = x;
        msg.y = y;
        // The message is handled before this returns, so the log can be read straight after it.
        manager->HandleMessage(msg);
    }
    void Press(int x, int y) { Send(kMsgLeftDown, 1, x, y); }
    void Release(int x, int y) { Send(kMsgLeftUp, 1, x, y); }
    // The param tells whether a button is held. Drags pass 1, which the windows log as "b1".
    void Move(int x, int y, int param = 0) { Send(kMsgMouseMove, param, x, y); }

    // The log since the last call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    // Empties the log just as Take does. The update entries it filters out are gone afterwards and
    // can't be read by a later call.
    std::vector<std::string> TakeExceptUpdates()
    {
        std::vector<std::string> out;
        for (std::string& s : Take())
            if (s.find(":update") == std::string::npos)
                out.push_back(s);
        return out;
    }

    std::vector<std::string> log;
    int deletedCount = 0;
    // Declared last so that it is destroyed first: deleting its windows still writes to the
    // counter above.
    std::unique_ptr<TMyWindowManager> manager = std::make_unique<TMyWindowManager>();
};

using Log = std::vector<std::string>;

TEST_F(WindowManagerTest, PressGoesToTheDeepestWindowAndTheReleaseFollowsIt)
{
    RecordingWindow* screen = Make("screen", 0, 0, 1366, 768);
    Make("child", 100, 50, 200, 100, screen);
    manager->ShowScreen(screen, false, 0);
    // Throws away what showing the screen logged, so the expectation below covers the input alone.
    Take();

    Press(150, 70);
    Release(900, 600); // far away: still the pressed window's release
    // Points arrive relative to the receiving window's corner. The child is at 100,50, so 150,70
    // becomes 50,20 and the distant release at 900,600 becomes 800,550.
    EXPECT_EQ(Take(), (Log{"child:down 50,20 b1", "child:up 800,550 b1"}));
    EXPECT_EQ(manager->CaptureWindow(), nullptr);
    EXPECT_EQ(manager->CaptureMask(), 0);
}

TEST_F(WindowManagerTest, PressOnEmptySpaceDeliversNoRelease)
{
    manager->ShowScreen(Make("screen", 0, 0, 300, 300), false, 0);
    Take();
    Press(500, 500);
    // The point is inside the screen, but a release belongs to the window that took the press, and
    // here there was none.
    Release(100, 100);
    EXPECT_TRUE(Take().empty());
}

TEST_F(WindowManagerTest, ScreensAreSearchedFromTheTop)
{
    // Passing false keeps the screens already shown, so the two are stacked. The press at 400,400
    // misses the smaller top one and falls through to the one below.
    manager->ShowScreen(Make("bottom", 0, 0, 600, 600), false, 0);
    manager->ShowScreen(Make("top", 0, 0, 300, 300), false, 0);
    Take();
    Press(100, 100);
    Release(100, 100);
    Press(400, 400);
    Release(400, 400);
    EXPECT_EQ(Take(), (Log{"top:down 100,100 b1", "top:up 100,100 b1", "bottom:down 400,400 b1",
                           "bottom:up 400,400 b1"}));
}

// Which window a click and a key reach with a pop-up over the screen.
struct PopupCase
{
    // Shown when a check fails and also turned into the name of the test case.
    const char* label;
    bool disabled;
    float alpha;
    bool visible;
    const char* clickInside;  // click inside the pop-up's rectangle
    const char* clickOutside; // click on the screen beside it
    const char* keyTarget;
};

class PopupRoutingTest : public WindowManagerTest, public ::testing::WithParamInterface<PopupCase>
{
};

TEST_P(PopupRoutingTest, TheTopActivePopupTakesPointerAndKeys)
{
    const PopupCase& c = GetParam();
    manager->ShowScreen(Make("screen", 0, 0, 1366, 768), false, 0);
    RecordingWindow* popup = Make("popup", 400, 300, 200, 100);
    manager->AddPopup(popup, 0.0f);
    // Changed after the pop-up was added, so routing must look at these at the time of the click
    // or key and not remember them from when it was added.
    popup->disabled = c.disabled;
    popup->alpha = c.alpha;
    popup->visible = c.visible;
    Take();

    Press(450, 350);
    Log inside = Take();
    // Each press is released before the next one. A capture left over would send the next press
    // down the path where a second press cancels the first.
    Release(450, 350);
    Take();
    Press(50, 50);
    Log outside = Take();
    Release(50, 50);
    Take();
    Send(kMsgKeyDown, 27);
    Log key = Take();

    // Log entries have the form "name:event", so the text before the colon of the first entry
    // names the receiver, and an empty log means nobody.
    auto who = [](const Log& l) { return l.empty() ? std::string("nobody") : l[0].substr(0, l[0].find(':')); };
    EXPECT_EQ(who(inside), c.clickInside) << c.label;
    EXPECT_EQ(who(outside), c.clickOutside) << c.label;
    EXPECT_EQ(who(key), c.keyTarget) << c.label;
}

// An active pop-up is modal: a click beside it reaches nobody, not even the screen below. Being
// disabled, fully transparent or hidden is each enough to let clicks and keys through to the
// screen.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupRoutingTest,
    ::testing::Values(PopupCase{"active pop-up", false, 1.0f, true, "popup", "nobody", "popup"},
                      PopupCase{"disabled pop-up", true, 1.0f, true, "screen", "screen", "screen"},
                      PopupCase{"transparent pop-up", false, 0.0f, true, "screen", "screen", "screen"},
                      PopupCase{"hidden pop-up", false, 1.0f, false, "screen", "screen", "screen"}),
    [](const ::testing::TestParamInfo<PopupCase>& info) {
        // GoogleTest wants names of letters, digits and underscores, so "active pop-up" becomes
        // "active_popup".
        std::string s = info.param.label;
        std::replace(s.begin(), s.end(), ' ', '_');
        s.erase(std::remove(s.begin(), s.end(), '-'), s.end());
        return s;
    });

TEST_F(WindowManagerTest, KeysAndTextGoToTheTopScreenWithoutPopups)
{
    manager->ShowScreen(Make("first", 0, 0, 10, 10), false, 0);
    manager->ShowScreen(Make("second", 0, 0, 10, 10), false, 0);
    Take();
    Send(kMsgKeyDown, 13);
    Send(kMsgKeyUp, 13);
    Send(kMsgText, 0x416);
    // The newest screen gets the keys although no pointer has touched it. The character code 0x416
    // is logged in decimal as 1046.
    EXPECT_EQ(Take(), (Log{"second:key 13", "second:keyup 13", "second:text 1046"}));
}

TEST_F(WindowManagerTest, HoverEntersAndLeavesAndRepeatsNothingInPlace)
{
    RecordingWindow* screen = Make("screen", 0, 0, 1366, 768);
    Make("a", 0, 0, 100, 100, screen);
    Make("b", 200, 0, 100, 100, screen);
    manager->ShowScreen(screen, false, 0);
    Take();

    Move(10, 10);
    Move(10, 10); // same place: nothing
    Move(20, 10);
    // The old window is left before the new one is entered, and b sees the point as 210 - 200 =
    // 10.
    Move(210, 10);
    EXPECT_EQ(Take(), (Log{"a:enter", "a:move 10,10 b0", "a:move 20,10 b0", "a:leave", "b:enter",
                           "b:move 10,10 b0"}));
    EXPECT_EQ(manager->HoverWindow()->name, "b");
}

TEST_F(WindowManagerTest, DragGoesToTheCapturedWindowAndOthersAreNotEntered)
{
    RecordingWindow* screen = Make("screen", 0, 0, 1366, 768);
    Make("a", 0, 0, 100, 100, screen);
    Make("b", 200, 0, 100, 100, screen);
    manager->ShowScreen(screen, false, 0);
    Move(10, 10);
    Take();

    Press(10, 10);
    Move(50, 60, 1);
    // The captured window keeps receiving drags, with a point outside its own width, but no plain
    // move while the pointer is elsewhere. It is told that the pointer left, and b isn't told that
    // it arrived.
    Move(250, 10, 1); // over b while dragging from a
    Move(30, 30, 1);  // back over a
    Release(30, 30);
    EXPECT_EQ(Take(), (Log{"a:down 10,10 b1", "a:move 50,60 b1", "a:drag 50,60 b1", "a:leave", "a:drag 250,10 b1",
                           "a:enter", "a:move 30,30 b1", "a:drag 30,30 b1", "a:up 30,30 b1"}));
}

TEST_F(WindowManagerTest, SecondPressCancelsTheFirstSoNothingStaysPressed)
{
    RecordingWindow* screen = Make("screen", 0, 0, 1366, 768);
    Make("a", 0, 0, 100, 100, screen);
    Make("b", 200, 0, 100, 100, screen);
    manager->ShowScreen(screen, false, 0);
    Move(10, 10);
    Take();

    Press(10, 10);
    // The held window gets its leave and its up, carrying the left button, before b gets the new
    // press. Without that up it would stay pressed, because its real release is no longer
    // delivered.
    Send(kMsgRightButton, 1, 210, 10); // right press elsewhere while the left is held
    EXPECT_EQ(Take(), (Log{"a:down 10,10 b1", "a:leave", "a:up 210,10 b1", "b:down 10,10 b2"}));
    // The left button is bit 1 and the right one bit 2, so just the right one is held now.
    EXPECT_EQ(manager->CaptureMask(), 2);
    Release(10, 10); // the left release: no capture for it any more
    EXPECT_TRUE(Take().empty());
    // The right button has one message type for both directions: param 1 presses and 0 releases.
    Send(kMsgRightButton, 0, 210, 10);
    EXPECT_EQ(Take(), (Log{"b:up 10,10 b2"}));
}

TEST_F(WindowManagerTest, WheelIsDeliveredAtTheLastPointerPosition)
{
    RecordingWindow* screen = Make("screen", 0, 0, 1366, 768);
    Make("a", 0, 0, 100, 100, screen);
    manager->ShowScreen(screen, false, 0);
    Move(40, 30);
    Take();
    // The -1 is the wheel movement and comes out in the log where a button number would stand. The
    // point is the one from the last move, 40,30.
    Send(kMsgWheel, -1, 900, 700); // the message's own position is ignored
    EXPECT_EQ(Take(), (Log{"a:wheel 40,30 b-1"}));
}

TEST_F(WindowManagerTest, DoubleClickGoesToTheWindowUnderThePoint)
{
    RecordingWindow* screen = Make("screen", 0, 0, 1366, 768);
    manager->ShowScreen(screen, false, 0);
    Take();
    Send(kMsgDoubleClick, 1, 5, 6);
    EXPECT_EQ(Take(), (Log{"screen:dbl 5,6 b1"}));
}

TEST_F(WindowManagerTest, PendingPopupIsShownOnceItsDelayIsCounted)
{
    AddedListener added;
    RecordingWindow* popup = Make("popup", 0, 0, 10, 10);
    popup->SetListener(&added);
    manager->AddPopup(popup, 0.5f);
    EXPECT_TRUE(manager->IsPending(popup));
    manager->Update(0.3f);
    EXPECT_TRUE(added.log.empty());
    EXPECT_FALSE(manager->IsPopup(popup));
    // 0.3 + 0.2 uses up the delay of 0.5. The window becomes a pop-up within this same update, and
    // its listener hears of it just then.
    manager->Update(0.2f);
    EXPECT_TRUE(manager->IsPopup(popup));
    EXPECT_EQ(added.log, (Log{"added popup"}));
    manager->AddPopup(popup, 0.0f); // already a pop-up: ignored
    EXPECT_EQ(manager->Popups().size(), 1u);
}

TEST_F(WindowManagerTest, FaderCoversInHalfASecondClearsInAnotherAndHolds)
{
    auto* fader = new TFaderShadow();
    // The fader is handed to the manager, but the test goes on reading its alpha, even after the
    // transition has ended. In ShowScreen a last argument of 1 runs this fader, while 0 switches
    // at once.
    manager->AddTransition(fader);
    RecordingWindow* first = Make("first", 0, 0, 1366, 768);
    first->autoDelete = true;
    manager->ShowScreen(first, false, 0);
    RecordingWindow* second = Make("second", 0, 0, 1366, 768);
    manager->ShowScreen(second, true, 1);
    Take();

    struct Step
    {
        float dt;
        float alpha;
        const char* top;
        bool running;
    };
    // The shade rises to 1 in half a second, and the screens are swapped at that moment, when
    // nothing can be seen. It clears by 1.0 s, but the transition stays active at 1.1 s and is
    // over by 1.2 s, so code that waits for the end must not go by alpha alone.
    const Step steps[] = {
        {0.25f, 0.5f, "first", true},  {0.25f, 1.0f, "second", true}, {0.25f, 0.5f, "second", true},
        {0.25f, 0.0f, "second", true}, {0.1f, 0.0f, "second", true},  {0.1f, 0.0f, "second", false},
    };
    float t = 0.0f;
    for (const Step& s : steps) {
        manager->Update(s.dt);
        t += s.dt;
        // Compared with a tolerance because the tween adds up float steps.
        EXPECT_NEAR(fader->tween.current, s.alpha, 1e-4) << "at " << t;
        EXPECT_EQ(manager->GetTopScreen()->name, s.top) << "at " << t;
        EXPECT_EQ(manager->ActiveTransition() != nullptr, s.running) << "at " << t;
    }
    EXPECT_EQ(manager->Screens().size(), 1u);
    EXPECT_EQ(deletedCount, 1); // the old screen deleted itself
    EXPECT_EQ(TakeExceptUpdates(), (Log{"first:hide", "second:show"}));
}

TEST_F(WindowManagerTest, ShowScreenWithoutTransitionHandsTheOldScreenBack)
{
    AddedListener listener;
    RecordingWindow* first = Make("first", 0, 0, 10, 10);
    first->autoDelete = true;
    manager->ShowScreen(first, false, 0);
    RecordingWindow* second = Make("second", 0, 0, 10, 10);
    second->SetListener(&listener);
    manager->ShowScreen(second, true, 0);
    // Replacing without a transition takes the old screen off the list and does nothing else to
    // it. Its autoDelete flag has no effect on this path, hence the delete below.
    EXPECT_EQ(manager->Screens(), std::vector<TMyWindow*>{second});
    EXPECT_EQ(deletedCount, 0); // neither hidden nor deleted: the caller owns it now
    EXPECT_EQ(listener.log, (Log{"added second"}));
    delete first;
    manager->ShowScreen(second, true, 0); // already a screen: nothing
    EXPECT_EQ(manager->Screens().size(), 1u);
}

TEST_F(WindowManagerTest, NewestScreenRequestWinsDuringATransition)
{
    manager->AddTransition(new TFaderShadow());
    RecordingWindow* first = Make("first", 0, 0, 10, 10);
    first->autoDelete = true;
    manager->ShowScreen(first, false, 0);
    manager->ShowScreen(Make("second", 0, 0, 10, 10), true, 1);
    manager->Update(0.2f);
    // The second screen is still waiting for full cover, which comes at 0.5 s. The new request
    // takes its place and deletes it at once, though its autoDelete was never set.
    manager->ShowScreen(Make("third", 0, 0, 10, 10), true, 1);
    EXPECT_EQ(deletedCount, 1); // the second never showed and is gone
    EXPECT_EQ(manager->IncomingScreen()->name, "third");
    // Two seconds in small steps, more than the whole transition needs.
    for (int i = 0; i < 20; ++i)
        manager->Update(0.1f);
    ASSERT_EQ(manager->Screens().size(), 1u);
    EXPECT_EQ(manager->GetTopScreen()->name, "third");
    EXPECT_EQ(manager->ActiveTransition(), nullptr);
    EXPECT_EQ(deletedCount, 2); // and the first went behind the shade
}

TEST_F(WindowManagerTest, DeleteAllPopupsLeavesAPopupThePlayerMustSeeUntilItCloses)
{
    const struct
    {
        const char* name;
        float delay;
        bool keep;
        bool closed;
        // True where a window is to be kept and isn't closed yet. Its delay decides which list it
        // must still be in.
        bool stays;
    } cases[] = {
        {"popup", 0.0f, false, false, false},      {"pending", 1.0f, false, false, false},
        {"notice", 0.0f, true, false, true},        {"pendingnotice", 1.0f, true, false, true},
        {"closednotice", 0.0f, true, true, false},
    };
    // Runs parallel to the cases by index. The pointers of the deleted windows stay in it, so the
    // last loop skips them.
    std::vector<TMyWindow*> windows;
    for (const auto& c : cases) {
        RecordingWindow* window = Make(c.name, 0, 0, 10, 10);
        window->keepUntilClosed = c.keep;
        window->closed = c.closed;
        manager->AddPopup(window, c.delay);
        windows.push_back(window);
    }
    int kept = 0;
    for (const auto& c : cases)
        kept += c.stays;
    manager->DeleteAllPopups();
    // Five windows less the two that stay makes three deletions.
    EXPECT_EQ(deletedCount, static_cast<int>(std::size(cases)) - kept);
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (!cases[i].stays)
            continue;
        SCOPED_TRACE(cases[i].name);
        // A kept window stays where it was: the pending one is neither dropped nor shown early.
        EXPECT_EQ(manager->IsPopup(windows[i]), cases[i].delay == 0.0f);
        EXPECT_EQ(manager->IsPending(windows[i]), cases[i].delay > 0.0f);
    }
}

TEST_F(WindowManagerTest, PausedWindowsAreNotUpdatedAndResumeAfterwards)
{
    manager->ShowScreen(Make("screen", 0, 0, 10, 10), false, 0);
    manager->AddPopup(Make("popup", 0, 0, 10, 10), 0.0f);
    manager->AddPopup(Make("later", 0, 0, 10, 10), 0.2f);
    Take();
    // Pausing marks the windows already shown. The countdown of the pending one goes on, and 0.3 s
    // is more than its 0.2 s delay.
    manager->SetPausedAll(true);
    manager->Update(0.3f);
    EXPECT_EQ(TakeExceptUpdates(), (Log{"later:show"})); // the pending one is not paused
    EXPECT_TRUE(Take().empty());
    manager->Update(0.1f);
    EXPECT_EQ(Take(), (Log{"later:update"}));
    manager->SetPausedAll(false);
    manager->Update(0.1f);
    // Screens are updated before pop-ups, and pop-ups in the order in which they were shown.
    EXPECT_EQ(Take(), (Log{"screen:update", "popup:update", "later:update"}));
}

TEST_F(WindowManagerTest, ClosedWindowsAreRemovedHiddenAndDeletedWhenTheyAskForIt)
{
    RecordingWindow* keep = Make("keep", 0, 0, 10, 10);
    RecordingWindow* drop = Make("drop", 0, 0, 10, 10);
    drop->autoDelete = true;
    manager->AddPopup(keep, 0.0f);
    manager->AddPopup(drop, 0.0f);
    keep->closed = true;
    drop->closed = true;
    Take();
    // Setting the flag does nothing by itself; the next update takes closed windows off the list
    // and hides them. Just the one with autoDelete is deleted, so the test deletes the other.
    manager->Update(0.016f);
    EXPECT_TRUE(manager->Popups().empty());
    EXPECT_EQ(deletedCount, 1);
    EXPECT_EQ(TakeExceptUpdates(), (Log{"keep:hide", "drop:hide"}));
    delete keep;
}

TEST_F(WindowManagerTest, WindowsMayDeleteOtherWindowsFromTheirUpdates)
{
    RecordingWindow* a = Make("a", 0, 0, 10, 10);
    RecordingWindow* b = Make("b", 0, 0, 10, 10);
    manager->AddPopup(a, 0.0f);
    manager->AddPopup(b, 0.0f);
    // Changes the pop-up list while the manager is walking through it. The next window in line
    // disappears and a new one is added, so the walk must not hold on to pointers or positions
    // that this makes stale. The new window is shown now but first updated in the next round.
    a->onUpdate = [this, b] {
        delete manager->RemoveWindow(b);
        manager->AddPopup(Make("c", 0, 0, 10, 10), 0.0f);
    };
    Take();
    manager->Update(0.016f);
    EXPECT_EQ(Take(), (Log{"a:update", "c:show"})); // b was never touched after its deletion
    // The callback must not run twice, because b has already been deleted.
    a->onUpdate = nullptr;
    manager->Update(0.016f);
    EXPECT_EQ(Take(), (Log{"a:update", "c:update"}));
}

TEST_F(WindowManagerTest, ADeletedCapturedWindowIsNeverCalledAgain)
{
    RecordingWindow* screen = Make("screen", 0, 0, 1366, 768);
    RecordingWindow* popup = Make("popup", 0, 0, 100, 100);
    manager->ShowScreen(screen, false, 0);
    manager->AddPopup(popup, 0.0f);
    Move(10, 10);
    Press(10, 10);
    // The window has both the hover and the capture at this point, so removing it must clear both
    // before the delete.
    delete manager->RemoveWindow(popup);
    Take();
    Move(20, 20, 1); // a held press enters nothing else
    Release(20, 20);
    EXPECT_TRUE(Take().empty());
    // With the button up again hovering resumes, and the screen is entered for the first time.
    Move(30, 30);
    EXPECT_EQ(Take(), (Log{"screen:enter", "screen:move 30,30 b0"}));
}

TEST_F(WindowManagerTest, ShutdownDeletesEveryWindowOnceWhateverItsFlag)
{
    manager->AddTransition(new TFaderShadow());
    RecordingWindow* both = Make("both", 0, 0, 10, 10);
    manager->ShowScreen(both, false, 0);
    manager->AddPopup(both, 0.0f); // in two lists
    manager->AddPopup(Make("waiting", 0, 0, 10, 10), 3.0f);
    manager->ShowScreen(Make("incoming", 0, 0, 10, 10), true, 1); // behind the shade
    // Three windows sit in four places: both is a screen and a pop-up, one is pending and one
    // waits behind the shade. Deleting list by list would free the first of them twice. None has
    // autoDelete set, yet all are deleted.
    manager.reset();
    EXPECT_EQ(deletedCount, 3);
}

TEST_F(WindowManagerTest, FindAndRemoveById)
{
    RecordingWindow* screen = Make("screen", 0, 0, 10, 10);
    screen->id = 304;
    manager->ShowScreen(screen, false, 0);
    EXPECT_EQ(manager->FindWindowById(304), screen);
    // The window is handed back undeleted and the caller owns it from here. Asking again for the
    // same id gives null.
    EXPECT_EQ(manager->RemoveWindowById(304), screen);
    EXPECT_EQ(manager->FindWindowById(304), nullptr);
    EXPECT_EQ(manager->RemoveWindowById(304), nullptr);
    delete screen;
}

} // namespace
