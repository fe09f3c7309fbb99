// The window tree: updates, hit search, anchors, alphas, hover sounds and
// child visibility.
#include "gui/UiSound.h"
#include "gui/Window.h"
#include "gui/support/RecordingWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Notes the dt of each Update before passing it on to the base, so a test can compare what the
// root handed to different children.
class StepWindow : public TMyWindow
{
public:
    using TMyWindow::TMyWindow;
    bool Update(float dt) override
    {
        steps.push_back(dt);
        return TMyWindow::Update(dt);
    }
    std::vector<float> steps;
};

TEST(WindowTest, FixedStepChildrenGetTheFixedStep)
{
    TMyWindow root;
    auto* normal = new StepWindow(&root);
    auto* fixed = new StepWindow(&root);
    fixed->fixedStep = true;
    // The flag is set so that the result of Update has something to show: the root still updates
    // its children while closed.
    root.closed = true;
    EXPECT_TRUE(root.Update(0.1f)) << "answers the closed flag";
    EXPECT_EQ(normal->steps, std::vector<float>{0.1f});
    // A fixedStep child gets 0.016 whatever the frame took, and just one such step: the 0.1 s
    // frame isn't split into several.
    EXPECT_EQ(fixed->steps, std::vector<float>{0.016f});
}

TEST(WindowTest, HitSearchFindsTheDeepestActiveWindow)
{
    // Each window keeps a reference to the log, so the log is declared before them and destroyed
    // after them.
    std::vector<std::string> log;
    RecordingWindow root(log, "root", 100, 100, 400, 300);
    auto* panel = new RecordingWindow(log, "panel", 50, 50, 200, 100, &root);
    auto* inner = new RecordingWindow(log, "inner", 10, 10, 20, 20, panel);
    int lx = 0, ly = 0;
    struct Case
    {
        int x, y;
        const char* found;
        int lx, ly;
    };
    // Rectangles are relative to the parent and exclude their right and bottom edges. The panel
    // starts at 100 + 50 = 150 on screen and covers x 150 to 349; inner starts at 160, so 165
    // gives a local 5.
    const Case cases[] = {
        {165, 165, "inner", 5, 5},   {200, 200, "panel", 50, 50}, {110, 110, "root", 10, 10},
        {500, 200, nullptr, 0, 0},   {499, 399, "root", 399, 299}, {349, 150, "panel", 199, 0},
        {350, 150, "root", 250, 50}, // the right edge lies outside the panel
    };
    for (const Case& c : cases) {
        TMyWindow* w = root.FindWindowAt(c.x, c.y, lx, ly);
        if (!c.found) {
            EXPECT_EQ(w, nullptr) << c.x << "," << c.y;
            continue;
        }
        ASSERT_NE(w, nullptr) << c.x << "," << c.y;
        EXPECT_EQ(w->name, c.found) << c.x << "," << c.y;
        EXPECT_EQ(lx, c.lx);
        EXPECT_EQ(ly, c.ly);
    }
    (void)inner;
}

TEST(WindowTest, HiddenInactiveOrTransparentChildrenHideTheirSubtree)
{
    std::vector<std::string> log;
    RecordingWindow root(log, "root", 0, 0, 400, 300);
    auto* panel = new RecordingWindow(log, "panel", 50, 50, 200, 100, &root);
    new RecordingWindow(log, "inner", 10, 10, 20, 20, panel);
    int lx = 0, ly = 0;
    // Reads the name without a null check, which holds because 65,65 always lies inside the root.
    // It also lies in inner, which starts at 50 + 10 = 60 and is 20 wide.
    const auto found = [&] { return root.FindWindowAt(65, 65, lx, ly)->name; };
    EXPECT_EQ(found(), "inner");
    panel->visible = false;
    EXPECT_EQ(found(), "root");
    panel->visible = true;
    panel->mouseReaction = false;
    EXPECT_EQ(found(), "root");
    panel->mouseReaction = true;
    // An alpha of zero takes the panel out of the search like a cleared visible flag, and inner
    // goes with it although its own fields are untouched.
    panel->alpha = 0.0f;
    EXPECT_EQ(found(), "root");
}

TEST(WindowTest, AListenerRefusingThePointSkipsOnlyItsWindow)
{
    // Declared before the windows, so the listener outlives the panel that points to it.
    struct Refuse : TMyWindowListener
    {
        bool AcceptsPoint(TMyWindow*, int, int) override { return false; }
    } refuse;
    std::vector<std::string> log;
    RecordingWindow root(log, "root", 0, 0, 400, 300);
    auto* panel = new RecordingWindow(log, "panel", 50, 50, 200, 100, &root);
    new RecordingWindow(log, "inner", 10, 10, 20, 20, panel);
    panel->SetListener(&refuse);
    int lx = 0, ly = 0;
    EXPECT_EQ(root.FindWindowAt(65, 65, lx, ly)->name, "inner");
    // This point is in the panel but outside inner. With the panel refusing, the search falls back
    // to the root, whereas the point above still reached inner through the same panel.
    EXPECT_EQ(root.FindWindowAt(150, 120, lx, ly)->name, "root");
}

TEST(WindowTest, AnchorsPlaceTheCornerAndAlphasMultiply)
{
    struct Case
    {
        int halign, valign;
        int x, y;
    };
    // Alignment 0 centres with integer division, so 21 / 2 takes off 10 and 7 / 2 takes off 3.
    // Alignment 1 takes off the full size; the values -1 and 5 leave the corner where it was
    // given.
    const Case cases[] = {{0, 0, 100 - 10, 50 - 3}, {1, 1, 100 - 21, 50 - 7}, {-1, 5, 100, 50}};
    for (const Case& c : cases) {
        TMyWindow w;
        w.halign = c.halign;
        w.valign = c.valign;
        w.SetRect(100, 50, 21, 7);
        EXPECT_EQ(w.GetX(), c.x);
        EXPECT_EQ(w.GetY(), c.y);
    }
    TMyWindow root;
    root.alpha = 0.5f;
    auto* child = new TMyWindow(&root);
    child->alpha = 0.5f;
    auto* grandchild = new TMyWindow(child);
    // A window's own alpha is left out: the root has 0.5 yet answers 1. The grandchild gets 0.5 *
    // 0.5 from the two windows above it.
    EXPECT_FLOAT_EQ(root.GetParentAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(grandchild->GetParentAlpha(), 0.25f);
    int sx = 0, sy = 0;
    root.x = 10;
    child->x = 5;
    grandchild->x = 1;
    grandchild->GetScreenPos(sx, sy);
    // Screen position adds up the window's own offset and those of its ancestors: 10 + 5 + 1.
    EXPECT_EQ(sx, 16);
}

TEST(WindowTest, ADisabledWindowHoversSilently)
{
    std::vector<std::string> sounds;
    SetUiSoundSink([&](const std::string& id) { sounds.push_back(id); });
    struct Hover : TMyWindowListener
    {
        void OnWindowEnter(TMyWindow*) override { ++enters; }
        int enters = 0;
    } listener;
    TMyWindow w;
    w.enterSound = "in";
    w.leaveSound = "out";
    w.SetListener(&listener);
    w.disabled = true;
    w.OnMouseEnter();
    w.OnMouseLeave();
    EXPECT_TRUE(sounds.empty());
    // Disabling mutes the sounds only; the listener is still told that the mouse came in.
    EXPECT_EQ(listener.enters, 1);
    w.disabled = false;
    w.OnMouseEnter();
    w.OnMouseLeave();
    EXPECT_EQ(sounds, (std::vector<std::string>{"in", "out"}));
    // The sink outlasts this test unless removed, and its lambda refers to the local sounds
    // vector.
    SetUiSoundSink(nullptr);
}

TEST(WindowTest, ShowChildHidesWithoutOnHide)
{
    std::vector<std::string> log;
    TMyWindow root;
    auto* child = new RecordingWindow(log, "child", 0, 0, 10, 10, &root);
    child->hover = true;
    root.ShowChild("child", false);
    EXPECT_FALSE(child->visible);
    EXPECT_FALSE(child->hover);
    EXPECT_TRUE(log.empty());
    // The child gets its OnHide from the root's Hide even though ShowChild has already made it
    // invisible.
    root.Hide();
    EXPECT_EQ(log, std::vector<std::string>{"child:hide"});
}

TEST(WindowTest, ChildrenKeepTheirOrderAndComeToTheFront)
{
    TMyWindow root;
    auto* a = new TMyWindow(&root);
    auto* b = new TMyWindow(&root);
    a->name = "a";
    b->name = "b";
    a->BringToFront();
    std::vector<TMyWindow*> order;
    for (const TWindowRef& child : root.ChildSnapshot())
        order.push_back(child);
    // The front is the end of the list, so bringing a forward moves it behind b.
    EXPECT_EQ(order, (std::vector<TMyWindow*>{b, a}));
    EXPECT_EQ(root.FindChild("a"), a);
    EXPECT_TRUE(root.ContainsDescendant(a));
    // ReleaseChild detaches the window without destroying it, which leaves the delete to the
    // caller; b remains.
    delete root.ReleaseChild(a);
    EXPECT_EQ(root.Children().size(), 1u);
    root.RemoveChildren(true, true);
    EXPECT_TRUE(root.Children().empty());
}

} // namespace
