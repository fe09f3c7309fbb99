// Puzzle controls and image changers driven through the room: light check
// buttons, the button sequence panel, the case lock with its slide-rotator
// wheels, the multi-tool object, click and activate changers with their
// parents and the blending object; their faults and saved state.
#include "PuzzleKindsFixture.h"

#include "scene/objects/ChangeOnClickObject.h"
#include "scene/objects/PuzzleControlObjects.h"

#include <algorithm>

namespace {

// Both pictures sit at (100, 100), so a press at (105, 105) reaches the button whichever is shown.
// aae is the action recorded when the button springs back by itself after 1.5 s.
const char* const kButton =
    "<object id='lb' type='light_checkbutton' x='0' y='0' unpushtime='1.5' sound='clack' aae='sprung'>"
    "<normal_image image='red.png' x='100' y='100'/><pushed_image image='green.png' x='100' y='100'/></object>";

TEST_F(PuzzleKinds, LightCheckButtonSpringsBackAfterItsTime)
{
    TRoom* room = Load(kButton);
    auto* button = Find<TLightCheckButtonObject>(room, "lb");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetKind(), 27);
    EXPECT_TRUE(Down(room, 105, 105));
    EXPECT_TRUE(button->IsPushed());
    EXPECT_EQ(button->mClickCounter, 0);
    EXPECT_TRUE(HasLine(recorder.Take(), "sound clack"));
    // The two runs end at 1.4 and 1.6 s, one on each side of the 1.5 s spring time.
    Run(room, 1.4f);
    EXPECT_TRUE(button->IsPushed());
    Run(room, 0.2f);
    EXPECT_FALSE(button->IsPushed());
    EXPECT_TRUE(HasLine(recorder.Take(), "activate sprung"));
}

TEST_F(PuzzleKinds, LightCheckButtonPoppedByHandDoesNotSpringLater)
{
    TRoom* room = Load(kButton);
    auto* button = Find<TLightCheckButtonObject>(room, "lb");
    Down(room, 105, 105);
    Run(room, 0.5f);
    recorder.Take();
    EXPECT_TRUE(Down(room, 105, 105));
    EXPECT_FALSE(button->IsPushed());
    EXPECT_EQ(button->mClickCounter, 0); // popping up counts no click
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"sound clack"});
    // Pushed down again later, it waits its full time from the new press.
    Run(room, 1.2f);
    // 1.7 s have passed since the first press, more than its 1.5 s, so the wait that press began
    // must have been dropped when the button popped up.
    EXPECT_TRUE(recorder.Take().empty());
    Down(room, 105, 105);
    Run(room, 1.0f);
    EXPECT_TRUE(button->IsPushed());
    EXPECT_FALSE(HasLine(recorder.Take(), "activate sprung"));
}

TEST_F(PuzzleKinds, LightCheckButtonOfTheSecondKindPopsUpWhenUnlocked)
{
    TRoom* room = Load("<object id='lb' type='light_checkbutton2' x='0' y='0' pushed='1'>"
                       "<normal_image image='red.png' x='100' y='100'/>"
                       "<pushed_image image='green.png' x='100' y='100'/></object>");
    auto* button = Find<TLCBResetOnUnlockObject>(room, "lb");
    EXPECT_EQ(button->GetKind(), 28);
    EXPECT_TRUE(button->IsPushed());
    button->Lock();
    // The button starts down from its pushed attribute. Locked, it refuses the press and stays as
    // it is, so the check after Unlock shows that unlocking alone raises it.
    EXPECT_FALSE(Down(room, 105, 105));
    button->Unlock();
    EXPECT_FALSE(button->IsPushed());
}

// Restored, a pushed button is still down and springs back when its time
// would have run out; a button up stays up.
TEST_F(PuzzleKinds, LightCheckButtonRestoresItsPushAndSpringBack)
{
    const std::string xml = std::string(kButton) +
                            "<object id='lb2' type='light_checkbutton'>"
                            "<normal_image image='red.png' x='20' y='0'/><pushed_image image='green.png' x='20' "
                            "y='0'/></object>";
    TRoom* room = Load(xml);
    Down(room, 105, 105);
    Down(room, 25, 5);
    Down(room, 25, 5);
    Run(room, 1.0f);
    const std::vector<uint8_t> state = Save(room);
    recorder.Take();

    TRoom* copy = Load(xml);
    Restore(copy, state);
    auto* button = Find<TLightCheckButtonObject>(copy, "lb");
    EXPECT_TRUE(button->IsPushed());
    EXPECT_FALSE(Find<TLightCheckButtonObject>(copy, "lb2")->IsPushed());
    // One second of the wait was used up before the save, so the copy is still down at 1.4 s and
    // up at 1.6 s. A wait begun afresh on restoring would keep it down for both checks.
    Run(copy, 0.4f);
    EXPECT_TRUE(button->IsPushed());
    Run(copy, 0.2f);
    EXPECT_FALSE(button->IsPushed());
    EXPECT_TRUE(HasLine(recorder.Take(), "activate sprung"));
}

// The buttons are 50 pixel boxes at x 100, 200 and 300, so button n is hit at (n * 100 + 10, 110).
// A finished wrong order plays wrongsound first and records the aac action after unlock_time.
std::string Panel(const std::string& attributes)
{
    std::string xml = "<object id='panel' type='button_seq_control' x='0' y='0' right_seq='b1,b2,b3' unlock_time='0.5' "
                      "wrongsound='bad' aae='open' aac='reset' " + attributes + ">";
    for (int i = 1; i <= 3; ++i)
        xml += "<object id='b" + std::to_string(i) + "' x='" + std::to_string(i * 100) +
               "' y='100' w='50' h='50' checkonlybounds='1'/>";
    return xml + "</object>";
}

TEST_F(PuzzleKinds, ButtonSequenceOrder)
{
    struct Case
    {
        const char* label;
        std::vector<int> order;
        bool opens;
        bool wrong;
    };
    // Pressing b1 again adds nothing, so 1, 1, 2, 3 reads as b1,b2,b3. Two buttons out of three
    // are not judged yet: neither the opening nor the wrong sound may come.
    const Case cases[] = {
        {"right order", {1, 2, 3}, true, false},
        {"wrong order", {2, 1, 3}, false, true},
        {"pressed twice counts once", {1, 1, 2, 3}, true, false},
        {"unfinished", {1, 2}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TRoom* room = Load(Panel(""));
        auto* panel = Find<TButtonSequenceControlObject>(room, "panel");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetKind(), 17);
        for (int b : c.order)
            Click(room, b * 100 + 10, 110);
        std::vector<std::string> lines = recorder.Take();
        EXPECT_EQ(HasLine(lines, "activate open"), c.opens);
        EXPECT_EQ(HasLine(lines, "sound bad"), c.wrong);
        // 0.6 s outlasts the 0.5 s unlock_time. After the reset both the remembered presses and
        // the buttons' locks must be gone, or the next try would start with old entries or with
        // buttons that refuse the click.
        Run(room, 0.6f);
        lines = recorder.Take();
        EXPECT_EQ(HasLine(lines, "activate reset"), c.wrong);
        if (c.wrong) {
            EXPECT_TRUE(panel->mPressedSequence.empty());
            for (const auto& child : panel->Children())
                EXPECT_FALSE(child->IsLocked());
        }
    }
}

// Restored half way, the panel remembers the buttons pressed and opens on the
// last one; restored while a wrong order waits, the buttons still pop up.
TEST_F(PuzzleKinds, ButtonSequenceRestoresItsPresses)
{
    TRoom* room = Load(Panel(""));
    Click(room, 110, 110);
    Click(room, 210, 110);
    const std::vector<uint8_t> half = Save(room);
    TRoom* copy = Load(Panel(""));
    Restore(copy, half);
    recorder.Take();
    EXPECT_EQ(Find<TButtonSequenceControlObject>(copy, "panel")->mPressedSequence,
              (std::vector<std::string>{"b1", "b2"}));
    Click(copy, 310, 110);
    EXPECT_TRUE(HasLine(recorder.Take(), "activate open"));

    TRoom* wrong = Load(Panel(""));
    for (int b : {2, 1, 3})
        Click(wrong, b * 100 + 10, 110);
    Run(wrong, 0.2f);
    const std::vector<uint8_t> waiting = Save(wrong);
    TRoom* again = Load(Panel(""));
    Restore(again, waiting);
    recorder.Take();
    // The wrong order had waited 0.2 s when it was saved. Another 0.2 s makes 0.4, still under
    // 0.5, and the next run passes the limit at 0.6.
    Run(again, 0.2f);
    EXPECT_TRUE(recorder.Take().empty());
    Run(again, 0.2f);
    EXPECT_TRUE(HasLine(recorder.Take(), "activate reset"));
    for (const auto& child : Find<TButtonSequenceControlObject>(again, "panel")->Children())
        EXPECT_FALSE(child->IsLocked());
}

TEST_F(PuzzleKinds, ButtonSequenceSolvedByTheProfileInAnyOrder)
{
    // 3, 1, 2 would be a wrong order for a plain panel. The pair is added after the room is
    // loaded, so the panel has to see the profile as it is when the buttons are pressed, not as it
    // was on loading.
    TRoom* room = Load(Panel("hasgamestate='panelok'"));
    profile.AddPair("panelok", "true");
    recorder.Take();
    for (int b : {3, 1, 2})
        Click(room, b * 100 + 10, 110);
    EXPECT_TRUE(HasLine(recorder.Take(), "activate open"));
}

// The wheels are 32 pixel boxes every 50 pixels from x = 100, each moving on one picture per click
// in 0.1 s. aae names two actions: the first is recorded when the combination is reached, the
// second after the delay of 0.5 s.
std::string CaseLock(const std::string& combination, int wheels = 3, int pictures = 3)
{
    std::string xml = "<object id='lock' type='case_lock' x='0' y='0' delay='0.5' combination='" + combination +
                      "' aae='open;opened'>";
    for (int i = 0; i < wheels; ++i)
        xml += "<object id='w" + std::to_string(i) + "' type='slide_rotator' x='" + std::to_string(100 + i * 50) +
               "' y='100' w='32' h='32' checkonlybounds='1' num_of_images='" + std::to_string(pictures) +
               "' vis_rect='0.0.32.32' rtime='0.1'><img image='strip.png' x='" + std::to_string(100 + i * 50) +
               "' y='100'/></object>";
    return xml + "</object>";
}

TEST_F(PuzzleKinds, CaseLockOpensOnItsCombination)
{
    const std::string xml = CaseLock("2,0,1");
    TRoom* room = Load(xml);
    auto* lock = Find<TCaseLockObject>(room, "lock");
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->GetKind(), 44);
    auto* wheel = Find<TSlideImageRotator>(room, "w0");
    EXPECT_EQ(wheel->GetKind(), 43);
    // Wheel 0 to picture 2, wheel 2 to picture 1; a click during a slide is
    // taken but starts nothing.
    EXPECT_TRUE(Click(room, 110, 110));
    EXPECT_TRUE(wheel->IsSliding());
    EXPECT_TRUE(Click(room, 110, 110));
    Run(room, 0.2f);
    EXPECT_EQ(wheel->CurrentPicture(), 1);
    Click(room, 110, 110);
    Run(room, 0.05f);
    // Mid-slide state survives a save and load.
    ExpectSaveLoadSave(room, xml);
    Run(room, 0.1f);
    EXPECT_EQ(wheel->CurrentPicture(), 2);
    EXPECT_TRUE(recorder.Take().empty());
    Click(room, 210, 110);
    Run(room, 0.2f);
    std::vector<std::string> lines = recorder.Take();
    EXPECT_TRUE(HasLine(lines, "activate open"));
    EXPECT_FALSE(HasLine(lines, "activate opened"));
    // The third wheel's slide took 0.1 s of the previous run, so about 0.1 s of the delay has
    // passed and this run completes it. Comparing the whole list afterwards shows that the first
    // action is not repeated.
    Run(room, 0.5f);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"activate opened"});
    // Turning a wheel away and back reports again.
    Click(room, 210, 110);
    Run(room, 0.2f);
    Click(room, 210, 110);
    Run(room, 0.2f);
    Click(room, 210, 110);
    Run(room, 0.2f);
    EXPECT_TRUE(HasLine(recorder.Take(), "activate open"));
}

// Restored between its two reports, the lock still gives its second one when
// its delay has run out.
TEST_F(PuzzleKinds, CaseLockRestoredDuringItsDelayOpens)
{
    const std::string xml = CaseLock("1,0,0");
    TRoom* room = Load(xml);
    Click(room, 110, 110);
    // 0.1 s of slide and 0.2 s of delay are gone at the save. The copy stands at 0.3 s of the
    // delay after its first run and at 0.6 s after its second, so the second action falls between
    // them.
    Run(room, 0.3f);
    ASSERT_TRUE(HasLine(recorder.Take(), "activate open"));
    const std::vector<uint8_t> state = Save(room);
    TRoom* copy = Load(xml);
    Restore(copy, state);
    Run(copy, 0.1f);
    EXPECT_TRUE(recorder.Take().empty());
    Run(copy, 0.3f);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"activate opened"});
}

TEST_F(PuzzleKinds, CaseLockWithAShortCombinationNeverOpens)
{
    TRoom* room = Load(CaseLock("0,0"));
    auto* lock = Find<TCaseLockObject>(room, "lock");
    // The two numbers agree with the first two wheels, which start at picture 0, but a third wheel
    // without a number of its own counts as no match.
    EXPECT_FALSE(lock->Matches());
    Click(room, 110, 110);
    Run(room, 0.5f);
    // Together with the click above, these bring wheel 0 through pictures 1 and 2 back to 0, so
    // the lock is tried with the wheel in each position.
    for (int i = 0; i < 2; ++i) {
        Click(room, 110, 110);
        Run(room, 0.5f);
    }
    EXPECT_FALSE(HasLine(recorder.Take(), "activate open"));
}

TEST_F(PuzzleKinds, SlideRotatorOfOnePictureKeepsTurning)
{
    TRoom* room = Load(CaseLock("0", 1, 1));
    auto* wheel = Find<TSlideImageRotator>(room, "w0");
    // With a single picture there is nowhere to slide to: the call still succeeds and the lock
    // opens without any time being run. Repeating it shows that the wheel is not left stuck in a
    // slide.
    EXPECT_TRUE(wheel->SlideNext());
    EXPECT_FALSE(wheel->IsSliding());
    EXPECT_TRUE(wheel->SlideNext());
    EXPECT_FALSE(wheel->IsSliding());
    EXPECT_TRUE(HasLine(recorder.Take(), "activate open"));
}

TEST_F(PuzzleKinds, SlideRotatorWindsBackFast)
{
    TRoom* room = Load(CaseLock("0", 1, 4));
    auto* wheel = Find<TSlideImageRotator>(room, "w0");
    ASSERT_TRUE(wheel->ShowPicture(3));
    // Each picture takes 32 pixels down the strip, so picture 3 begins at 3 * 32 = 96. With four
    // pictures 3 is the last index, and 4 is refused.
    EXPECT_EQ(wheel->mSource[1], 96);
    EXPECT_FALSE(wheel->ShowPicture(4));
    EXPECT_TRUE(wheel->SlideNext());
    // From the last picture the wheel returns to the first at a higher speed: 4 pictures * 0.1 s /
    // 3 is about 0.13 s, so the run of 0.2 s is enough to finish.
    EXPECT_NEAR(wheel->mSlide.duration, 4 * 0.1f / 3, 0.0001f);
    Run(room, 0.2f);
    EXPECT_EQ(wheel->mSource[1], 0);
    EXPECT_EQ(wheel->CurrentPicture(), 0);
}

const char* const kMultyTool =
    "<object id='m' type='multytool' keeporder='1' aat='alldone'>"
    "<object id='p1' x='10' y='10' w='20' h='20' checkonlybounds='1' tool='k1'/>"
    "<object id='p2' x='50' y='40' w='10' h='10' checkonlybounds='1' tool='k2'/></object>";

TEST_F(PuzzleKinds, MultyToolTakesItsToolsInOrder)
{
    TRoom* room = Load(kMultyTool);
    auto* multy = Find<TMultyToolObject>(room, "m");
    ASSERT_NE(multy, nullptr);
    EXPECT_EQ(multy->GetKind(), 0);
    float rect[4];
    // The object gives no box of its own, so its rectangle encloses its parts: x from 10 to 60 and
    // y from 10 to 50 make a width of 50 and a height of 40.
    multy->GetRect(rect);
    EXPECT_EQ(std::vector<float>(rect, rect + 4), (std::vector<float>{10, 10, 50, 40}));
    TTool* k1 = AddTool("k1");
    TTool* k2 = AddTool("k2");
    struct Step
    {
        TTool* tool;
        int x, y;
        bool p1, p2, done;
    };
    const Step steps[] = {
        {k2, 55, 45, false, false, false}, // the second part waits for the first
        {k1, 15, 15, true, false, false},
        {k2, 55, 45, true, true, true},
    };
    for (const Step& s : steps) {
        // In each step the tool fits the part under it; what differs is whether the part before it
        // is done. mDone must turn true with the last part and not earlier.
        Down(room, s.x, s.y, s.tool);
        EXPECT_EQ(Find<TObject>(room, "p1")->mToolApplied, s.p1);
        EXPECT_EQ(Find<TObject>(room, "p2")->mToolApplied, s.p2);
        EXPECT_EQ(multy->mDone, s.done);
    }
    EXPECT_TRUE(HasLine(recorder.Take(), "activate alldone"));
    // Done is saved, and a done object takes no press.
    ExpectSaveLoadSave(room, kMultyTool);
    EXPECT_TRUE(Find<TMultyToolObject>(rooms.back().get(), "m")->mDone);
    EXPECT_FALSE(Down(room, 15, 15, k1));
}

std::string Changer(const std::string& id, int x, const std::string& attributes, int pictures = 3)
{
    const char* names[] = {"red.png", "green.png", "blue.png"};
    std::string xml = "<object id='" + id + "' type='change_on_click' x='" + std::to_string(x) +
                      "' y='100' w='20' h='20' checkonlybounds='1' " + attributes + ">";
    for (int i = 0; i < pictures; ++i)
        xml += std::string("<img image='") + names[i % 3] + "' x='" + std::to_string(x) + "' y='100'/>";
    return xml + "</object>";
}

TEST_F(PuzzleKinds, ChangeOnClickParentReportsWhenAllAreRight)
{
    const std::string xml = "<object id='p' type='change_on_clickp' aae='solved'>" +
                            Changer("c1", 100, "cur_idx='2' correct_idx='0'") +
                            Changer("c2", 200, "cur_idx='1' correct_idx='1'") + "</object>";
    TRoom* room = Load(xml);
    auto* c1 = Find<TChangeOnClickObject>(room, "c1");
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->GetKind(), 70);
    EXPECT_EQ(Find<TChangeOnClickParentObject>(room, "p")->GetKind(), 71);
    EXPECT_TRUE(Click(room, 105, 105));
    // The click steps from picture 2 past the end to 0. c2 is right from the start, so this one
    // click completes the set, and the parent reports while the new picture is still fading.
    EXPECT_EQ(c1->CurrentIndex(), 0);
    EXPECT_TRUE(c1->mPictures[0]->IsFading());
    EXPECT_TRUE(HasLine(recorder.Take(), "activate solved"));
    Run(room, 0.1f);
    ExpectSaveLoadSave(room, xml);
    EXPECT_EQ(Find<TChangeOnClickObject>(rooms.back().get(), "c1")->CurrentIndex(), 0);
    // Away and back round the three pictures: solved again, reported again.
    Click(room, 105, 105);
    EXPECT_FALSE(HasLine(recorder.Take(), "activate solved"));
    Click(room, 105, 105);
    Click(room, 105, 105);
    EXPECT_TRUE(HasLine(recorder.Take(), "activate solved"));
}

TEST_F(PuzzleKinds, ChangeOnClickParentWithoutChangersCountsAsSolved)
{
    TRoom* room = Load("<object id='p' type='change_on_clickp' aae='solved'>"
                       "<object id='plain' x='10' y='10' w='20' h='20' checkonlybounds='1'/></object>");
    // The child is a plain object: with no changer that could be wrong, the first click on it
    // makes the parent report.
    EXPECT_TRUE(Click(room, 15, 15));
    EXPECT_TRUE(HasLine(recorder.Take(), "activate solved"));
}

TEST_F(PuzzleKinds, ChangeOnClickIndexesAreChecked)
{
    // An index outside the three pictures, 7 or -2, falls back to 0, and a changer with no
    // pictures has -1. That one must still take a click and be drawn without reaching for a
    // picture.
    const std::string xml = Changer("none", 100, "", 0) + Changer("far", 200, "cur_idx='7'") +
                            Changer("neg", 300, "cur_idx='-2'");
    TRoom* room = Load(xml);
    auto* none = Find<TChangeOnClickObject>(room, "none");
    EXPECT_EQ(none->CurrentIndex(), -1);
    EXPECT_TRUE(Click(room, 105, 105));
    EXPECT_FALSE(none->IsCorrect());
    room->Draw(1.0f);
    EXPECT_EQ(Find<TChangeOnClickObject>(room, "far")->CurrentIndex(), 0);
    EXPECT_EQ(Find<TChangeOnClickObject>(room, "neg")->CurrentIndex(), 0);
    // A saved index that names no picture leaves the picture shown.
    std::vector<uint8_t> state = Save(room);
    TRoom* copy = Load(xml);
    auto* far = Find<TChangeOnClickObject>(copy, "far");
    // This moves far to picture 1, so the last check can tell keeping the shown picture from
    // falling back to 0.
    Click(copy, 205, 105);
    const std::vector<uint8_t> good = Save(copy);
    ASSERT_EQ(good.size(), state.size());
    // The "far" changer's index is the last four bytes of its state.
    const size_t end = good.size() - (state.size() / 3);
    // The state is taken as three equal shares in the order none, far, neg, so leaving off the
    // last third ends at far's share. The saved index was 0, and setting its lowest byte makes it
    // 9, which names none of the three pictures.
    state[end - 4] = 9;
    Restore(copy, state);
    EXPECT_EQ(far->CurrentIndex(), 1);
}

std::string Activators(const std::string& idxs)
{
    std::string xml = "<object id='ap' type='change_on_activatep' idxs='" + idxs + "' aae='matched'>";
    for (int i = 0; i < 2; ++i) {
        xml += "<object id='a" + std::to_string(i) + "' type='change_on_activate' alpha_time='0.1' cur_idx='" +
               std::to_string(i) + "'><img image='red.png'/><img image='green.png'/></object>";
    }
    return xml + "</object>";
}

TEST_F(PuzzleKinds, ChangeOnActivateParentReportsOnceAndLocks)
{
    TRoom* room = Load(Activators("1,1"));
    auto* a0 = Find<TChangeOnActivateObject>(room, "a0");
    EXPECT_EQ(a0->GetKind(), 76);
    Run(room, 0.05f);
    EXPECT_TRUE(recorder.Take().empty());
    a0->Start(0, 0, 0);
    a0->Start(0, 0, 0); // does nothing while the fade-out runs
    Run(room, 0.15f);
    // The fade-out takes 0.1 s and the index changes at its end. Had the second start counted, the
    // two pictures would be on their way back to 0.
    EXPECT_EQ(a0->CurrentIndex(), 1);
    Run(room, 0.1f);
    EXPECT_TRUE(HasLine(recorder.Take(), "activate matched"));
    EXPECT_TRUE(Find<TChangeOnActivateParentObject>(room, "ap")->IsLocked());
    Run(room, 0.5f);
    EXPECT_TRUE(recorder.Take().empty());
}

// Restored, each changer shows its picture, a change under way goes on from
// where its fade was (the parent hears of the new picture when the fade-out
// is over, as it would have), and the solved parent stays solved without
// reporting again.
TEST_F(PuzzleKinds, ChangeOnActivateRestoresItsPicture)
{
    const std::string xml = "<object id='ap' type='change_on_activatep' idxs='1,1' aae='matched'>"
                            "<object id='a0' type='change_on_activate' alpha_time='0.1' cur_idx='0'>"
                            "<img image='red.png' x='0' y='0'/><img image='green.png' x='0' y='0'/></object>"
                            "<object id='a1' type='change_on_activate' alpha_time='0.1' cur_idx='0'>"
                            "<img image='red.png' x='30' y='0'/><img image='green.png' x='30' y='0'/></object>"
                            "</object>";
    // Clearing to black first makes the pixel come from this room alone: a red picture half faded
    // reads about 127, a full one 255.
    auto colourAt = [this](TRoom* room, int x, int y) {
        fx.Clear(0, 0, 0);
        room->DrawLayer0();
        fx.ReadBack();
        return fx.At(x, y);
    };
    TRoom* room = Load(xml);
    Find<TChangeOnActivateObject>(room, "a0")->Start(0, 0, 0);
    Run(room, 0.3f);
    // Saved while the second one fades its first picture out.
    Find<TChangeOnActivateObject>(room, "a1")->Start(0, 0, 0);
    Run(room, 0.05f);
    ASSERT_EQ(Find<TChangeOnActivateObject>(room, "a1")->CurrentIndex(), 0);
    const std::vector<uint8_t> state = Save(room);
    recorder.Take();

    TRoom* copy = Load(xml);
    Restore(copy, state);
    EXPECT_EQ(Find<TChangeOnActivateObject>(copy, "a0")->CurrentIndex(), 1);
    EXPECT_EQ(Find<TChangeOnActivateObject>(copy, "a1")->CurrentIndex(), 0);
    // CurrentIndex is the picture still on show while it fades out, RestingIndex the one the
    // change will end at.
    EXPECT_EQ(Find<TChangeOnActivateObject>(copy, "a1")->RestingIndex(), 1);
    EXPECT_EQ(colourAt(copy, 10, 10).g, 255);
    // The red picture half faded out.
    EXPECT_NEAR(colourAt(copy, 40, 10).r, 127, 1);
    EXPECT_EQ(colourAt(copy, 40, 10).g, 0);
    // Not yet lit: nothing is reported while the fade-out runs.
    Run(copy, 0.03f);
    // The 0.05 s before the save and 0.03 s now make 0.08 of the 0.1 s fade-out.
    EXPECT_TRUE(recorder.Take().empty());
    // Both lit: the parent locks and reports once, as it would have.
    Run(copy, 0.1f);
    // At 0.18 s the new picture is current but still has 0.02 s of its fade-in to go, so its
    // colour is checked after the next run.
    EXPECT_TRUE(HasLine(recorder.Take(), "activate matched"));
    EXPECT_EQ(Find<TChangeOnActivateObject>(copy, "a1")->CurrentIndex(), 1);
    Run(copy, 0.1f);
    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_EQ(colourAt(copy, 40, 10).g, 255);
    EXPECT_EQ(colourAt(copy, 40, 10).r, 0);
    // Saved solved: restored, it is locked and says nothing.
    const std::vector<uint8_t> solved = Save(copy);
    TRoom* again = Load(xml);
    Restore(again, solved);
    EXPECT_TRUE(Find<TChangeOnActivateParentObject>(again, "ap")->IsLocked());
    EXPECT_EQ(colourAt(again, 10, 10).g, 255);
    Run(again, 0.2f);
    EXPECT_TRUE(recorder.Take().empty());
    // The next start changes the picture from the one restored.
    Find<TChangeOnActivateObject>(again, "a0")->Start(0, 0, 0);
    // a0 was restored at picture 1, so one change takes it on to 0. Starting the child directly
    // works although its parent is locked.
    Run(again, 0.3f);
    EXPECT_EQ(Find<TChangeOnActivateObject>(again, "a0")->CurrentIndex(), 0);
}

TEST_F(PuzzleKinds, ChangeOnActivateParentWithShortIndexesStaysUnsolved)
{
    TRoom* room = Load(Activators("0"));
    auto* parent = Find<TChangeOnActivateParentObject>(room, "ap");
    EXPECT_EQ(parent->GetKind(), 77);
    Run(room, 0.2f);
    // a0 at picture 0 agrees with the single index, but a1 has none to agree with, and a missing
    // index counts as no match.
    EXPECT_FALSE(parent->AllMatch());
    EXPECT_FALSE(parent->IsLocked());
    EXPECT_TRUE(recorder.Take().empty());
}

TEST_F(PuzzleKinds, BlendingObjectFadesUpAndDownOnShow)
{
    TRoom* room = Load("<object id='bl' type='blending_obj' name='red.png' x='0' y='0' time='0.5' onshow='1' "
                       "aae='blended'/>");
    auto* blend = Find<TBlendingObject>(room, "bl");
    EXPECT_EQ(blend->GetKind(), 63);
    // With time 0.5 the alpha takes 1 s to rise and another to fall. The action belongs to the end
    // of the fall, so nothing may be recorded at the top.
    Run(room, 1.0f);
    EXPECT_NEAR(blend->alpha, 1.0f, 0.05f);
    EXPECT_TRUE(recorder.Take().empty());
    Run(room, 1.05f);
    EXPECT_NEAR(blend->alpha, 0.0f, 0.05f);
    EXPECT_TRUE(HasLine(recorder.Take(), "activate blended"));
    blend->SetAlpha(0.7f);
    blend->OnHide();
    EXPECT_EQ(blend->alpha, 0.0f);
}

// Restored while it shows, the glow goes on blending down to nothing and
// reports, rather than staying lit.
TEST_F(PuzzleKinds, BlendingObjectRestoredMidBlendFinishes)
{
    const std::string xml = "<object id='bl' type='blending_obj' name='red.png' x='0' y='0' time='0.5' "
                            "aae='blended'/>";
    TRoom* room = Load(xml);
    Find<TBlendingObject>(room, "bl")->Start(0, 0, 0);
    // At 0.7 s the blend is still rising. The copy runs 1.4 s more, 2.1 s together, just past the
    // 2 s of a full rise and fall, so it must go on from the saved point to finish in time.
    Run(room, 0.7f);
    const std::vector<uint8_t> state = Save(room);
    TRoom* copy = Load(xml);
    Restore(copy, state);
    auto* blend = Find<TBlendingObject>(copy, "bl");
    EXPECT_NEAR(blend->alpha, Find<TBlendingObject>(room, "bl")->alpha, 1e-3f);
    EXPECT_GT(blend->alpha, 0.5f);
    Run(copy, 1.4f);
    EXPECT_NEAR(blend->alpha, 0.0f, 0.05f);
    EXPECT_TRUE(HasLine(recorder.Take(), "activate blended"));
}

} // namespace
