// The simple control kinds in a room: the polygon hot spot, the hover
// highlight, the start counter, the delayed click, the push button and the
// slide show, driven by presses and a fixed update step.
#include "TextKindsFixture.h"

#include "scene/objects/SimpleControlObjects.h"

namespace {


// Each type name goes through the factory, and the object's own kind is compared with the entry
// the kind table holds for that name. The table lookup is dereferenced unchecked, so a name added
// here must also be in the table.
TEST_F(TextKindsTest, EveryTypeBuildsItsClassWithTheTableKind)
{
    const char* const types[] = {"switcher", "shutter_object", "timer", "shape", "counter", "textinfo",
                                 "textinfoswitch", "map_obj", "dialog_obj", "text_obj", "click_button",
                                 "seq_show", "mouse_enter"};
    for (const char* type : types) {
        SCOPED_TRACE(type);
        std::unique_ptr<TObject> object(ObjectFactory().MakeObject(type));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetKind(), FindObjectKind(type)->kind);
    }
}

// Concave outline: a square with a notch cut from its right side.
TEST_F(TextKindsTest, ShapeTakesPressesInsideItsOutlineOnly)
{
    // A press point in room coordinates, and whether the room should report the press as taken.
    struct Case
    {
        int x, y;
        bool taken;
    };
    // Shape c has eight good points, and its notch spans x 50 to 110 and y 40 to 80. The entries 7
    // and 1.2.3 aren't pairs and drop out, so with the closing point the outline holds nine. The
    // bar has just two points, which act as opposite corners of a rectangle.
    TRoom* room = Load(std::string(kTinyBackdrop) +
                       "<object id='c' type='shape' points='10.10;110.10;110.40;50.40;50.80;110.80;110.110;10.110;"
                       "7;1.2.3'/>\n"
                       "<object id='bar' type='shape' points='200.20;240.30'/>\n"
                       // Damaged numbers are held to a range, nothing overflows.
                       "<object id='wide' type='shape' points='-99999999999.250;99999999999.250;0.199'/>\n");
    auto* c = dynamic_cast<TShapeObject*>(room->FindObjectById("c"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mOutline.size(), 9u) << "the bad entries are skipped and the outline closed";
    EXPECT_EQ(c->mOutline.back().x, 10);
    EXPECT_EQ(c->RawX(), 10.0f);
    // The size counts both edge pixels: 110 - 10 + 1 = 101.
    EXPECT_EQ(c->width, 101.0f);
    EXPECT_EQ(c->height, 101.0f);
    // (80, 60) and (105, 50) fall in the notch, inside the bounding box but outside the outline.
    // (240, 30) is the bar's far corner and still counts, while one pixel further right doesn't.
    // (150, 195) lies above the tip of the wide triangle at y 199.
    const Case cases[] = {{30, 60, true},   {100, 20, true},  {100, 95, true}, {80, 60, false},
                          {105, 50, false}, {5, 50, false},   {30, 115, false}, {210, 25, true},
                          {240, 30, true},  {241, 30, false}, {199, 25, false},
                          {150, 230, true},  {150, 195, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        EXPECT_EQ(Click(room, k.x, k.y), k.taken);
        recorder.Take();
    }
}

// Two separate reasons can show the child: the pointer being over the object, and the object being
// selected. The test goes through hovering first and moves the pointer off again, so that the
// later clicks show selection at work alone.
TEST_F(TextKindsTest, MouseEnterShowsItsFirstChildWhileHoveredOrSelected)
{
    TRoom* room = Load(std::string(kTinyBackdrop) +
                       "<object id='m' type='mouse_enter' x='50' y='50' w='40' h='40' cob='1' canselect='1'>"
                       "<object id='glow' x='45' y='45' w='50' h='50' cob='1'/></object>\n");
    TObject* glow = room->FindObjectById("glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_FALSE(glow->visible);
    bool claimed = false;
    TMouseRecord at = At(60, 60);
    room->FindObjectById("m")->OnMouseMove(at, claimed);
    EXPECT_TRUE(glow->visible);
    // The flag is passed to both moves, so it's reset here to give the second move the same
    // starting state as the first.
    claimed = false;
    room->FindObjectById("m")->OnMouseMove(At(300, 190), claimed);
    EXPECT_FALSE(glow->visible);
    Click(room, 60, 60);
    // The colour is thrown away; the call is made to draw the room before the child's visibility
    // is checked.
    PixelAt(room, 0, 0);
    EXPECT_TRUE(glow->visible) << "a counted click selects it";
    // A second click on the same spot takes the selection back, which also shows that a click
    // there doesn't count as hovering.
    Click(room, 60, 60);
    PixelAt(room, 0, 0);
    EXPECT_FALSE(glow->visible);
}

// With a count of 3, the first two starts are silent, the third unlocks the door and the fourth
// does nothing, since the counter has gone inactive by then.
TEST_F(TextKindsTest, CounterFiresOnTheThirdStartOnlyAndKeepsItsCount)
{
    const std::string objects = "<object id='n' type='counter' count='3' uae='door'/>\n";
    TRoom* room = Load(objects);
    TObject* n = room->FindObjectById("n");
    const std::vector<std::vector<std::string>> expected = {{}, {}, {"unlock door"}, {}};
    for (size_t i = 0; i < expected.size(); ++i) {
        // Saved between the second and third start, when the count is part-way and still has to
        // matter.
        if (i == 2) {
            const std::vector<uint8_t> saved = Save(room);
            EXPECT_EQ(Resave(objects, saved), saved);
        }
        n->Start(0, 0, 0);
        EXPECT_EQ(recorder.Take(), expected[i]) << i;
    }
    EXPECT_FALSE(n->IsActive());
}

// One start gives one delayed click, and each click uses the next name of the uac list: a for the
// first start, b for the second.
TEST_F(TextKindsTest, TimerCountsAClickTwoSecondsAfterEachStart)
{
    const std::string objects = "<object id='t' type='timer' time='2' uac='a;b'/>\n";
    TRoom* room = Load(objects);
    TObject* t = room->FindObjectById("t");
    t->Start(0, 0, 0);
    Run(room, 1.0f);
    EXPECT_TRUE(recorder.Take().empty());
    // Mid-run the state survives a save and a load byte for byte.
    const std::vector<uint8_t> saved = Save(room);
    TRoom* copy = nullptr;
    EXPECT_EQ(Resave(objects, saved, &copy), saved);
    // Both rooms report to the same recorder, so whatever loading the copy left there is dropped
    // before the copy is run.
    recorder.Take();
    // The copy is never started here. It fires after 1.05 more seconds because the first second
    // came with the save: 1.0 + 1.05 passes the 2 second mark.
    Run(copy, 1.05f);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"unlock a"});
    Run(room, 1.05f);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"unlock a"});
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(t->mClickCounter, 0);
    // Without another start the timer stays quiet, however long the room runs.
    Run(room, 5.0f);
    EXPECT_TRUE(recorder.Take().empty());
    t->Start(0, 0, 0);
    // The second run is bracketed: silent at 1.9 seconds, fired by 2.05.
    Run(room, 1.9f);
    EXPECT_TRUE(recorder.Take().empty());
    Run(room, 0.15f);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"unlock b"});
}

// The first img is the resting picture and the second the pressed one. Down and up are sent
// separately so the pressed state can be looked at in between.
TEST_F(TextKindsTest, ClickButtonShowsItsPressedPictureFromAnAcceptedPress)
{
    WriteSolidPng("img/up.png", 40, 40, {0, 200, 0, 255});
    WriteSolidPng("img/down.png", 40, 40, {200, 0, 0, 255});
    TRoom* room = Load(std::string(kTinyBackdrop) +
                       "<object id='b' type='click_button' x='100' y='100' uac='go'>"
                       "<img filename='up.png' x='100' y='100'/><img filename='down.png' x='100' y='100'/>"
                       "</object>\n");
    auto* b = dynamic_cast<TClickButtonObject*>(room->FindObjectById("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(SameColour(PixelAt(room, 120, 120), {0, 200, 0, 255}));
    EXPECT_TRUE(room->OnMouseDown(At(120, 120)));
    EXPECT_TRUE(b->mIsPressed);
    // The unlock is reported before the press itself, and the comparison holds that order.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"unlock go", "pressed b"}));
    EXPECT_TRUE(SameColour(PixelAt(room, 120, 120), {200, 0, 0, 255}));
    room->OnMouseUp(At(120, 120));
    EXPECT_FALSE(b->mIsPressed);
    EXPECT_TRUE(SameColour(PixelAt(room, 120, 120), {0, 200, 0, 255}));
    // The 40 pixel picture starts at 100 and ends at 139, so this press misses the button and must
    // leave it unpressed.
    EXPECT_FALSE(room->OnMouseDown(At(160, 160)));
    EXPECT_FALSE(b->mIsPressed);
}

TEST_F(TextKindsTest, ShowSequenceShowsEachChildInTurnForItsPasses)
{
    const std::string children = "<object id='s0' w='5' h='5'/><object id='s1' w='5' h='5'/>"
                                 "<object id='s2' w='5' h='5'/>";
    TRoom* room = Load("<object id='seq' type='seq_show' showtime='1' delaytime='0.5' count='2' active='1' "
                       "sounda='tick'>" + children + "</object>\n"
                       "<object id='ever' type='seq_show' count='-1' active='1'>" + children + "</object>\n");
    TObject* seq = room->FindObjectById("seq");
    // Both sequences use the same child ids, so the children are read from seq itself instead of
    // being looked up by id in the room. The result has one digit per child, 1 for visible.
    auto shown = [&]() {
        std::string s;
        for (const auto& child : seq->Children())
            s += child->visible ? '1' : '0';
        return s;
    };
    // Sampled in the middle of each phase: show, pause, show ...
    const char* const expected[] = {"100", "000", "010", "000", "001", "000",
                                    "100", "000", "010", "000", "001", "000", "000"};
    EXPECT_EQ(shown(), "100") << "a sequence active from loading shows its first child only";
    // Half a second is the middle of the first 1 second show. Steps of 0.75 then land mid-phase
    // each time: 1.25 is in the pause from 1.0 to 1.5, and 2.0 in the show from 1.5 to 2.5. Two
    // passes of three children take 9 seconds, so the last sample, at 9.5, finds the sequence
    // over.
    Run(room, 0.5f);
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i) {
        EXPECT_EQ(shown(), expected[i]) << i;
        Run(room, 0.75f);
    }
    auto* ever = dynamic_cast<TShowSequenceObject*>(room->FindObjectById("ever"));
    // Phase 0 is the ended state, reached by the sequence with two passes and not by the endless
    // one.
    EXPECT_EQ(dynamic_cast<TShowSequenceObject*>(seq)->mPhase, 0);
    EXPECT_NE(ever->mPhase, 0) << "count -1 never ends";
}

} // namespace

namespace {

// Every kind of the family in one room, saved in the middle of its
// animations: loading the bytes into a fresh room saves the same bytes.
TEST_F(TextKindsTest, EveryKindSavedMidAnimationSavesTheSameBytesAfterLoading)
{
    WriteSolidPng("img/f0.png", 8, 8, {200, 0, 0, 255});
    const std::string objects =
        "<object id='back' x='0' y='0' w='2' h='2'/>\n"
        "<object id='sw' type='switcher' names='f0.png;f0.png' speed='1' delay='0.7' activate='1'/>\n"
        "<object id='sh' type='shutter_object' x='100' y='10' w='10' h='10' shutter_offset='30' ball_offset='9'>"
        "<object id='sh_ball' x='100' y='10' w='4' h='4'/></object>\n"
        "<object id='t' type='timer' time='3'/>\n"
        "<object id='n' type='counter' count='4'/>\n"
        "<object id='d' type='dialog_obj' x='5' y='5' w='5' h='5' maxclicks='3'/>\n"
        "<object id='i' type='textinfoswitch' text='x'><image_switcher flag='1'/></object>\n"
        "<object id='q' type='seq_show' active='1'><object id='q0'/><object id='q1'/></object>\n"
        "<object id='m' type='map_obj' x='1' y='1'/>\n"
        "<object id='s' type='shape' points='1.1;9.1;9.9'/>\n"
        "<object id='e' type='mouse_enter' over='1'><object id='e0'/></object>\n"
        "<object id='b' type='click_button'/>\n"
        "<object id='x' type='text_obj'/>\n";
    TRoom* room = Load(objects);
    // These four are started by hand; the switcher and the sequence are switched on by their own
    // records.
    for (const char* id : {"sh", "t", "n", "d"})
        room->FindObjectById(id)->Start(0, 0, 0);
    Run(room, 0.1f);
    // The steps add up on top of the 0.1 seconds already run, so the saves fall at about 0.1, 0.4
    // and 1.4 seconds. The 3 second timer is still running at the last one.
    for (float step : {0.0f, 0.3f, 1.0f}) {
        SCOPED_TRACE(step);
        Run(room, step);
        const std::vector<uint8_t> saved = Save(room);
        EXPECT_EQ(Resave(objects, saved), saved);
    }
}

} // namespace
