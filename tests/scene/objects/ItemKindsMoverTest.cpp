// Movers, targets, finders, arc movers and collections: steps and arrivals,
// the target radius, arc laps, the collection list, saved state and the
// faults of each.
#include "ItemKindsSupport.h"

#include "engine/files/SaveStream.h"
#include "engine/app/Messages.h"
#include "scene/GameSpaceRegistry.h"
#include "scene/SceneFactories.h"
#include "scene/objects/ArcMoverObject.h"
#include "scene/objects/CollectionObjects.h"
#include "scene/objects/Collections.h"
#include "scene/objects/FinderMoverObject.h"
#include "scene/objects/MoverObject.h"
#include "scene/objects/TextObjects.h"

#include "gui/TextWidgets.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Walks the kind table and asks the factory for each type named in the filter, so the kind a built
// object reports is held against the kind its own table row promises. Types outside the filter are
// passed over.
TEST_F(ItemKinds, EachTypeBuildsItsKind)
{
    for (const TObjectKindRow& row : ObjectKindTable()) {
        const std::string type = row.type;
        if (type != "hidden" && type != "doublescore" && type != "cadrobj" && type != "doublescorecounter" &&
            type != "cadritemsobj" && type != "finder_mover" && type != "collection_item" &&
            type != "note_collection" && type != "note_collection_item" && type != "mover" && type != "target" &&
            type != "arc_mover")
            continue;
        SCOPED_TRACE(type);
        std::unique_ptr<TObject> object(TObjectFactory().MakeObject(type));
        // ASSERT rather than EXPECT: the next check calls through the pointer, so a null object
        // has to end the test here.
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetKind(), row.kind);
    }
}

// Builds the mover most tests share: 20 by 20, with three points at (100,100), (200,100) and
// (200,200), so the first step changes only x and the second only y. The two entries in vae show
// up in the record as "show arrived" and "show last".
std::string Mover(const std::string& attributes)
{
    return "<object id='m' type='mover' w='20' h='20' cob='1' poss='100,100;200,100;200,200' vae='arrived;last' " +
           attributes + "/>\n";
}

// Follows one mover over its three points, one click per step. Each click has to land inside the
// 20 by 20 box where the mover stands at that moment, so the click coordinates move along with it.
TEST_F(ItemKinds, MoverStepsOnClicksAndReportsArrivals)
{
    TRoom* room = LoadRoom(Mover("time='1' animtype='stop' sound='click'"));
    auto* mover = Find<TMoverObject>(room, "m");
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->RawX(), 100.0f);
    EXPECT_TRUE(Click(room, 110, 110));
    // Taking the record also empties it. That is why the exact comparison after the step holds
    // just the arrival and not the lines of this click.
    EXPECT_EQ(Count(recorder.Take(), "sound click"), 1) << "one click, one sound";
    EXPECT_TRUE(mover->IsActive());
    Run(room, 0.5f);
    // Half of the one-second step covers half of the way from 100 to 200.
    EXPECT_EQ(mover->RawX(), 150.0f);
    Run(room, 0.5f);
    EXPECT_EQ(mover->RawX(), 200.0f);
    EXPECT_FALSE(mover->IsActive());
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"show arrived"});
    Click(room, 210, 110);
    Run(room, 1.0f);
    std::vector<std::string> lines = recorder.Take();
    // The second click leaves its own sound and press lines in the record; they are removed so
    // that the arrival lines can be compared as an exact, ordered list.
    lines.erase(std::remove(lines.begin(), lines.end(), "sound click"), lines.end());
    lines.erase(std::remove(lines.begin(), lines.end(), "pressed m"), lines.end());
    // Reaching the last point gives both reports in this order: the one for an arrival, then the
    // one for the end of the points.
    EXPECT_EQ(lines, (std::vector<std::string>{"show arrived", "show last"}));
    EXPECT_EQ(mover->RawY(), 200.0f);
    // A stopping mover on its last point stays there.
    Click(room, 210, 210);
    Run(room, 1.0f);
    EXPECT_FALSE(mover->IsActive());
    EXPECT_EQ(mover->RawY(), 200.0f);
}

TEST_F(ItemKinds, MoverWithoutTimesJumpsAndLoops)
{
    TRoom* room = LoadRoom(Mover(""));
    auto* mover = Find<TMoverObject>(room, "m");
    Click(room, 110, 110);
    // No Run comes before this check: without a time the step is complete as soon as the click is
    // handled.
    EXPECT_EQ(mover->RawX(), 200.0f);
    Click(room, 210, 110);
    Click(room, 210, 210);
    // Only the first point has x 100, the other two have 200, so x alone proves the return to the
    // start.
    EXPECT_EQ(mover->RawX(), 100.0f) << "looped: after the last point comes the first";
    EXPECT_EQ(Count(recorder.Take(), "show arrived"), 0) << "jumps report nothing";
}

// A mover saved mid-step goes on to the point it was heading for.
TEST_F(ItemKinds, MoverReloadedWhileMovingKeepsItsTarget)
{
    const std::string xml = Mover("time='1' animtype='stop'");
    TRoom* room = LoadRoom(xml);
    Click(room, 110, 110);
    // Half a second into a one-second step, so the save holds a position between two points.
    Run(room, 0.5f);
    const std::vector<uint8_t> bytes = SaveBytes(room);
    TRoom* again = LoadRoom(xml);
    LoadBytes(again, bytes);
    auto* mover = Find<TMoverObject>(again, "m");
    EXPECT_EQ(mover->RawX(), 150.0f);
    Run(again, 0.5f);
    // The index becomes 1 when the interrupted step ends. Y still at 100 shows that the mover went
    // to the second point and did not skip on to the third, which lies at y 200.
    EXPECT_EQ(mover->mCurrent, 1);
    EXPECT_EQ(mover->RawX(), 200.0f);
    EXPECT_EQ(mover->RawY(), 100.0f);
}

// Steps of a mover without points, and saves whose indexes and point count
// do not fit, never reach outside the points.
TEST_F(ItemKinds, MoverIndexesStayInRange)
{
    // Two movers share the room: "n" has no poss list at all and stays at its x and y, while "m"
    // has three points and receives the hand-made saves below.
    TRoom* room = LoadRoom("<object id='n' type='mover' x='300' y='300' w='20' h='20' cob='1' animtype='stop' "
                           "active='1' time='1'/>\n" +
                           Mover("time='1'"));
    auto* empty = Find<TMoverObject>(room, "n");
    EXPECT_TRUE(Click(room, 310, 310));
    Run(room, 1.0f);
    EXPECT_EQ(empty->RawX(), 300.0f);
    // With nowhere to go, the click is still taken, but after a second the mover has not moved and
    // is back in state 0.
    EXPECT_EQ(empty->mState, 0);

    struct SaveCase
    {
        const char* name;
        // The values are written in this order, except that "points" is the number put in front of
        // the coordinates. It may differ from how many coordinate pairs really follow.
        int current, target, count, state, points;
    };
    const SaveCase cases[] = {
        {"PastTheEnd", 7, 9, 3, 1, 3},
        {"Negative", -1, -1, 3, 1, 3},
        {"HugeCount", 0, 1, 1 << 30, 1, 1 << 30},
        {"NegativeCount", 0, 1, -5, 1, -5},
        {"FewerPoints", 2, 2, 1, 0, 1},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one mover, so whatever one case loaded is the state the next one starts
        // from.
        auto* mover = Find<TMoverObject>(room, "m");
        mover->mActive = true;
        TBufferBin buffer;
        // The base part is written by the qualified call and the mover's own part by hand below.
        // Order and width must match what the mover's LoadState reads: three 32-bit numbers, one
        // byte for the state, the point count, then x and y pairs.
        mover->TObject::SaveState(buffer);
        SaveInt32(buffer, c.current);
        SaveInt32(buffer, c.target);
        SaveInt32(buffer, c.count);
        buffer.WriteByte(c.state);
        SaveInt32(buffer, c.points);
        // At most three pairs are written whatever the count claims. "HugeCount" announces
        // 1073741824 points but supplies three, and "NegativeCount" supplies none.
        for (int i = 0; i < c.points && i < 3; ++i) {
            SaveInt32(buffer, 100 + i);
            SaveInt32(buffer, 100);
        }
        mover->LoadState(buffer);
        // The modulo-like range checks below need at least one point; with an empty list no index
        // could be in range.
        ASSERT_FALSE(mover->mPoints.empty());
        const int n = static_cast<int>(mover->mPoints.size());
        EXPECT_TRUE(mover->mCurrent >= 0 && mover->mCurrent < n);
        EXPECT_TRUE(mover->mTarget >= 0 && mover->mTarget < n);
        // Four steps are more than the three points the mover was built with, so stepping past the
        // last point is covered as well as the indexes just loaded.
        for (int i = 0; i < 4; ++i) {
            mover->StepToNext();
            Run(room, 1.0f);
            EXPECT_TRUE(mover->mCurrent >= 0 && mover->mCurrent < n);
        }
    }
}

// Clicks the target through its whole path, then checks the radius on its own with positions set
// by hand, then lets a second target run by itself.
TEST_F(ItemKinds, TargetWobblesOnItsCross)
{
    TRoom* room = LoadRoom("<object id='t' type='target' x='100' y='100' w='20' h='20' cob='1'/>\n");
    auto* target = Find<TTargetObject>(room, "t");
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->IsTargetReached());
    // One full round of eight steps: 45 out along x, back, 45 the other way, back, then the same
    // along y. Every second step is the centre, where the target counts as reached.
    const int xs[] = {145, 100, 55, 100, 100, 100, 100, 100};
    const int ys[] = {100, 100, 100, 100, 145, 100, 55, 100};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Aims 10 inside the corner of the box at its present place, because the target moves with
        // every click.
        Click(room, static_cast<int>(target->RawX()) + 10, static_cast<int>(target->RawY()) + 10);
        EXPECT_EQ(static_cast<int>(target->RawX()), xs[i]);
        EXPECT_EQ(static_cast<int>(target->RawY()), ys[i]);
        EXPECT_EQ(target->IsTargetReached(), xs[i] == 100 && ys[i] == 100);
    }
    struct RadiusCase
    {
        float x, y;
        bool reached;
    };
    // The limit is a distance of 25 and includes the edge. (115,120) is 15 and 20 away, exactly
    // 25, and counts; (118,118) is about 25.5 away and does not, although neither offset alone
    // exceeds 25.
    for (const RadiusCase& c : {RadiusCase{125, 100, true}, RadiusCase{126, 100, false},
                                RadiusCase{115, 120, true}, RadiusCase{118, 118, false}}) {
        // The qualified call runs the base class version, so the object is placed without going
        // through an override of the target's own.
        target->TObject::SetPosition(c.x, c.y, true);
        EXPECT_EQ(target->IsTargetReached(), c.reached) << c.x << "," << c.y;
    }

    TRoom* wobbly = LoadRoom("<object id='w' type='target' x='100' y='100' w='20' h='20' time='0.1' "
                             "continuesteps='1'/>\n");
    auto* w = Find<TTargetObject>(wobbly, "w");
    w->Start(0, 0, 0);
    // Ten seconds is time for about a hundred steps of 0.1 seconds, far more than the eight of one
    // round, so stopping after a full round would be noticed.
    Run(wobbly, 10.0f);
    EXPECT_TRUE(w->IsActive()) << "it never rests";
}

// A text object as the finder sees it: kind 68 and a text to set.
class FakeText : public TObject
{
public:
    int GetKind() const override { return 68; }
    // Keeps the string just as it arrives, so a test can compare what the finder wrote without a
    // real text widget.
    void SetText(const std::string& value) override { text = value; }
    std::string text;
};

// Two points 200 apart and a one-second step, so half a second moves the finder by 100. The
// counter starts at 2 of 5 and sits 5 right and 30 below the finder's position.
std::string Finder()
{
    return "<object id='f' type='finder_mover' w='20' h='20' cob='1' poss='100,100;300,100' time='1' count='5' "
           "curcount='2' textx='5' texty='30' onclick='1'/>\n";
}

TEST_F(ItemKinds, FinderShowsItsCounterAndIgnoresClicks)
{
    TRoom* room = LoadRoom(Finder());
    auto* finder = Find<TFinderMoverObject>(room, "f");
    ASSERT_NE(finder, nullptr);
    auto* text = new FakeText();
    finder->AddChild(text);
    // The child was added after the room had been loaded, so the first-enter call is made by hand
    // once the text is in place. The counter and its position, 100+5 and 100+30, are checked
    // straight after.
    finder->OnFirstEnter();
    EXPECT_EQ(text->text, "2/5");
    EXPECT_EQ(text->RawX(), 105.0f);
    EXPECT_EQ(text->RawY(), 130.0f);
    Click(room, 110, 110);
    Run(room, 0.5f);
    // The finder's markup sets onclick to 1, and still the click moves nothing; the step has to
    // come from Start.
    EXPECT_EQ(finder->RawX(), 100.0f) << "clicks never step a finder";
    finder->Start(0, 0, 0);
    Run(room, 0.5f);
    EXPECT_EQ(finder->RawX(), 200.0f);
    EXPECT_EQ(text->RawX(), 205.0f) << "the counter goes with it";
}

// The counter is written into the finder's text object child.
TEST_F(ItemKinds, FinderWritesItsTextChild)
{
    // The same counter with a real text object nested in the room file. No child is added and no
    // first-enter call is made by the test, so loading the room must already replace the "-" with
    // the count.
    TRoom* room = LoadRoom("<object id='f' type='finder_mover' w='20' h='20' poss='100,100' count='7' "
                           "curcount='3' textx='4' texty='25'><object id='t' type='text_obj'>"
                           "<object type='text' name='text' x='0' y='0' w='60' h='20' text='-'/></object>"
                           "</object>\n");
    auto* text = dynamic_cast<TTextObject*>(room->FindObjectById("t"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->Widget(), nullptr);
    EXPECT_EQ(text->Widget()->text, u"3/7");
    EXPECT_EQ(text->RawX(), 104.0f);
    EXPECT_EQ(text->RawY(), 125.0f);
}

// The finder's saved state is the mover's: reloaded mid-step it goes on.
TEST_F(ItemKinds, FinderSavesItsSteps)
{
    TRoom* room = LoadRoom(Finder());
    auto* finder = Find<TFinderMoverObject>(room, "f");
    finder->AddChild(new FakeText());
    // Differs from the curcount of 2 in the markup, so the "3/5" seen after loading can only come
    // from the saved bytes.
    finder->mFound = 3;
    finder->Start(0, 0, 0);
    Run(room, 0.5f);
    const std::vector<uint8_t> bytes = SaveBytes(room);

    TRoom* again = LoadRoom(Finder());
    auto* restored = Find<TFinderMoverObject>(again, "f");
    auto* text = new FakeText();
    // Added before the bytes are loaded, so that the restored count has a text to go into and both
    // finders hold the same children when their saves are compared.
    restored->AddChild(text);
    LoadBytes(again, bytes);
    EXPECT_EQ(text->text, "3/5");
    EXPECT_EQ(restored->RawX(), 200.0f);
    // Saving again at once must give the same bytes; this has to come before the next Run, which
    // changes the position.
    EXPECT_EQ(SaveBytes(again), bytes);
    Run(again, 0.5f);
    EXPECT_EQ(restored->RawX(), 300.0f);
}

// Builds an arc mover that plays from the start, which is why the arc tests call no Start. The
// default rectangle gives a circle of radius 50 around (150,150), and "show done" marks the end of
// the last lap.
std::string Arc(const std::string& attributes, const std::string& rect = "rectW='100' rectH='100'",
                const std::string& sweep = "sweepAngle='90'")
{
    return "<object id='a' type='arc_mover' w='10' h='10' rectX='100' rectY='100' startAngle='0' play='1' "
           "vae='done' " +
           rect + " " + sweep + " " + attributes + "/>\n";
}

TEST_F(ItemKinds, ArcLapsAsAsked)
{
    struct LapCase
    {
        const char* loop;
        // Zero doubles as "never" because reportedAt also starts at zero and keeps that value when
        // no report comes, so one comparison serves every case.
        float endsAt; // seconds; 0 for never
    };
    for (const LapCase& c : {LapCase{"1", 1.0f}, LapCase{"2", 2.0f}, LapCase{"3", 3.0f}, LapCase{"5", 5.0f},
                             LapCase{"-1", 0.0f}}) {
        SCOPED_TRACE(c.loop);
        TRoom* room = LoadRoom(Arc(std::string("time='1' loop='") + c.loop + "'"));
        float reportedAt = 0.0f;
        int reports = 0;
        // The loop goes on after the report, so a mover that reported again on a later lap would
        // push the count above one. The updates must span at least the five seconds of the longest
        // case.
        for (int i = 1; i <= 160; ++i) {
            room->Update(kStep);
            const int n = Count(recorder.Take(), "show done");
            // Only the first report sets the time; later ones would just add to the count.
            if (n > 0 && reports == 0)
                reportedAt = static_cast<float>(i) * kStep;
            reports += n;
        }
        EXPECT_EQ(reports, c.endsAt > 0.0f ? 1 : 0);
        EXPECT_FLOAT_EQ(reportedAt, c.endsAt);
    }
}

// A run of three one-second laps saved half way through its second lap: the
// restored mover stands where it was and keeps the laps it has done, so the
// current lap and one more run before the report, as in a run never saved.
TEST_F(ItemKinds, ArcRestoredKeepsTheLapsItHasDone)
{
    const std::string xml = Arc("time='1' loop='3'", "rectW='100' rectH='100'", "sweepAngle='360'");
    TRoom* room = LoadRoom(xml);
    Run(room, 1.5f);
    ASSERT_EQ(Find<TArcMoverObject>(room, "a")->mMotion.laps, 1);
    const std::vector<uint8_t> bytes = SaveBytes(room);
    TRoom* again = LoadRoom(xml);
    LoadBytes(again, bytes);
    auto* arc = Find<TArcMoverObject>(again, "a");
    EXPECT_EQ(arc->mMotion.laps, 1);
    EXPECT_FLOAT_EQ(arc->mMotion.elapsed, 0.5f);
    // Empties the record, so that lines left from before or during loading are not taken for the
    // report timed below.
    recorder.Take();
    float reportedAt = 0.0f;
    for (int i = 1; i <= 64; ++i) {
        again->Update(kStep);
        if (Count(recorder.Take(), "show done") > 0 && reportedAt == 0.0f)
            reportedAt = static_cast<float>(i) * kStep;
    }
    // Half a second is left of the second lap and the third takes one more. A restored mover that
    // forgot its finished lap would report a second later, at 2.5.
    EXPECT_FLOAT_EQ(reportedAt, 1.5f);
}

// Each case runs a fresh arc for a set time and compares its place with a point worked out from
// the rectangle. Angle 0 is the leftmost point, and a clockwise quarter ends at the top.
TEST_F(ItemKinds, ArcPathAndDirections)
{
    struct PathCase
    {
        const char* name;
        const char* attributes;
        const char* rect;
        const char* sweep;
        float seconds;
        int x, y;
    };
    const char* square = "rectW='100' rectH='100'";
    const char* quarter = "sweepAngle='90'";
    // On the circle, 45 degrees gives 150 - 50 * 0.707, about 114.6; counter-clockwise the
    // expected place is directly opposite, about 185.4. A rectangle with one side zero is a line
    // instead: half the lap gives half the side, so 100 becomes 150 or 200. With both sides zero
    // the mover stays on the corner.
    const PathCase cases[] = {
        {"CircleQuarter", "time='1'", square, quarter, 1.0f, 150, 100},
        {"CircleEighthClockwise", "time='1'", square, quarter, 0.5f, 114, 114},
        {"CounterClockwise", "time='1' clockwise='0'", square, quarter, 0.5f, 185, 185},
        {"WideEllipseTop", "time='1'", "rectW='200' rectH='100'", quarter, 1.0f, 200, 100},
        {"TimeZeroStaysOnThePath", "time='0'", square, quarter, 0.5f, 100, 150},
        {"FlatRectangle", "time='1'", "rectW='100' rectH='0'", quarter, 0.5f, 150, 100},
        {"FlatRectangleEnd", "time='1' loop='-1'", "rectW='100' rectH='0'", "sweepAngle='360'", 1.0f, 100, 100},
        {"NoRectangle", "time='1'", "rectW='0' rectH='0'", quarter, 0.5f, 100, 100},
        {"TallRectangle", "time='1'", "rectW='0' rectH='200'", quarter, 0.5f, 100, 200},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRoom* room = LoadRoom(Arc(c.attributes, c.rect, c.sweep));
        auto* arc = Find<TArcMoverObject>(room, "a");
        ASSERT_NE(arc, nullptr);
        Run(room, c.seconds);
        // The expected points are whole numbers with the fraction dropped, 114 for 114.6, so a
        // tolerance of one unit is needed.
        EXPECT_NEAR(arc->RawX(), static_cast<float>(c.x), 1.0f);
        EXPECT_NEAR(arc->RawY(), static_cast<float>(c.y), 1.0f);
    }
}

// The collect effect a host would show, recorded.
class RecordingRegistry : public GameSpaceRegistry
{
public:
    // Writes position, message, value and item id into one line. Picture and scale are left out,
    // so the tests do not depend on them.
    void StartCollectEffect(int x, int y, const std::string& picture, float scale, const std::string& message,
                            int value, const std::string& itemId) override
    {
        (void)picture;
        (void)scale;
        lines.push_back("start " + std::to_string(x) + "," + std::to_string(y) + " " + message + " " +
                        std::to_string(value) + " " + itemId);
    }
    void CollectEffectDone(const std::string& itemId) override { lines.push_back("done " + itemId); }
    std::vector<std::string> lines;
};

class Collections : public ItemKinds
{
protected:
    // The list and the registry pointer outlive a single test. The pointer must be reset because a
    // test passes the address of a local registry, which is already gone when this runs; the base
    // teardown follows last.
    void TearDown() override
    {
        CollectionList().clear();
        SetGameSpaceRegistry(nullptr);
        ItemKinds::TearDown();
    }
    // Chosen to cover the mixed states: "gems" has one item collected and one not, "shells" has
    // nothing collected. The values 5, 7 and 3 differ, so a sum shows which item was counted.
    static void FillList()
    {
        CollectionList() = {{"gems", "img/gems", {{"pearl", "img/pearl", 5, false}, {"ruby", "img/ruby", 7, true}}},
                            {"shells", "img/shells", {{"conch", "img/conch", 3, false}}}};
    }
};

// Two objects at different places name the same item, so picking up one can be told apart from
// picking up the other.
const char* const kPickups =
    "<object id='c1' type='collection_item' iid='conch' x='100' y='100' w='20' h='20' cob='1'/>\n"
    "<object id='c2' type='collection_item' iid='conch' x='200' y='100' w='20' h='20' cob='1'/>\n";

TEST_F(Collections, PickingUpWithoutListOrRegistry)
{
    TRoom* room = LoadRoom(kPickups);
    EXPECT_FALSE(Click(room, 110, 110)) << "no list: the press is not taken";
    FillList();
    EXPECT_TRUE(Click(room, 110, 110)) << "no registry: no effect, but the item is taken";
    EXPECT_TRUE(FindCollectionItem("conch")->collected);
    EXPECT_EQ(profile.mCounter, 3);
    // The picked object hides itself, while its twin must stay pressable for the next click.
    EXPECT_FALSE(room->FindObjectById("c1")->IsVisible());
    EXPECT_TRUE(Click(room, 210, 110));
    EXPECT_EQ(profile.mCounter, 6) << "a second object naming the item adds its value again";
    EXPECT_FALSE(room->FindObjectById("c2")->IsVisible());
}

TEST_F(Collections, PickingUpStartsTheCollectEffect)
{
    RecordingRegistry registry;
    SetGameSpaceRegistry(&registry);
    FillList();
    TRoom* room = LoadRoom(kPickups);
    EXPECT_TRUE(Click(room, 110, 110));
    // 110,110 is both the click and the centre of the 20 by 20 object. The message is a fixed
    // prefix followed by the item id.
    EXPECT_EQ(registry.lines, std::vector<std::string>{"start 110,110 CollectionEffectDoneconch 3 conch"});
    // Stands in for the end of the effect. Posting only queues the message; the Update below
    // delivers it, and the picked-up item then tells the registry that it is done.
    TMessageManager::Instance()->Post("CollectionEffectDoneconch", 0.0f);
    TMessageManager::Instance()->Update(0.1f);
    EXPECT_EQ(registry.lines.back(), "done conch");
}

TEST_F(Collections, NotesShowWhatIsCollected)
{
    const char* notes = "<object id='gems' type='note_collection' x='10' y='10' w='20' h='20'/>\n"
                        "<object id='shells' type='note_collection' x='40' y='10' w='20' h='20'/>\n"
                        "<object id='ruby' type='note_collection_item' x='10' y='40' w='20' h='20'/>\n"
                        "<object id='pearl' type='note_collection_item' x='40' y='40' w='20' h='20'/>\n";
    // Loaded while the list is still empty. The notes are loaded afresh after the list is filled,
    // so both looks are checked from the start.
    TRoom* empty = LoadRoom(notes);
    for (const char* id : {"gems", "shells", "ruby", "pearl"})
        EXPECT_EQ(empty->FindObjectById(id)->alpha, 0.0f) << id << ": unseen without a list";

    FillList();
    TRoom* room = LoadRoom(notes);
    // One collected item out of two is enough for the full alpha; a collection with none is dimmed
    // to 0.3.
    EXPECT_FLOAT_EQ(room->FindObjectById("gems")->alpha, 1.0f);
    EXPECT_FLOAT_EQ(room->FindObjectById("shells")->alpha, 0.3f);
    room->FindObjectById("shells")->SetAlpha(0.5f);
    // The dimming is a factor on the alpha that is set: 0.5 * 0.3 gives 0.15.
    EXPECT_FLOAT_EQ(room->FindObjectById("shells")->alpha, 0.15f);
    auto* ruby = Find<TNoteCollectionItemObject>(room, "ruby");
    auto* pearl = Find<TNoteCollectionItemObject>(room, "pearl");
    EXPECT_FLOAT_EQ(ruby->alpha, 1.0f);
    EXPECT_FLOAT_EQ(pearl->alpha, 0.3f);
    ruby->OnHoverEnter(20, 50);
    pearl->OnHoverEnter(50, 50);
    // A quarter of a second must be enough for the value text to fade in fully, and later to fade
    // out again.
    Run(room, 0.25f);
    EXPECT_FLOAT_EQ(ruby->mValueText->alpha, 1.0f);
    EXPECT_FLOAT_EQ(pearl->mValueText->alpha, 0.0f) << "an item not collected shows no value";
    ruby->OnHoverLeave(0, 0);
    Run(room, 0.25f);
    EXPECT_FLOAT_EQ(ruby->mValueText->alpha, 0.0f);
}

struct RoundCase
{
    const char* name;
    std::string xml;
    // True when the test has to call Start itself. The arc is false because its markup already
    // sets play.
    bool start;
};

// One object of each kind, shared by the round-trip test and the damage test, so a new row is
// covered by both.
std::vector<RoundCase> RoundCases()
{
    // The common id lets both tests find the object in the same way, and the box puts the click at
    // 110,110 inside it.
    const std::string box = " id='o' x='100' y='100' w='20' h='20' cob='1' ";
    return {
        {"HiddenFade", "<object type='hidden' speed='1'" + box + "/>", true},
        {"HiddenFlipFlop", "<object type='hidden' animtype='flipflop' minalpha='0.2' speed='1'" + box + "/>", true},
        {"HiddenFlash", "<object type='hidden' animtype='flash' speed='0.5'" + box + "/>", true},
        {"DoubleScore", "<object type='doublescore'" + box + "/>", false},
        {"Cadr", "<object type='cadrobj' frames='4' speed='0.1'" + box + "/>", false},
        {"DoubleScoreCounter", "<object type='doublescorecounter' frames='4' speed='0.1' time='3'" + box + "/>",
         true},
        {"CadrItems", "<object type='cadritemsobj' speed='0.2' count='-1'" + box +
                          "><object id='k0'/><object id='k1'/><object id='k2'/></object>",
         true},
        {"Mover", "<object type='mover' poss='100,100;200,150;50,50' time='1' continuesteps='1'" + box + "/>", true},
        {"Target", "<object type='target' time='0.3' continuesteps='1'" + box + "/>", true},
        {"Finder", "<object type='finder_mover' poss='100,100;200,150' time='1' curcount='1' count='4'" + box + "/>",
         true},
        {"Arc", "<object type='arc_mover' rectX='10' rectY='10' rectW='200' rectH='80' startAngle='30' "
                "sweepAngle='300' time='2' loop='3' play='1'" + box + "/>",
         false},
        {"CollectionItem", "<object type='collection_item' iid='x'" + box + "/>", false},
        {"NoteCollection", "<object type='note_collection'" + box + "/>", false},
        {"NoteCollectionItem", "<object type='note_collection_item'" + box + "/>", false},
    };
}

// Every kind saved mid-animation, loaded into the same room and saved again
// gives the same bytes.
TEST_F(ItemKinds, SaveLoadSaveIsIdenticalMidAnimation)
{
    for (const RoundCase& c : RoundCases()) {
        SCOPED_TRACE(c.name);
        TRoom* room = LoadRoom(c.xml);
        ASSERT_NE(room->FindObjectById("o"), nullptr);
        if (c.start)
            room->FindObjectById("o")->Start(0, 0, 0);
        // Short enough to stop inside the mover's one-second step and the arc's two-second lap.
        Run(room, 0.3125f);
        const std::vector<uint8_t> bytes = SaveBytes(room);
        TRoom* again = LoadRoom(c.xml);
        // The second room is not started by the test, so anything that Start or the run changed
        // has to come back from the bytes.
        LoadBytes(again, bytes);
        EXPECT_EQ(SaveBytes(again), bytes);
    }
}

// Cut short or damaged saves of every kind load without reaching outside
// their data, and the room goes on running.
TEST_F(ItemKinds, DamagedStatesLoadSafely)
{
    for (const RoundCase& c : RoundCases()) {
        SCOPED_TRACE(c.name);
        TRoom* room = LoadRoom(c.xml);
        if (c.start)
            room->FindObjectById("o")->Start(0, 0, 0);
        Run(room, 0.3125f);
        const std::vector<uint8_t> bytes = SaveBytes(room);
        // Begins with an empty save and grows by five bytes a round. The same room takes every
        // load, so each one meets the state the previous load left behind.
        for (size_t cut = 0; cut < bytes.size(); cut += 5) {
            std::vector<uint8_t> damaged(bytes.begin(), bytes.begin() + static_cast<long>(cut));
            LoadBytes(room, damaged);
            // Running after each load makes the updates use the loaded numbers, since a bad index
            // or count may show only then.
            Run(room, 0.125f);
            damaged = bytes;
            // Keeps the full length but changes every eleventh byte from the cut on: a cut of 10
            // alters bytes 10, 21, 32 and so on. The mask is not zero, so each chosen byte really
            // changes.
            for (size_t i = cut; i < damaged.size(); i += 11)
                damaged[i] = static_cast<uint8_t>(damaged[i] ^ 0xA5);
            LoadBytes(room, damaged);
            Run(room, 0.125f);
            Click(room, 110, 110);
        }
    }
}

// Out-of-range numbers in a room file keep every position finite and every
// sum within its type.
TEST_F(ItemKinds, HostileAttributesStayBounded)
{
    // The numbers sit at or past the ends of a 32-bit int, so adding a position to a width could
    // overflow. Among the others are nan, inf, a point without a y, negative times, and a lap so
    // short that one update spans more laps than an int can count.
    const char* rooms[] = {
        "<object id='o' type='arc_mover' rectX='2000000000' rectY='-2147483648' rectW='2147483647' "
        "rectH='-2147483648' startAngle='nan' sweepAngle='1e30' time='0.5' loop='-1' play='1'/>",
        "<object id='o' type='arc_mover' rectW='100' rectH='50' startAngle='-1e38' sweepAngle='inf' time='1e-30' "
        "loop='2147483647' play='1'/>",
        "<object id='o' type='mover' w='20' h='20' cob='1' poss='99999999999,5;-2147483648,2147483647;1' "
        "time='0.1;nan;-3' continuesteps='1' active='1'/>",
        "<object id='o' type='target' x='2000000000' y='-2000000000' maxradius='2147483647' targetradius='-5' "
        "time='0.1' continuesteps='1' active='1'/>",
        "<object id='o' type='hidden' speed='-1e30' maxalpha='1e38' minalpha='-1e38' animtype='flashrepeat' "
        "pause='-1'/>",
        "<object id='o' type='cadritemsobj' speed='-1' count='-7' active='1'><object id='k'/></object>",
    };
    for (const char* xml : rooms) {
        SCOPED_TRACE(xml);
        TRoom* room = LoadRoom(xml);
        TObject* object = room->FindObjectById("o");
        ASSERT_NE(object, nullptr);
        // Start is called for every object, including those already playing or active from their
        // markup.
        object->Start(0, 0, 0);
        Run(room, 2.0f);
        // isfinite rejects both nan and infinity, which would otherwise carry on into each later
        // position.
        EXPECT_TRUE(std::isfinite(object->RawX()) && std::isfinite(object->RawY()));
        Click(room, 10, 10);
    }
}

} // namespace
