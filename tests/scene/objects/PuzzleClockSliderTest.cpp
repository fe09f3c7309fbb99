// Clocks, clock hands and sliders: the hands' arithmetic as tables (angle for
// a point, snapping at 14 against 16 degrees and across 0, the limited
// range), hands turned through the room with presses and drags, the ticking
// hand's even steps, sliders dragged, dropped and sprung back, and their
// saved state.
#include "PuzzleKindsFixture.h"

#include "scene/objects/ClockObject.h"
#include "scene/objects/SliderObject.h"
#include "engine/draw/Angles.h"

#include <cmath>

namespace {


float Degrees(float radians)
{
    return radians / kDegToRad;
}

// The point at a distance of 100 from the pivot in the given direction.
void PointAt(int pivotX, int pivotY, float degrees, int& px, int& py)
{
    // Screen y grows downwards, so 90 degrees lies below the pivot. Rounding to whole pixels
    // shifts the direction by up to about 0.4 degrees: 30 degrees becomes the offset (87, 50) and
    // reads back as 29.9.
    px = pivotX + static_cast<int>(std::lround(100.0 * std::cos(degrees * kDegToRad)));
    py = pivotY + static_cast<int>(std::lround(100.0 * std::sin(degrees * kDegToRad)));
}

TEST(ClockArithmetic, AngleForAPoint)
{
    struct Case
    {
        const char* label;
        float start; // degrees
        int pressX, pressY, x, y;
        float expected; // degrees
    };
    const Case cases[] = {
        {"quarter turn down", 0, 200, 100, 100, 200, 90},
        {"half turn", 0, 200, 100, 0, 100, 180},
        {"quarter turn up is 270", 0, 200, 100, 100, 0, 270},
        {"from 350 on past 0", 350, 200, 100, 100 + 94, 100 + 34, 10},
        {"no sweep keeps the start", 123, 150, 150, 150, 150, 123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The result is the start angle plus the sweep from the press direction to the current
        // one, seen from (100, 100). In the 350 case the sweep is about 19.9 degrees, so the sum
        // 369.9 must wrap to 9.9.
        const float a = ClockDragAngle(c.start * kDegToRad, 100, 100, c.pressX, c.pressY, c.x, c.y);
        EXPECT_NEAR(Degrees(a), c.expected, 1.01f);
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(Degrees(a), 360.0f);
    }
}

TEST(ClockArithmetic, SnapWithinFifteenDegreesAlsoAcrossZero)
{
    struct Case
    {
        float angle, right; // degrees
        bool snaps;
    };
    // The distance is taken the short way round, so 355 and 5 are 10 degrees apart. 350 and 5 lie
    // exactly on the limit of 15 and still snap.
    const Case cases[] = {
        {14, 0, true}, {16, 0, false}, {0, 14, true}, {0, 16, false},
        {5, 355, true}, {355, 5, true}, {350, 5, true}, {345, 5, false},
        {359, 0, true}, {180, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.angle) + " against " + std::to_string(c.right));
        EXPECT_EQ(ClockSnaps(c.angle * kDegToRad, c.right * kDegToRad), c.snaps);
    }
}

TEST(ClockArithmetic, AimIsAlwaysAWholeTurnAngle)
{
    EXPECT_NEAR(Degrees(ClockAimAngle(100, 100, 100, 200)), 90.0f, 0.01f);
    // Straight up used to come out as -90 degrees, which no hand reaches.
    EXPECT_NEAR(Degrees(ClockAimAngle(100, 100, 100, 0)), 270.0f, 0.01f);
    EXPECT_NEAR(Degrees(ClockAimAngle(100, 100, 0, 101)), 179.4f, 0.1f);
}

TEST(ClockArithmetic, LimitedArrowRange)
{
    struct Case
    {
        const char* label;
        // d is the angle asked for and current is where the hand stands. A lower bound above the
        // upper one means the range runs through 0, so 300 to 60 holds both 350 and 30.
        int d, current, lower, upper, expected;
    };
    // Outside a wrapped range the bound nearer the hand wins, whatever angle was asked for. A hand
    // at 350 is 50 degrees from 300 and 70 from 60, so it goes to 300; at 10 the distances are
    // swapped.
    const Case cases[] = {
        {"inside a wrapped range, high side", 350, 340, 300, 60, 350},
        {"inside a wrapped range, low side", 30, 340, 300, 60, 30},
        {"outside, hand near the lower bound", 180, 350, 300, 60, 300},
        {"outside, hand near the upper bound", 180, 40, 300, 60, 60},
        {"outside, hand at 10 is nearer 60 than 300", 200, 10, 300, 60, 60},
        {"plain range inside", 45, 40, 30, 90, 45},
        {"plain range above", 100, 80, 30, 90, 90},
        {"plain range below", 10, 40, 30, 90, 30},
        {"equal bounds", 123, 5, 50, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(LimitedArrowDegrees(c.d, c.current, c.lower, c.upper), c.expected);
    }
}

TEST(SliderArithmetic, ValueAlongTheTrack)
{
    struct Case
    {
        int p, start, length;
        float value;
    };
    // The value is the position less the start, over the length, clamped to 0 to 1. With length 0
    // that would divide 0 or 1 by 0, so both such rows want a plain 0.
    const Case cases[] = {
        {50, 0, 200, 0.25f}, {-5, 0, 200, 0.0f}, {260, 0, 200, 1.0f}, {210, 10, 200, 1.0f},
        {10, 10, 0, 0.0f}, {11, 10, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p) + "/" + std::to_string(c.length));
        const float v = SliderValueAt(c.p, c.start, c.length);
        EXPECT_FALSE(std::isnan(v));
        EXPECT_FLOAT_EQ(v, c.value);
    }
}

// A clock at (0, 0) whose one hand turns about (200, 200).
std::string ClockRoom(const std::string& handAttributes, const std::string& handType = "clockarrow")
{
    // The clock's own small box lies in the corner, away from the hand. The hand's box starts at
    // its pivot, so a press at (290, 200) hits it at 0 degrees, and the sweep of a drag equals the
    // direction of its end point.
    return "<object id='clock' type='clock' x='0' y='0' w='10' h='10' checkonlybounds='1' aae='clockdone'>"
           "<object id='hand' type='" + handType + "' x='200' y='200' w='100' h='10' checkonlybounds='1' aae='handok' " +
           handAttributes + "/></object>";
}

struct DropCase
{
    const char* label;
    const char* attributes;
    float dropAt; // degrees
    bool snaps;
};

TEST_F(PuzzleKinds, ClockHandPickedUpTurnedAndDropped)
{
    // With rx and ry the target is the direction from the pivot to that point, here 270 degrees
    // for (200, 100). Dropping at -85, which is 275, is 5 degrees off.
    const DropCase cases[] = {
        {"14 degrees off snaps", "rightangle='0'", 14, true},
        {"16 degrees off stays", "rightangle='0'", 16, false},
        {"across 0 degrees", "rightangle='355'", 5, true},
        {"aimed at a point straight up", "rx='200' ry='100'", -85, true},
        {"aimed at a point, 16 off", "rx='300' ry='200'", 16, false},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.label);
        TRoom* room = Load(ClockRoom(c.attributes));
        auto* hand = Find<TClockArrowObject>(room, "hand");
        ASSERT_NE(hand, nullptr);
        EXPECT_EQ(hand->GetKind(), 20);
        EXPECT_TRUE(Down(room, 290, 200));
        EXPECT_TRUE(hand->IsDragging());
        int px = 0, py = 0;
        PointAt(200, 200, c.dropAt, px, py);
        Move(room, px, py);
        // The second press drops the hand wherever it lands. This point lies at about 111 degrees,
        // far from the targets, so the snap must be judged by the last move.
        Down(room, 10, 700);
        EXPECT_FALSE(hand->IsDragging());
        const std::vector<std::string> lines = recorder.Take();
        const bool solved = std::find(lines.begin(), lines.end(), "activate clockdone") != lines.end();
        EXPECT_EQ(solved, c.snaps);
        EXPECT_EQ(hand->IsTargetReached(), c.snaps);
        if (c.snaps) {
            EXPECT_NEAR(hand->GetAngle(), hand->mRightAngle, 0.001f);
            // Solved: further presses are refused.
            EXPECT_FALSE(Down(room, 290, 200));
        }
    }
}

TEST_F(PuzzleKinds, ClockHandSaveLoadSaveMidDrag)
{
    const std::string xml = ClockRoom("rightangle='90'");
    TRoom* room = Load(xml);
    Down(room, 290, 200);
    int px = 0, py = 0;
    PointAt(200, 200, 33, px, py);
    Move(room, px, py);
    ExpectSaveLoadSave(room, xml);
    TRoom* copy = rooms.back().get();
    EXPECT_NEAR(Degrees(Find<TClockArrowObject>(copy, "hand")->GetAngle()), 33.0f, 1.01f);
}

TEST_F(PuzzleKinds, LimitedHandFollowsOnlyWhileHeld)
{
    TRoom* room = Load(ClockRoom("lbound='0' ubound='45' rightangle='300'", "limitedarrow"));
    auto* hand = Find<TLimitedArrowObject>(room, "hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->GetKind(), 29);
    Down(room, 290, 200);
    int px = 0, py = 0;
    PointAt(200, 200, 30, px, py);
    Move(room, px, py);
    EXPECT_NEAR(Degrees(hand->GetAngle()), 30.0f, 1.01f);
    PointAt(200, 200, 80, px, py);
    Move(room, px, py);
    EXPECT_NEAR(Degrees(hand->GetAngle()), 45.0f, 0.01f);
    // This kind lets go on release, where a plain clock hand waits for a second press. The later
    // move to 10 degrees is within the range, so a hand still held would show it.
    Up(room, px, py);
    EXPECT_FALSE(hand->IsDragging());
    PointAt(200, 200, 10, px, py);
    Move(room, px, py);
    EXPECT_NEAR(Degrees(hand->GetAngle()), 45.0f, 0.01f);
}

TEST_F(PuzzleKinds, ClockKeepOrderRefusesTheSecondHandsTool)
{
    TRoom* room = Load("<object id='clock' type='clock' x='0' y='0' w='10' h='10' checkonlybounds='1' keeporder='1'>"
                       "<object id='h1' type='clockarrow' x='200' y='200' w='100' h='10' checkonlybounds='1' "
                       "tool='k1' rightangle='0'/>"
                       "<object id='h2' type='clockarrow' x='200' y='300' w='100' h='10' checkonlybounds='1' "
                       "tool='k2' rightangle='0'/></object>");
    auto* clock = Find<TClockObject>(room, "clock");
    TTool* k1 = AddTool("k1");
    TTool* k2 = AddTool("k2");
    // h1 comes first and is still to be done, so k2 is refused although it is the right tool for
    // h2. The press on h2 below must be refused for the same reason.
    EXPECT_FALSE(clock->AcceptsTool(k2));
    EXPECT_TRUE(clock->AcceptsTool(k1));
    Down(room, 290, 300, k2);
    EXPECT_FALSE(Find<TClockArrowObject>(room, "h2")->IsDragging());
}

TEST_F(PuzzleKinds, TickingHandTurnsEvenly)
{
    TRoom* room = Load("<object id='tick' type='moving_clock_arrow' x='10' y='10' w='40' h='4' div_num='7' "
                       "time_per_div='0.3' time_tick='0.1'/>");
    auto* hand = Find<TMovingClockArrowObject>(room, "tick");
    ASSERT_NE(hand, nullptr);
    // The step of about 51.43 degrees must keep its fraction: cut to 51, seven steps would end at
    // 357. Of the 0.3 s per division, 0.1 s is the tick and 0.2 s the rest.
    EXPECT_NEAR(Degrees(hand->mStepAngle), 360.0f / 7.0f, 0.001f);
    EXPECT_NEAR(hand->mTackTime, 0.2f, 0.0001f);
    // Seven divisions come back to the start exactly: no 3 degree jump.
    const auto restingAt = [&](int division) {
        // Phase 2 is the rest after a tick. A round takes 7 * 0.3 = 2.1 s, so 1000 updates are
        // ample, and a hand that stops fails the angle check instead of hanging the test.
        for (int i = 0; i < 1000 && !(hand->mPhase == 2 && hand->mDivision == division); ++i)
            room->Update(0.01f);
        return Degrees(hand->GetAngle());
    };
    EXPECT_NEAR(restingAt(1), 360.0f / 7.0f, 0.05f);
    // At division 0 the hand rests on a full 360, the end of its last tick. The next tick must
    // count from 0 again, or the following check would see about 411.
    EXPECT_NEAR(restingAt(0), 360.0f, 0.05f);
    EXPECT_NEAR(restingAt(1), 360.0f / 7.0f, 0.05f);
    ExpectSaveLoadSave(room, "<object id='tick' type='moving_clock_arrow' x='10' y='10' w='40' h='4' div_num='7' "
                             "time_per_div='0.3' time_tick='0.1'/>");
}

// Saved part way through a rest, a ticking hand restored into a fresh room
// ticks when the one that was saved ticks, at every point of the rest.
TEST_F(PuzzleKinds, TickingHandSavedInItsRestTicksOnTime)
{
    const std::string hand = "<object id='tick' type='moving_clock_arrow' x='10' y='10' w='40' h='4' div_num='60' "
                             "time_per_div='1' time_tick='0.2'/>";
    // These leave about 0.7, 0.4 and 0.05 s of the rest: near its start, in the middle and just
    // before its end.
    for (const float rested : {0.1f, 0.4f, 0.75f}) {
        SCOPED_TRACE(rested);
        TRoom* room = Load(hand);
        auto* saved = Find<TMovingClockArrowObject>(room, "tick");
        // Through the first tick into the rest.
        for (int i = 0; i < 1000 && saved->mPhase != 2; ++i)
            room->Update(0.01f);
        ASSERT_EQ(saved->mPhase, 2);
        Run(room, rested);
        TRoom* copy = Load(hand);
        Restore(copy, Save(room));
        auto* restored = Find<TMovingClockArrowObject>(copy, "tick");
        // The rest is 0.8 s: both tick again within it, on the same update.
        int savedAt = -1;
        int restoredAt = -1;
        for (int i = 0; i < 100 && (savedAt < 0 || restoredAt < 0); ++i) {
            room->Update(0.01f);
            copy->Update(0.01f);
            if (savedAt < 0 && saved->mPhase == 1)
                savedAt = i;
            if (restoredAt < 0 && restored->mPhase == 1)
                restoredAt = i;
        }
        // Without this check, two hands that both stayed still would leave -1 on each side and
        // pass the comparison.
        EXPECT_GE(savedAt, 0);
        EXPECT_EQ(restoredAt, savedAt);
        EXPECT_EQ(restored->mDivision, saved->mDivision);
    }
}

TEST_F(PuzzleKinds, TickingHandSplitsItsTimeAndAZeroDialStaysStill)
{
    // Hand a gives no time_tick, and its 1.5 s split into 0.5 s of tick and 1 s of rest. Hand b
    // has no divisions, so 360 / 0 must not reach its angle, neither while running nor on Reset.
    TRoom* room = Load("<object id='a' type='moving_clock_arrow' time_per_div='1.5'/>"
                       "<object id='b' type='moving_clock_arrow' div_num='0' start_count='3'/>");
    auto* a = Find<TMovingClockArrowObject>(room, "a");
    EXPECT_NEAR(a->mTickTime, 0.5f, 0.0001f);
    EXPECT_NEAR(a->mTackTime, 1.0f, 0.0001f);
    auto* b = Find<TMovingClockArrowObject>(room, "b");
    Run(room, 3.0f);
    EXPECT_EQ(b->GetAngle(), 0.0f);
    EXPECT_FALSE(std::isnan(b->GetAngle()));
    b->Reset();
    EXPECT_EQ(b->GetAngle(), 0.0f);
}

// The tracks lie 100 pixels apart, so a press reaches one of them. Where a length is given, the
// thumb stands at 100 + value * length, which puts d's thumb at 200.
const char* const kSliders =
    "<object id='s' type='slider' x='100' y='100' length='200' slider='red.png' thumb='green.png' val='1.5'/>"
    "<object id='d' type='dragslider' x='100' y='200' length='200' slider='red.png' thumb='green.png' val='0.5'/>"
    "<object id='sp' type='springedobj' x='100' y='300' length='200' slider='red.png' thumb='green.png' "
    "def_val='0.2' time='0.5'/>"
    "<object id='z' type='slider' x='100' y='400' length='0' slider='red.png' thumb='green.png'/>";

TEST_F(PuzzleKinds, SliderPickedUpByOnePressDroppedByTheNext)
{
    TRoom* room = Load(kSliders);
    auto* s = Find<TSliderObject>(room, "s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetKind(), 35);
    EXPECT_FLOAT_EQ(s->Value(), 0.0f); // 1.5 is out of range
    // A press that is not a left press does not pick the thumb up.
    room->OnMouseDown(At(105, 105, nullptr, 0));
    EXPECT_FALSE(s->IsDragging());
    Down(room, 105, 105);
    EXPECT_TRUE(s->IsDragging());
    Move(room, 355, 105);
    EXPECT_FLOAT_EQ(s->Value(), 1.0f);
    EXPECT_EQ(static_cast<int>(s->mThumb.GetX()), 300);
    // The press was 5 pixels into the thumb and that offset is kept, so the value is (155 - 5 -
    // 100) / 200 = 0.25.
    Move(room, 155, 105);
    EXPECT_FLOAT_EQ(s->Value(), 0.25f);
    Up(room, 155, 105);
    EXPECT_TRUE(s->IsDragging());
    Down(room, 155, 105);
    EXPECT_FALSE(s->IsDragging());
}

TEST_F(PuzzleKinds, DragSliderCountsOneClickPerDrag)
{
    TRoom* room = Load(kSliders);
    auto* d = Find<TDragSliderObject>(room, "d");
    EXPECT_EQ(d->GetKind(), 36);
    Down(room, 205, 205);
    EXPECT_TRUE(d->IsDragging());
    Move(room, 255, 205);
    EXPECT_FLOAT_EQ(d->Value(), 0.75f);
    Up(room, 255, 205);
    EXPECT_FALSE(d->IsDragging());
    EXPECT_EQ(d->mClickCounter, 0);
    Move(room, 105, 205);
    EXPECT_FLOAT_EQ(d->Value(), 0.75f);
}

TEST_F(PuzzleKinds, SpringedSliderReturnsToItsDefault)
{
    TRoom* room = Load(kSliders);
    auto* sp = Find<TSpringedObject>(room, "sp");
    EXPECT_EQ(sp->GetKind(), 37);
    EXPECT_FLOAT_EQ(sp->Value(), 0.0f);
    Down(room, 105, 305);
    Move(room, 265, 305);
    EXPECT_FLOAT_EQ(sp->Value(), 0.8f);
    Up(room, 265, 305);
    // Half of the 0.5 s return is over, so the value is half way from 0.8 to 0.2. The state saved
    // here must carry the return along, since the copy runs just 0.3 s more.
    Run(room, 0.25f);
    EXPECT_NEAR(sp->Value(), 0.5f, 0.02f);
    const std::vector<uint8_t> mid = Save(room);
    Run(room, 0.3f);
    EXPECT_NEAR(sp->Value(), 0.2f, 0.0001f);
    TRoom* copy = Load(kSliders);
    Restore(copy, mid);
    EXPECT_EQ(Save(copy), mid);
    Run(copy, 0.3f);
    EXPECT_NEAR(Find<TSpringedObject>(copy, "sp")->Value(), 0.2f, 0.0001f);
}

TEST_F(PuzzleKinds, SliderOfNoLengthGivesZero)
{
    TRoom* room = Load(kSliders);
    auto* z = Find<TSliderObject>(room, "z");
    Down(room, 105, 405);
    // The value is 0 before the drag too, so without this the next check could pass on a thumb
    // that was not picked up.
    ASSERT_TRUE(z->IsDragging());
    Move(room, 100, 405);
    EXPECT_FLOAT_EQ(z->Value(), 0.0f);
    Move(room, 300, 405);
    EXPECT_FLOAT_EQ(z->Value(), 1.0f);
}

} // namespace

namespace {

TEST_F(PuzzleKinds, TurnedHandIsPickedUpWhereItIsDrawn)
{
    // tcx and tcy put the picture's point (6, 6) on the pivot, so the bar reaches about 106 pixels
    // out along the hand's angle.
    WriteSolidPng("img/hand.png", 112, 12, Rgba{40, 30, 20, 255});
    TRoom* room = Load("<object id='clock' type='clock' x='200' y='150' w='300' h='300' checkonlybounds='1'>"
                       "<object id='hand' type='clockarrow' name='hand.png' x='360' y='300' tcx='6' tcy='6' "
                       "angle='120' rightangle='270'/></object>");
    auto* hand = Find<TClockArrowObject>(room, "hand");
    Run(room, 0.01f);
    EXPECT_EQ(hand->PivotX(), 360);
    EXPECT_EQ(hand->PivotY(), 300);
    // This point would be on the bar if it lay unturned. The next one is 60 pixels out at 120
    // degrees, where the bar is drawn.
    EXPECT_FALSE(hand->HitTest(360 + 60, 300));
    EXPECT_TRUE(hand->HitTest(330, 352));
    Down(room, 330, 352);
    EXPECT_TRUE(hand->IsDragging());
    // The pointer swings from 120 to about 270.6 degrees and the hand turns with it, ending within
    // a degree of its target, so the second press snaps it.
    Move(room, 361, 200);
    Down(room, 361, 200);
    EXPECT_TRUE(hand->IsTargetReached());
}

} // namespace
