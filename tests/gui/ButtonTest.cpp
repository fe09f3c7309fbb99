// Buttons: state frames, check boxes, captions, hit areas, listener calls,
// moves and the refill button's timeline. Drawn on a headless canvas with the
// game's button sheet "gui/button" (four 200 x 60 rows).
#include "gui/Button.h"
#include "gui/ui/UIButtonRecords.h"
#include "gui/support/GuiTestEnv.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives buttons directly through their mouse handlers, Update and draw calls, with no window
// manager in between. Each test fills a record, applies it to a button and then reads back flags,
// positions, the listener's log or pixels of the canvas. The log keeps the calls in order, so a
// test can check the sequence as well as the outcome. Buttons are locals of the tests and the
// listener and environment belong to the fixture, so both outlive the buttons that use them.
constexpr int kFrameW = 200;
constexpr int kFrameH = 60;

// Writes one string per callback. Tests compare the whole list, its last entry or the number of
// equal entries, so the strings are part of what they expect.
class ListenerLog : public TStandartRegenerateButtonListener
{
public:
    // The answer goes back through the reference: setting allow to false vetoes the click. The
    // question itself is logged, so a vetoed click ends in "canclick" with no "click" after it.
    void CanClick(int, TMyWindow*, int, TMyButton*, bool& allow) override
    {
        log.push_back("canclick");
        allow = allowClicks;
    }
    // Both ids go into the entry so that a test sees which parent and which button were reported,
    // as in "click 42 7".
    void OnButtonClick(int parentId, TMyWindow*, int buttonId, TMyButton*) override
    {
        log.push_back("click " + std::to_string(parentId) + " " + std::to_string(buttonId));
    }
    void OnDisabledButtonClick(int, TMyWindow*, int, TMyButton*) override { log.push_back("disabledclick"); }
    void OnButtonPressed(int, TMyWindow*, int, TMyButton*) override { log.push_back("pressed"); }
    void OnButtonEnter(int, TMyWindow*, int, TMyButton*) override { log.push_back("enter"); }
    void OnButtonLeave(int, TMyWindow*, int, TMyButton*) override { log.push_back("leave"); }
    void OnButtonMoveFinished(TMyButton*) override { log.push_back("movefinished"); }
    void OnButtonMoveStarted(TMyButton*) override { log.push_back("movestarted"); }
    void OnButtonRawUp(TMyButton*) override { log.push_back("rawup"); }
    void OnButtonRawDown(TMyButton*) override { log.push_back("rawdown"); }
    void OnButtonRawMove(TMyButton*) override { log.push_back("rawmove"); }
    void OnRegenerateDone(int, TMyWindow*, int, TMyButton*) override { log.push_back("regenerated"); }

    bool allowClicks = true;
    std::vector<std::string> log;
};

class ButtonTest : public ::testing::Test
{
protected:
    // Leaves mW and mH unset, so the button takes its size from the sheet: 200 wide and 240 /
    // states high. The position (100, 200) and id 7 come back in the expected pixels, coordinates
    // and log entries.
    TUIMyButton Record(int states = 4)
    {
        TUIMyButton r;
        r.mImage = "gui/button";
        r.mStates = states;
        r.mX = 100;
        r.mY = 200;
        r.mId = 7;
        r.mSoundMouseEnter = "btnmouseenter";
        r.mSoundMouseDown = "btnmousedown";
        return r;
    }

    // Takes the record by reference because ApplyRecord writes the resolved size back into it. The
    // button has no parent; a test that needs the parent's id builds its own.
    std::unique_ptr<TMyButton> Make(TUIMyButton& record)
    {
        auto button = std::make_unique<TMyButton>();
        button->ApplyRecord(record);
        button->SetButtonListener(&listener);
        return button;
    }

    static WindowMouseEvent At(int x, int y)
    {
        WindowMouseEvent e;
        e.x = x;
        e.y = y;
        e.button = 1;
        return e;
    }

    // The move has to come first: it sets the hover, and a press shows as down only together with
    // hover.
    void Click(TMyButton& b)
    {
        b.OnMouseMove(At(10, 10));
        b.OnMouseDown(At(10, 10));
        b.OnMouseUp(At(10, 10));
    }

    GuiTestEnv env;
    ListenerLog listener;
};

// Expected top of each state's row when the 240 high sheet is cut into equal rows.
struct FrameCase
{
    int states;
    int height;
    int normalY, overY, downY, disabledY;
};

TEST_F(ButtonTest, StateRowsFollowTheCountOfStates)
{
    // A state without a row of its own uses the last one. With 3 states the rows are 240 / 3 = 80
    // high, so down and disabled both start at 160; with 2 states over, down and disabled share
    // 120.
    const FrameCase cases[] = {
        {4, 60, 0, 60, 120, 180},
        {3, 80, 0, 80, 160, 160},
        {2, 120, 0, 120, 120, 120},
        {1, 240, 0, 0, 0, 0},
    };
    for (const FrameCase& c : cases) {
        // A fresh record for each case: the height written back by the previous one would
        // otherwise count as an explicit size.
        TUIMyButton r = Record(c.states);
        auto b = Make(r);
        EXPECT_EQ(b->GetHeight(), c.height) << c.states;
        EXPECT_EQ(r.mH, c.height) << "written back into the record";
        EXPECT_EQ(r.mW, kFrameW);
        // Indexed by state number: 0 normal, 1 over, 2 down, 3 disabled.
        const int ys[4] = {c.normalY, c.overY, c.downY, c.disabledY};
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(b->FrameFor(s).y, ys[s]) << "states " << c.states << " state " << s;
    }
}

TEST_F(ButtonTest, AnExplicitFrameBelowTheSheetDrawsTheNormalFrame)
{
    TUIMyButton r = Record();
    r.mNormalRect = UIRect{0, 0, 200, 60};
    r.mOverRect = UIRect{0, 60, 200, 60};
    // Starts at y 500, past the end of the 240 high sheet, so the down state falls back to the
    // normal row at 0. The valid over row keeps its own 60.
    r.mDownRect = UIRect{0, 500, 200, 60};
    r.mDisabledRect = UIRect{0, 180, 200, 60};
    auto b = Make(r);
    EXPECT_EQ(b->FrameFor(TMyButton::kStateOver).y, 60);
    EXPECT_EQ(b->FrameFor(TMyButton::kStateDown).y, 0);
}

TEST_F(ButtonTest, VisualStateFromTheFlags)
{
    struct Case
    {
        bool ticked, forced, pressed, hover, disabled;
        int state;
    };
    // The rows fix the priorities. Forced down wins even over disabled, disabled wins over a
    // hovered press, and a press without hover shows only the over state, as when the mouse is
    // dragged off the button.
    const Case cases[] = {
        {false, false, false, false, false, 0}, {false, false, false, true, false, 1},
        {false, false, true, false, false, 1},  {false, false, true, true, false, 2},
        {false, false, true, true, true, 3},    {false, false, false, false, true, 3},
        {true, false, false, false, false, 2},  {false, true, false, false, true, 2},
    };
    TUIMyButton r = Record();
    auto b = Make(r);
    for (const Case& c : cases) {
        // One button serves all the cases, so each of the five flags is set every time; a flag
        // left from the case before would change the result.
        b->ticked = c.ticked;
        b->forcedDown = c.forced;
        b->pressed = c.pressed;
        b->hover = c.hover;
        b->disabled = c.disabled;
        EXPECT_EQ(b->GetVisualState(), c.state)
            << c.ticked << c.forced << c.pressed << c.hover << c.disabled;
    }
}

TEST_F(ButtonTest, EachStateDrawsItsOwnRowOfTheSheet)
{
    SDL_Surface* sheet = IMG_Load("assets/gui/button.png");
    ASSERT_NE(sheet, nullptr);
    // Converted to 32-bit ARGB so that its pixels can be compared with the canvas values. The
    // conversion makes a new surface, which is why the loaded one can be freed at once.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(sheet, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(sheet);
    // The pitch is in bytes, so pitch / 4 is the number of pixels in a row. The mask drops alpha
    // and leaves the colour.
    auto sheetPixel = [argb](int x, int y) {
        return static_cast<const uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x] & 0xFFFFFF;
    };
    TUIMyButton r = Record();
    auto b = Make(r);
    const int px = 100;
    const int py = 20;
    for (int state = 0; state < 4; ++state) {
        env.Canvas().Clear();
        b->DrawState(state, 0);
        // For state 2 the canvas pixel (200, 220) must equal the sheet pixel (100, 140): the
        // button's position is added on one side, two rows of 60 on the other.
        EXPECT_EQ(env.Canvas().At(100 + px, 200 + py) & 0xFFFFFF, sheetPixel(px, state * kFrameH + py))
            << "state " << state;
    }
    SDL_FreeSurface(argb);
}

TEST_F(ButtonTest, ClickReportsToTheListenerInOrder)
{
    TUIMyButton r = Record();
    TMyWindow parent;
    // The click reports the parent's id before the button's own, so this test needs a real parent.
    parent.id = 42;
    auto* b = new TMyButton(&parent);
    b->ApplyRecord(r);
    b->SetButtonListener(&listener);
    Click(*b);
    // Each raw event comes before what the button makes of it, and permission is asked only after
    // the release, just before the click.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"rawmove", "enter", "rawdown", "pressed", "rawup", "canclick",
                                                      "click 42 7"}));
    EXPECT_FALSE(b->pressed);
    EXPECT_TRUE(env.Played("btnmouseenter"));
    EXPECT_TRUE(env.Played("btnmousedown"));
}

TEST_F(ButtonTest, CheckBoxTogglesAndShowsDownWhileTicked)
{
    TUIMyButton r = Record();
    r.mCheckbox = true;
    auto b = Make(r);
    Click(*b);
    EXPECT_TRUE(b->ticked);
    // Takes the hover away, so the down state that follows can come only from the tick.
    b->OnMouseLeave();
    EXPECT_EQ(b->GetVisualState(), TMyButton::kStateDown);
    Click(*b);
    EXPECT_FALSE(b->ticked);
}

TEST_F(ButtonTest, AVetoedClickNeitherClicksNorToggles)
{
    TUIMyButton r = Record();
    r.mCheckbox = true;
    auto b = Make(r);
    listener.allowClicks = false;
    Click(*b);
    EXPECT_FALSE(b->ticked);
    EXPECT_EQ(listener.log.back(), "canclick");
    EXPECT_FALSE(b->pressed);
    // A veto clears the hover as well as the press, although the mouse has not left the button.
    EXPECT_FALSE(b->hover);
}

TEST_F(ButtonTest, AReleaseOverADisabledButtonIsADisabledClick)
{
    TUIMyButton r = Record();
    auto b = Make(r);
    b->OnMouseMove(At(10, 10));
    b->OnMouseDown(At(10, 10));
    // Disabled between press and release, so the release has to look at the flag as it is now and
    // not as it was when the press began.
    b->disabled = true;
    b->OnMouseUp(At(10, 10));
    EXPECT_EQ(listener.log.back(), "disabledclick");
    EXPECT_FALSE(b->pressed) << "the release ends the press";
    // Looks at the first five letters because click entries carry ids after the word; "canclick"
    // and "disabledclick" start differently and do not match.
    for (const std::string& s : listener.log)
        EXPECT_NE(s.substr(0, 5), "click");
}

TEST_F(ButtonTest, AButtonHiddenWhilePressedIsNotPressedWhenShownAgain)
{
    TUIMyButton r = Record();
    auto b = Make(r);
    b->OnMouseMove(At(10, 10));
    b->OnMouseDown(At(10, 10));
    // No release arrives while the button is hidden, so hiding itself has to end the press.
    // Otherwise the next move would show the down state and the next release would click.
    b->Hide();
    b->Show();
    b->OnMouseMove(At(10, 10));
    EXPECT_EQ(b->GetVisualState(), TMyButton::kStateOver);
    b->OnMouseUp(At(10, 10));
    EXPECT_EQ(listener.log.back(), "rawup") << "no click from the old press";
}

TEST_F(ButtonTest, HitAreaGrowsToTheHitSizeAndTheScale)
{
    struct Case
    {
        // The hit size is centred on the button: 60 x 60 around the centre (120, 210) covers x 90
        // to 149 and y 180 to 239, with 150 and 240 already outside. With 0 the button's own
        // rectangle counts, and scale 2 grows it from its top left corner to x 100 to 179 and y
        // 200 to 239.
        int vw, vh;
        float scale;
        int px, py;
        bool inside;
    };
    // A 40 x 20 button at (100, 200).
    const Case cases[] = {
        {60, 60, 1.0f, 90, 180, true},   {60, 60, 1.0f, 89, 200, false}, {60, 60, 1.0f, 149, 239, true},
        {60, 60, 1.0f, 150, 210, false}, {60, 60, 1.0f, 120, 240, false}, {0, 0, 1.0f, 139, 219, true},
        {0, 0, 1.0f, 140, 210, false},   {0, 0, 2.0f, 179, 239, true},   {0, 0, 2.0f, 180, 210, false},
    };
    for (const Case& c : cases) {
        TUIMyButton r = Record();
        r.mW = 40;
        r.mH = 20;
        r.mVW = c.vw;
        r.mVH = c.vh;
        r.mScale = c.scale;
        auto b = Make(r);
        EXPECT_EQ(b->ContainsPoint(c.px, c.py), c.inside) << c.vw << " " << c.scale << " " << c.px << "," << c.py;
    }
}

TEST_F(ButtonTest, ShapeTestFollowsTheDrawnFrameAndScale)
{
    TUIMyButton r = Record();
    // A minimum alpha above zero turns the shape test on. Points are divided by the scale before
    // the sheet is read: (300, 60) at scale 2 is the frame's (150, 30), and (399, 119) is its last
    // pixel, (199, 59).
    r.mMinAlpha = 0.5f;
    r.mScale = 2.0f;
    auto b = Make(r);
    // Local points of a button drawn twice as large.
    EXPECT_TRUE(b->HitShape(300, 60)) << "the middle of the right half";
    EXPECT_FALSE(b->HitShape(2, 2)) << "the transparent corner";
    EXPECT_FALSE(b->HitShape(399, 119));
    b->hover = true; // the over row is drawn now: its shape is tested
    EXPECT_TRUE(b->HitShape(200, 60));
    // y 130 is 65 in the frame, past its 60 rows. Without that limit the lookup would read sheet
    // row 60 + 65 = 125, which belongs to the down state.
    EXPECT_FALSE(b->HitShape(200, 130)) << "below the frame, not in the next row";
}

// The button's sheet shared with an image that only draws it, loaded first
// without an alpha map: a button with a shape test still answers by the
// drawn frame's shape; one without keeps no alpha map and answers by its
// rectangle.
TEST_F(ButtonTest, OnlyAButtonWithAShapeTestKeepsTheSheetsAlphaMap)
{
    struct Case
    {
        float minAlpha;
        bool cornerHits;
    };
    for (const Case c : {Case{0.5f, false}, Case{0.0f, true}}) {
        SCOPED_TRACE(c.minAlpha);
        // Declared inside the loop, like the button, so the shared texture is let go after each
        // round. The second round would otherwise start with the alpha map that the first one
        // added.
        StaticImage drawnOnly;
        drawnOnly.SetImage("gui/button");
        ASSERT_TRUE(drawnOnly.GetTexture());
        EXPECT_FALSE(drawnOnly.GetTexture()->HasAlphaMap());
        TUIMyButton r = Record();
        r.mMinAlpha = c.minAlpha;
        auto b = Make(r);
        // The same texture object, so the map is added to the shared one and not to a second copy
        // of the sheet.
        EXPECT_EQ(b->image.GetTexture(), drawnOnly.GetTexture());
        EXPECT_EQ(b->image.GetTexture()->HasAlphaMap(), c.minAlpha != 0.0f);
        EXPECT_TRUE(b->HitShape(150, 30)) << "the middle of the right half";
        EXPECT_EQ(b->HitShape(1, 1), c.cornerHits) << "the transparent corner";
        EXPECT_EQ(b->HitShape(199, 59), c.cornerHits);
    }
}

TEST_F(ButtonTest, CaptionMovesWhilePressedAndHintsShowOnlyOnHover)
{
    TUIMyButton r = Record();
    r.mText = "Play";
    r.mFont = "default";
    r.mCaptionOffX = 5;
    r.mCaptionOffY = 6;
    auto b = Make(r);
    ASSERT_NE(b->caption, nullptr);
    EXPECT_EQ(b->caption->text, u"Play");
    EXPECT_EQ(b->caption->GetWidth(), kFrameW);
    b->DrawCaption();
    EXPECT_EQ(b->caption->x, 105);
    EXPECT_EQ(b->caption->y, 206);
    b->pressed = true;
    b->DrawCaption();
    // A press moves the caption by 2 in both directions, from 105 to 107 and from 206 to 208, even
    // without hover.
    EXPECT_EQ(b->caption->x, 107);
    EXPECT_EQ(b->caption->y, 208);

    b->captionAsHint = true;
    b->hintX = -50;
    b->hintY = 70;
    // A marker value: if DrawCaption placed the caption without a hover, x would no longer be 0.
    b->caption->x = 0;
    b->DrawCaption();
    EXPECT_EQ(b->caption->x, 0) << "not hovered: no hint";
    b->hover = true;
    b->DrawCaption();
    // A hint is placed from the button by its own offset, 100 - 50 = 50 and 200 + 70 = 270. The
    // caption offset is not added, nor the shift of 2, although the button is still pressed.
    EXPECT_EQ(b->caption->x, 50);
    EXPECT_EQ(b->caption->y, 270);
    b->SetCaption(u"Go");
    EXPECT_EQ(b->caption->text, u"Go");
}

TEST_F(ButtonTest, MoveSlidesToThePointAndHome)
{
    TUIMyButton r = Record();
    auto b = Make(r);
    b->MoveTo(300, 400, 1.0f);
    b->Update(0.5f);
    // The move is linear: half the time covers half of the way from (100, 200) to (300, 400).
    EXPECT_EQ(b->GetX(), 200);
    EXPECT_EQ(b->GetY(), 300);
    b->Update(0.5f);
    EXPECT_EQ(b->GetX(), 300);
    // Home is the position from the record. The way back reports its end but no start, hence one
    // "movestarted" and two "movefinished" in the log.
    b->MoveHome(0.5f);
    b->Update(0.5f);
    EXPECT_EQ(b->GetX(), 100);
    EXPECT_EQ(b->GetY(), 200);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"movestarted", "movefinished", "movefinished"}));
}

TEST_F(ButtonTest, RefillButtonIsDisabledUntilFullAndTellsOnce)
{
    TUIMyButton r = Record();
    TStandartRegenerateButton b;
    b.ApplyRecord(r);
    b.SetButtonListener(&listener);
    // A zero step is enough for the disabled flag to follow the empty fill.
    b.Update(0.0f);
    EXPECT_TRUE(b.disabled) << "starts empty";
    b.SetFull();
    b.Update(0.016f);
    EXPECT_FALSE(b.disabled);
    b.StartRegenerate();
    // Each 2.5 s adds a quarter, so a refill takes 10 s. The extra second at the end shows that
    // the fill stops at 1 and that the end is not told again.
    const float steps[] = {2.5f, 2.5f, 2.5f, 2.5f, 1.0f};
    const float fills[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    const bool disabledAfter[] = {true, true, true, false, false};
    for (int i = 0; i < 5; ++i) {
        b.Update(steps[i]);
        EXPECT_NEAR(b.GetFill(), fills[i], 1e-4) << i;
        EXPECT_EQ(b.disabled, disabledAfter[i]) << i;
    }
    int told = 0;
    for (const std::string& s : listener.log)
        told += s == "regenerated";
    EXPECT_EQ(told, 1);

    // Starting again from full drops the fill to 0, and the pause then keeps it there through a 5
    // s step.
    b.StartRegenerate();
    b.SetPaused(true);
    b.Update(5.0f);
    EXPECT_EQ(b.GetFill(), 0.0f) << "paused";
}

TEST_F(ButtonTest, RefillBarGrowsFromTheLeft)
{
    TUIMyButton r = Record();
    TStandartRegenerateButton b;
    b.ApplyRecord(r);
    b.fillColor = ColorRGBA(1.0f, 0.0f, 0.0f, 1.0f);
    b.insetX = 3;
    b.insetY = 3;
    b.StartRegenerate();
    // Half of the 10 s refill, so half of the bar.
    b.Update(5.0f);
    b.DrawSelf();
    HeadlessCanvas& c = env.Canvas();
    // (200 - 6) x 0.5 = 97 units of bar from x 103.
    EXPECT_EQ(c.At(110, 230) & 0xFFFFFF, 0xFF0000u);
    // The bar covers x 103 to 199, so 199 is its last red pixel; 201 lies safely past the end.
    EXPECT_EQ(c.At(199, 230) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(c.At(201, 230) & 0xFFFFFF, 0xFF0000u);
}

} // namespace
