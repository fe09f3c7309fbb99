// The difficulty choice, the help pages and the tutorial hints, driven by
// real SDL events through the frame loop.
#include "game/screens/DifficultyWindow.h"
#include "game/screens/HelpWindow.h"
#include "game/screens/MapWindow.h"
#include "game/screens/OptionsWindow.h"
#include "game/BoardScreens.h"
#include "game/QuadrelHintText.h"
#include "gui/Button.h"
#include "gui/Slider.h"
#include "gui/TextWidgets.h"
#include "gui/support/RecordingWindow.h"
#include "game/support/ScreensEnv.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Drives three kinds of dialog on a headless canvas: a test opens a window, runs enough frames for
// it to settle, clicks, runs more frames, then reads the widgets, the drawn pixels, the current
// user or the saved profile. The user and the difficulty ranges are reached through global
// getters, so a test that needs special values sets them before it opens the window. The tutorial
// tests put two recording windows under the hint and read from a shared log which clicks came
// through. A few tests at the end skip the windows and step the arrow and help page animations by
// hand.
void Shot(ScreensEnv* self, HeadlessCanvas& canvas, const char* name)
{
    (void)self;
    // A picture is written only when the variable names a directory, so an ordinary run leaves no
    // images and no check depends on them.
    if (const char* dir = getenv("RZ_SHOT_DIR"))
        canvas.SavePng(std::string(dir) + "/" + name + ".png");
}

class DifficultyWindowTest : public ScreensEnv
{
protected:
    // The frames let the window finish opening before anything is clicked. Tests call this again
    // after "ok" or "cancel" and take the new pointer instead of keeping the old one.
    TSelectDifficultyModeWindow* Open()
    {
        TSelectDifficultyModeWindow* window = OpenDifficultyWindow(nullptr);
        Frames(60);
        EXPECT_TRUE(window->IsStaying());
        return window;
    }
    // Narrows the label's text so that it can be compared with plain string literals.
    std::string Label(const TSelectDifficultyModeWindow* w, int group)
    {
        return TTerms::Instance()->ToNarrow(w->Group(group).label->text);
    }
    // Loads the first user's profile from its file into a separate object, so a comparison with it
    // shows what was stored and not just what is in memory. A failed load is reported, but the
    // test goes on with the default record.
    TUserInfo Saved()
    {
        TUserInfo copy;
        EXPECT_TRUE(copy.Load(TMySettings::ProfilePath(static_cast<TMySettings*>(GetSettings())->mUsers[0].id)));
        return copy;
    }
    using G = TSelectDifficultyModeWindow;
};

TEST_F(DifficultyWindowTest, UnsetStartsCasualWithTheCustomStartingValues)
{
    ASSERT_EQ(GetUserInfo()->mDifficulty, kDifficultyNotChosen);
    TSelectDifficultyModeWindow* window = Open();
    // "Not chosen" has no option of its own; the window shows it as option 0 and leaves the user's
    // value alone until "ok".
    EXPECT_EQ(window->Chosen(), 0);
    EXPECT_TRUE(window->RadioBox(0)->ticked);
    EXPECT_FALSE(window->RadioBox(3)->ticked);
    ASSERT_EQ(window->PresetTexts().size(), 4u);
    EXPECT_EQ(window->PresetTexts()[1]->textKey, "dif_casual2");
    EXPECT_TRUE(window->PresetTexts()[0]->visible);
    EXPECT_FALSE(window->Group(G::kErrorsGroup).box->visible);
    Shot(this, env.Canvas(), "difficulty_casual");

    // Choosing custom swaps the two halves of the window: the preset texts go and the groups with
    // their sliders appear.
    ClickChild(window, window->RadioBox(3));
    EXPECT_EQ(window->Chosen(), 3);
    EXPECT_FALSE(window->PresetTexts()[0]->visible);
    // The fourth preset: recharge 60, errors 5.
    EXPECT_EQ(Label(window, G::kRechargeGroup), "60");
    EXPECT_EQ(Label(window, G::kErrorsGroup), "5");
    EXPECT_TRUE(window->Group(G::kErrorsGroup).slider->visible);
    // Play has no clock, so nothing offers one.
    for (const char* name : {"usetimerbtn", "usetimerlblvle", "usetimersld"})
        EXPECT_EQ(window->FindChild(name), nullptr) << name;
    Frames(2);
    Shot(this, env.Canvas(), "difficulty_custom");
}

TEST_F(DifficultyWindowTest, CustomStartsFromTheCustomPresetWhileAPresetIsChosen)
{
    for (int preset : {kDifficultyCasual, kDifficultyExpert}) {
        SCOPED_TRACE(preset);
        // Set before opening, because the window has to come up with this preset already ticked.
        GetUserInfo()->ChooseDifficulty(preset);
        TSelectDifficultyModeWindow* window = Open();
        EXPECT_EQ(window->Chosen(), preset);
        ClickChild(window, window->RadioBox(3));
        // The fourth preset of "settings.xml", not the chosen preset's values.
        EXPECT_EQ(Label(window, G::kRechargeGroup), "60");
        EXPECT_EQ(Label(window, G::kErrorsGroup), "5");
        // Cancel keeps the custom choice out of the user's record, and the frames let this window
        // close before the next turn opens another.
        ClickChild(window, window->FindChild("cancel"));
        Frames(60);
    }
}

TEST_F(DifficultyWindowTest, AClickOnALabelTicksItsBox)
{
    TSelectDifficultyModeWindow* window = Open();
    // An ASSERT in here leaves only the lambda, so after a failure the test itself carries on with
    // the next check.
    auto clickLabel = [&](TMyButton* box) {
        ASSERT_NE(box, nullptr);
        ASSERT_GT(box->captionRect.w, 0);
        int sx = 0, sy = 0;
        box->GetScreenPos(sx, sy);
        // The caption rectangle is relative to the box, so the box's screen position is added. For
        // a box at x 100 with a caption at 30 and 90 wide, the click lands at 100 + 30 + 30 = 160,
        // on the label and not on the tick box.
        Click(sx + box->captionRect.x + box->captionRect.w / 3, sy + box->captionRect.y + box->captionRect.h / 2);
        Frame();
    };
    clickLabel(window->RadioBox(2));
    EXPECT_EQ(window->Chosen(), 2);
    EXPECT_TRUE(window->RadioBox(2)->ticked);
    clickLabel(window->RadioBox(3));
    EXPECT_EQ(window->Chosen(), 3);
    // The custom groups' labels too.
    TMyButton* errors = window->Group(G::kErrorsGroup).box;
    // The starting state is remembered rather than assumed; the click only has to flip it, and the
    // slider has to follow.
    const bool before = errors->ticked;
    clickLabel(errors);
    EXPECT_NE(errors->ticked, before);
    EXPECT_EQ(window->Group(G::kErrorsGroup).slider->visible, errors->ticked);
}

TEST_F(DifficultyWindowTest, CustomWritesTheValuesItShows)
{
    TSelectDifficultyModeWindow* window = Open();
    ClickChild(window, window->RadioBox(3));
    // Move the recharge slider to its right end.
    TBaseSlider* recharge = window->Group(G::kRechargeGroup).slider;
    int sx = 0, sy = 0;
    recharge->GetScreenPos(sx, sy);
    // Two pixels short of the width keeps the click on the slider, while still being close enough
    // to the end to give the maximum.
    Click(sx + recharge->w - 2, sy + recharge->h / 2);
    Frame();
    // Taken from the window's own group, so the test holds whatever range is loaded.
    const std::string rechargeMax = std::to_string(window->Group(G::kRechargeGroup).maximum);
    EXPECT_EQ(Label(window, G::kRechargeGroup), rechargeMax);
    // Errors off.
    ClickChild(window, window->Group(G::kErrorsGroup).box);
    EXPECT_FALSE(window->Group(G::kErrorsGroup).slider->visible);
    // The key is compared because the off state shows a translated word instead of a number.
    EXPECT_EQ(window->Group(G::kErrorsGroup).label->textKey, "off_txt");
    ClickChild(window, window->FindChild("ok"));
    Frames(60);

    const TBaseVelmoraSettings& record = GetUserInfo()->mDifficultySettings;
    EXPECT_EQ(GetUserInfo()->mDifficulty, kDifficultyCustom);
    // Errors switched off are stored as 0, with no separate flag. Opening the window again has to
    // turn that 0 back into the unticked box and its "off" label.
    EXPECT_EQ(record.mMaxErrors, 0);
    EXPECT_EQ(std::to_string(record.mFillColorRecharge), rechargeMax);
    // "ok" must reach the profile file too, not only the user in memory.
    EXPECT_EQ(Saved().mDifficultySettings, record);

    // Opened again, it shows what was stored.
    window = Open();
    EXPECT_EQ(window->Chosen(), 3);
    EXPECT_EQ(window->Group(G::kErrorsGroup).label->textKey, "off_txt");
    EXPECT_EQ(Label(window, G::kRechargeGroup), rechargeMax);
}

TEST_F(DifficultyWindowTest, PresetsAreCopiedCancelChangesNothing)
{
    // A copy, not a reference: a reference would follow the user's record and the comparison after
    // cancel could never fail.
    const TBaseVelmoraSettings before = GetUserInfo()->mDifficultySettings;
    TSelectDifficultyModeWindow* window = Open();
    ClickChild(window, window->RadioBox(2));
    ClickChild(window, window->FindChild("cancel"));
    Frames(60);
    EXPECT_EQ(GetUserInfo()->mDifficulty, kDifficultyNotChosen);
    EXPECT_EQ(GetUserInfo()->mDifficultySettings, before);

    const struct
    {
        int difficulty;
        const char* key;
    } cases[] = {{0, "dif_casual1"}, {1, "dif_normal1"}, {2, "dif_expert1"}};
    // The first turn accepts the option that is already shown for a player who has not chosen. It
    // must still store 0, which differs from the "not chosen" value.
    for (const auto& c : cases) {
        window = Open();
        ClickChild(window, window->RadioBox(c.difficulty));
        EXPECT_EQ(window->PresetTexts()[0]->textKey, c.key);
        ClickChild(window, window->FindChild("ok"));
        Frames(60);
        EXPECT_EQ(GetUserInfo()->mDifficulty, c.difficulty);
        // The whole preset is copied into the user's record, so later code can read the record
        // without asking which difficulty was picked.
        EXPECT_EQ(GetUserInfo()->mDifficultySettings, *GetDifficultyRanges()->GetPreset(c.difficulty));
        EXPECT_EQ(Saved().mDifficulty, c.difficulty);
    }
}

// Pixels of the descriptions' two text colours in a screen rectangle.
int DescriptionInk(HeadlessCanvas& canvas, int x0, int y0, int x1, int y1)
{
    // A pixel counts when its three channel differences from a colour add up to less than 60,
    // which takes in softened letter edges: (84, 60, 120) is 10 + 12 + 11 = 33 away from the
    // first. The two colours are 140 + 38 + 31 = 209 apart, more than twice the limit, so no pixel
    // is counted for both.
    const int colours[2][3] = {{74, 48, 109}, {214, 86, 78}};
    int ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = canvas.At(x, y);
            for (const auto& c : colours)
                if (std::abs(HeadlessCanvas::Red(p) - c[0]) + std::abs(HeadlessCanvas::Green(p) - c[1]) +
                        std::abs(HeadlessCanvas::Blue(p) - c[2]) < 60)
                    ++ink;
        }
    return ink;
}

TEST_F(DifficultyWindowTest, EachDescriptionIsDrawnUnderItsOwnOptionAndBesideNoOther)
{
    TSelectDifficultyModeWindow* window = Open();
    int wx = 0, wy = 0;
    window->GetScreenPos(wx, wy);
    // Inside the window's frame, which is drawn in the text's colour.
    const int right = wx + window->w - 24;
    // Moved only after the right edge has been worked out from the unshifted value. A window at x
    // 100 and 800 wide is searched from 124 to 876.
    wx += 24;
    // The window opens on option 0, so going from 2 down to 0 makes each click a real change.
    // Custom is left out, which keeps chosen + 1 inside the four-entry arrays.
    for (int chosen : {2, 1, 0}) {
        SCOPED_TRACE(chosen);
        ClickChild(window, window->RadioBox(chosen));
        Frames(2);
        Shot(this, env.Canvas(), ("difficulty_" + std::to_string(chosen)).c_str());
        // Where each option is drawn: its box and its label on one row.
        int top[4], bottom[4], labelEnd[4];
        // Measured again after every click, so the rectangles match the frame that was just drawn.
        for (int i = 0; i < 4; ++i) {
            TMyButton* box = window->RadioBox(i);
            int sx = 0, sy = 0;
            box->GetScreenPos(sx, sy);
            top[i] = sy;
            bottom[i] = sy + box->h;
            labelEnd[i] = sx + box->captionRect.x + box->captionRect.w;
        }
        // Nothing is written beside any option, right of its label.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(DescriptionInk(env.Canvas(), labelEnd[i], top[i], right, bottom[i]), 0) << "beside option " << i;
        // The description is drawn between the chosen option and the next.
        EXPECT_GT(DescriptionInk(env.Canvas(), wx, bottom[chosen], right, top[chosen + 1]), 400);
        // And nowhere else between the options.
        for (int i = 0; i < 3; ++i) {
            if (i != chosen) {
                EXPECT_EQ(DescriptionInk(env.Canvas(), wx, bottom[i], right, top[i + 1]), 0) << "under option " << i;
            }
        }
        // No option follows custom to mark the lower edge, so a strip 40 pixels high stands in for
        // the gap.
        EXPECT_EQ(DescriptionInk(env.Canvas(), wx, bottom[3], right, bottom[3] + 40), 0) << "under custom";
    }
    // Custom shows its own values under it and no description.
    ClickChild(window, window->RadioBox(3));
    Frames(2);
    for (TSimpleTextImage* text : window->PresetTexts())
        EXPECT_FALSE(text->visible);
    int sx = 0, sy = 0;
    window->RadioBox(3)->GetScreenPos(sx, sy);
    // The casts give both controls one pointer type, which the braced list needs.
    for (const TMyWindow* control : {static_cast<TMyWindow*>(window->Group(G::kRechargeGroup).box),
                                     static_cast<TMyWindow*>(window->Group(G::kErrorsGroup).slider)}) {
        int cx = 0, cy = 0;
        control->GetScreenPos(cx, cy);
        // The top of each control must be at or below the bottom of the custom option's box.
        EXPECT_GE(cy, sy + window->RadioBox(3)->h);
    }
}

TEST_F(DifficultyWindowTest, EmptyRangeReadsItsOnlyValue)
{
    DifficultyRanges* ranges = GetDifficultyRanges();
    // With both ends at 4, a position worked out as (value - min) / (max - min) would be 0 / 0.
    // The window has to give position 0 and still read back 4. The ranges are global and are
    // changed before the window opens.
    ranges->mErrorsMin = ranges->mErrorsMax = 4;
    GetUserInfo()->mDifficulty = kDifficultyCustom;
    GetUserInfo()->mDifficultySettings.mMaxErrors = 4;
    TSelectDifficultyModeWindow* window = Open();
    EXPECT_FLOAT_EQ(window->Group(G::kErrorsGroup).slider->GetPosition(), 0.0f);
    EXPECT_EQ(Label(window, G::kErrorsGroup), "4");
    // A new record holds 0 errors, so the 4 checked below can only come from the window.
    TBaseVelmoraSettings out;
    window->ReadCustomValues(out);
    EXPECT_EQ(out.mMaxErrors, 4);
}

class HelpTest : public ScreensEnv
{
};

TEST_F(HelpTest, PagingShowsTheButtonsEachPageNeeds)
{
    THelpWindow* window = OpenHelpWindow(nullptr);
    Frames(60);
    const int pages = window->Pages().PageCount();
    ASSERT_GE(pages, 6);
    Shot(this, env.Canvas(), "help_first");
    // Walks forward one page per turn and does not click on the last one, so the loop ends there.
    // With six pages that is five clicks, and the step back afterwards lands on index 4.
    for (int page = 0; page < pages; ++page) {
        EXPECT_EQ(window->Pages().current, page);
        EXPECT_EQ(window->PreviousButton()->visible, page > 0) << page;
        EXPECT_EQ(window->NextButton()->visible, page < pages - 1) << page;
        EXPECT_FALSE(window->Pages().CurrentPage()->texts.empty());
        // Draws the page reached by the last click before its picture is taken.
        Frame();
        Shot(this, env.Canvas(), ("help_page" + std::to_string(page + 1)).c_str());
        if (page < pages - 1)
            ClickChild(window, window->NextButton());
    }
    ClickChild(window, window->PreviousButton());
    EXPECT_EQ(window->Pages().current, pages - 2);
    ClickChild(window, window->CloseButton());
    Frames(60);
    EXPECT_TRUE(GetWindowManager()->Popups().empty());
}

TEST_F(HelpTest, PageOffsetsAndDefaultFont)
{
    const std::string file = env.WriteAsset("help3.xml", R"(<help>
  <page DX="100"><text rect="10.20.300.40" id="a"/><image x="5" y="6" image="gui/help/stars"/></page>
  <page><text x="1" y="2" w="3" h="4" id="b" font="big"/></page>
  <page/>
</help>)");
    HelpPageSet set;
    set.Load(file);
    ASSERT_EQ(set.PageCount(), 3);
    // The page's DX shifts texts and images alike, 100 + 10 = 110 and 100 + 5 = 105, but leaves
    // widths as written. The third number in "rect" is a width, not a right edge.
    EXPECT_EQ(set.pages[0]->texts[0].x, 110);
    EXPECT_EQ(set.pages[0]->texts[0].w, 300);
    EXPECT_EQ(set.pages[0]->images[0].x, 105);
    EXPECT_EQ(set.pages[1]->texts[0].font, "big");
    // The text on the first page names no font, so drawing it must leave the shared text widget
    // with the default one.
    set.Draw(0, 1.0f);
    ASSERT_NE(set.textWidget->GetFont(), nullptr);
    EXPECT_EQ(set.textWidget->GetFont(), GetFontTable()->Find("default"));
    // Three steps from page 0 of three: the third has nowhere to go and stays on index 2, yet
    // still returns true. The return value therefore does not tell that the last page was reached.
    EXPECT_TRUE(set.Next());
    EXPECT_TRUE(set.Next());
    EXPECT_TRUE(set.Next());
    EXPECT_EQ(set.current, 2);
    set.Previous();
    set.Previous();
    set.Previous();
    EXPECT_EQ(set.current, 0);

    // A file that cannot be loaded leaves a set without pages, and drawing it must not reach for a
    // current page.
    HelpPageSet missing;
    missing.Load("user:nothing.xml");
    EXPECT_EQ(missing.PageCount(), 0);
    missing.Draw(0, 1.0f);
}

// Puts a full-size screen with one smaller child under the tutorial window. Both write the events
// they get to the same log, which shows whether a click was kept by the hint or passed on, and to
// which window.
class TutorialTest : public ScreensEnv
{
protected:
    void SetUp() override
    {
        ScreensEnv::SetUp();
        screen = new RecordingWindow(log, "play", 0, 0, 1366, 768);
        // The id matters to the hints: one test replaces it with the map's and expects the
        // dismissing click to be passed on.
        screen->id = 4;
        target = new RecordingWindow(log, "cell", 400, 300, 200, 200, screen);
        GetWindowManager()->ShowScreen(screen, false, 0);
    }
    // Asks for a hint the way the game does, through the table of makers. The frames give it time
    // to fade in; a refused hint simply leaves the window as it was.
    void Show(const char* name)
    {
        GetBoardScreenMakers().showTutorial(name, "showtutorial");
        Frames(60);
    }
    bool Seen(const char* name) { return GetUserInfo()->HasValue("IHelpShown", name); }
    // Picks the log lines that begin with the prefix, in the order they were written. Prefixes end
    // in a space so that the event's whole name has to match.
    std::vector<std::string> Entries(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& e : log)
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }

    std::vector<std::string> log;
    RecordingWindow* screen = nullptr;
    RecordingWindow* target = nullptr;
};

TEST_F(TutorialTest, StageOneHintsShowOnceEachInOrder)
{
    Show("TipMoveToPaint");
    TMyTutorialWindow* window = GetTutorialWindow();
    ASSERT_TRUE(window->IsHintUp());
    EXPECT_EQ(window->HintName(), "TipMoveToPaint");
    EXPECT_EQ(window->FirstText()->textKey, "tip_movetopaint");
    EXPECT_EQ(window->Arrows().size(), 1u);
    Shot(this, env.Canvas(), "tutorial");
    // A second hint waits while one is up.
    Show("TipChangeColor");
    EXPECT_EQ(window->HintName(), "TipMoveToPaint");

    // Outside the child, which covers x 400 to 600 and y 300 to 500: a hint closes on a click
    // anywhere.
    Click(100, 700);
    Frames(3);
    EXPECT_FALSE(window->IsHintUp());
    EXPECT_TRUE(Seen("TipMoveToPaint"));
    // The request made while the first hint was up did not mark this one as seen, so asking again
    // brings it up.
    Show("TipChangeColor");
    EXPECT_TRUE(window->IsHintUp());
    EXPECT_EQ(window->HintName(), "TipChangeColor");
    Click(100, 700);
    Frames(3);

    // Seen hints never come back for this player.
    Show("TipMoveToPaint");
    EXPECT_FALSE(window->IsHintUp());
    TUserInfo saved;
    // Saved explicitly so that the file holds the marks before it is read back.
    ASSERT_TRUE(GetSettings()->SaveUser());
    ASSERT_TRUE(saved.Load(TMySettings::ProfilePath(static_cast<TMySettings*>(GetSettings())->mUsers[0].id)));
    EXPECT_TRUE(saved.HasValue("IHelpShown", "TipChangeColor"));
}

TEST_F(TutorialTest, AClickReachesTheScreenUnderneathOnceWhereItWasMade)
{
    Show("TipChangeColor");
    log.clear();
    // "Click to continue": the click that dismisses the hint stays with it.
    Click(450, 360);
    Frames(2);
    EXPECT_TRUE(Entries("cell:down ").empty());
    EXPECT_TRUE(Entries("cell:up ").empty());
    EXPECT_TRUE(Entries("play:up ").empty());
    // The next one, while the hint fades, reaches the screen underneath.
    Click(450, 360);
    Frames(2);
    // Positions are logged relative to the window hit: 450 - 400 = 50 and 360 - 300 = 60.
    // Comparing the whole list also proves that the click arrived once and not twice.
    EXPECT_EQ(Entries("cell:down "), (std::vector<std::string>{"cell:down 50,60 b1"}));
    EXPECT_EQ(Entries("cell:up "), (std::vector<std::string>{"cell:up 50,60 b1"}));
    EXPECT_TRUE(Entries("play:down ").empty());
    EXPECT_TRUE(Entries("play:up ").empty());
}

TEST_F(TutorialTest, AHintOnAScreenOtherThanTheBoardPassesItsDismissingClickOn)
{
    // Changed before the hint is shown, so that the hint comes up over what it takes for the map.
    screen->id = TMapWindow::kWindowId;
    Show("TipMapClickToPlay");
    TMyTutorialWindow* window = GetTutorialWindow();
    ASSERT_TRUE(window->IsHintUp());
    EXPECT_EQ(window->Target(), screen);
    log.clear();
    // The click closes the hint and reaches the window under it, once.
    Click(450, 360);
    Frames(2);
    EXPECT_EQ(Entries("cell:down "), (std::vector<std::string>{"cell:down 50,60 b1"}));
    EXPECT_EQ(Entries("cell:up "), (std::vector<std::string>{"cell:up 50,60 b1"}));
    Frames(30);
    EXPECT_FALSE(window->IsHintUp());
    EXPECT_TRUE(Seen("TipMapClickToPlay"));
}

TEST_F(TutorialTest, AHintHiddenFastLeavesLaterHintsVisible)
{
    Show("TipUseArrowsToScroll");
    TMyTutorialWindow* window = GetTutorialWindow();
    ASSERT_TRUE(window->IsHintUp());
    Click(100, 700);
    // A single frame has to be enough: this hint goes at once, with its alpha already at 0 and no
    // fade.
    RunFrame();
    EXPECT_FALSE(window->IsHintUp());
    EXPECT_EQ(window->alpha, 0.0f);
    Frames(3);
    Show("TipChangeScale");
    EXPECT_TRUE(window->IsHintUp());
    // The same window serves every hint, so the 0 left by the fast hide must be raised again;
    // otherwise the next hint would be up but invisible.
    EXPECT_GT(window->alpha, 0.9f);
    EXPECT_EQ(window->HintName(), "TipChangeScale");
}

TEST_F(TutorialTest, TheBoardsHintStripWaitsUnseenWhileATutorialIsUp)
{
    Show("TipChangeColor");
    TMyTutorialWindow* window = GetTutorialWindow();
    ASSERT_TRUE(window->IsHintUp());
    // Built on its own and stepped by hand, so its time moves only with the Update calls here and
    // not with the frames.
    TQuadrelHintText strip({"flyhint1"}, 12, 644, 1004, 124, "big", ColorRGBA(0, 0, 0, 1));
    // 100 steps of 0.05 make 5 seconds, and none of them may count towards the fade while the
    // tutorial is up.
    for (int i = 0; i < 100; ++i)
        strip.Update(0.05f);
    EXPECT_EQ(strip.phase, TQuadrelHintText::kFadingIn);
    EXPECT_EQ(strip.currentAlpha, 0.0f);
    // Once the tutorial has gone the strip shows, holds and goes.
    Click(100, 700);
    Frames(40);
    ASSERT_FALSE(window->IsHintUp());
    // One second without a tutorial is enough to finish fading in and start holding.
    for (int i = 0; i < 20; ++i)
        strip.Update(0.05f);
    EXPECT_EQ(strip.phase, TQuadrelHintText::kHolding);
    EXPECT_GT(strip.currentAlpha, 0.9f);
    // A tutorial that comes up meanwhile stops it where it is, unseen.
    Show("TipHint");
    ASSERT_TRUE(window->IsHintUp());
    // Ten more seconds pass, but the hold must not run out while the player cannot see the strip.
    for (int i = 0; i < 200; ++i)
        strip.Update(0.05f);
    EXPECT_EQ(strip.phase, TQuadrelHintText::kHolding);
}

TEST_F(TutorialTest, SkipButtonClosesAndRemembers)
{
    Show("TipHint");
    TMyTutorialWindow* window = GetTutorialWindow();
    TMyButton* skip = GetTutorialSkipButton();
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(skip->visible);
    log.clear();
    // The button closes the hint and marks it as seen like any other click, and the click does not
    // fall through to the child below.
    ClickChild(window, skip);
    Frames(40);
    EXPECT_FALSE(window->IsHintUp());
    EXPECT_TRUE(Seen("TipHint"));
    EXPECT_TRUE(Entries("cell:down ").empty());
    // A hint without the skip button still closes on a click anywhere.
    Show("TipMapLockedCities");
    EXPECT_FALSE(skip->visible);
    Click(10, 10);
    Frames(3);
    EXPECT_FALSE(window->IsHintUp());
}

TEST_F(TutorialTest, ScreensLookFinished)
{
    // Makes no check on the window's contents; it opens the options, runs them and takes a picture
    // if pictures are wanted.
    OpenOptionsWindow(nullptr);
    Frames(60);
    Shot(this, env.Canvas(), "options");
}

} // namespace

#include "gui/ui/UIWindowRecords.h"

namespace {

TEST_F(TutorialTest, ArrowWithoutAlphaRangeKeepsFullAlphaWhileItsScalePulses)
{
    TUITutorialArrow record;
    record.mImage = "gui/tutorialarrow";
    record.mScale = 1.0f;
    record.mScaleMin = 0.5f;
    record.mScaleMax = 1.5f;
    record.mScaleTime = 0.2f;
    TutorialArrow arrow(record);
    // Both start outside the range of 0.5 to 1.5, so the first value read replaces them.
    float low = 10.0f, high = 0.0f;
    // 120 steps of 0.01 are 1.2 seconds, six times the scale time, so the pulse has time to reach
    // both ends. The steps may miss the exact turning points, hence the tolerance below.
    for (int i = 0; i < 120; ++i) {
        arrow.Update(0.01f);
        EXPECT_FLOAT_EQ(arrow.alphaBlink.Value(), 1.0f);
        low = std::min(low, arrow.scaleBlink.Value());
        high = std::max(high, arrow.scaleBlink.Value());
    }
    EXPECT_NEAR(low, 0.5f, 0.05f);
    EXPECT_NEAR(high, 1.5f, 0.05f);

    // Without a scale range the scale stays put.
    record.mScaleMin = -1.0f;
    // A new arrow is built because the changed record is handed over in the constructor. A minimum
    // of -1 means that there is no range, and the scale stays at the record's 1.0.
    TutorialArrow still(record);
    for (int i = 0; i < 50; ++i)
        still.Update(0.01f);
    EXPECT_FLOAT_EQ(still.scaleBlink.Value(), 1.0f);
}

TEST_F(HelpTest, NextPageStartsItsAnimationsAgain)
{
    const std::string file = env.WriteAsset("helpanim.xml", R"(<help>
  <page><cadrimage x="1" y="2" filename="gui/pagedots" frames="2" cadrw="28" cadrh="28" speed="0.1" count="1"/></page>
  <page><cadrimage x="1" y="2" filename="gui/pagedots" frames="2" cadrw="28" cadrh="28" speed="0.1" count="1"/></page>
</help>)");
    HelpPageSet set;
    set.Load(file);
    ASSERT_EQ(set.PageCount(), 2);
    TCadrImage& first = *set.pages[0]->animations[0].animation;
    TCadrImage& second = *set.pages[1]->animations[0].animation;
    // Loading starts the animations of the first page only; those of another page start when it is
    // turned to.
    EXPECT_TRUE(first.IsPlaying());
    EXPECT_FALSE(second.IsPlaying());
    set.Next();
    EXPECT_TRUE(second.IsPlaying());
    // Five seconds pass, far longer than two frames at this speed need, and the count of 1 in the
    // file must not stop the animation.
    for (int i = 0; i < 100; ++i)
        set.Update(0.05f);
    EXPECT_TRUE(second.IsPlaying()); // played without end
}

} // namespace
