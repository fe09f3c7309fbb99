// The decoration and container kinds in rooms: each type string builds its
// class with its kind id; containers route the mouse; sound kinds play on
// time; clouds stay bounded and cover their area; lights stay within their
// bounds; morphs, animations, trajectory images and rotators follow their
// timing; and every kind saves and restores itself byte for byte.
#include "DecorFixture.h"

#include "scene/SceneFactories.h"
#include "scene/objects/AnimObjects.h"
#include "scene/objects/CloudsObject.h"
#include "scene/objects/ContainerObjects.h"
#include "scene/objects/LightObjects.h"
#include "scene/objects/MorphingObjects.h"
#include "scene/objects/ParticleObject.h"
#include "scene/objects/RotatorObjects.h"
#include "scene/objects/SoundObjects.h"
#include "scene/objects/TrajectoryImageObject.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

// 1/64 has an exact binary form, so the steps add up without rounding. RunRoom turns seconds into
// the nearest whole number of steps: 0.25 s is 16 steps, while 0.1 s is 6 steps, or 0.094 s. The
// tolerances in the timed tests have to absorb that difference.
constexpr float kDecorStep = 1.0f / 64.0f;

// The speeds are zero, so a particle stays where it was emitted and its position tells which area
// it came from. A particle lives for 0.5 s, long enough for the tests to find some alive after a
// short run.
const char* const kSparkIni = "[Default]\nImageFile=img/spark.png\nnEmission=60\nfLifetime=-1\n"
                              "fParticleLifeMin=0.5\nfParticleLifeMax=0.5\nfSpeedMin=0\nfSpeedMax=0\n"
                              "colColorStartR=1\ncolColorStartG=1\ncolColorStartB=1\ncolColorStartA=1\n"
                              "colColorEndR=1\ncolColorEndG=1\ncolColorEndB=1\ncolColorEndA=1\nfSizeVar=0\n";

// One row of the table of types. The type string also serves as the object's id in the test room,
// so it has to be unique among the rows.
struct KindCase
{
    const char* type;
    int kind;
    std::function<bool(TObject*)> isClass;
};

// Wraps a dynamic_cast in a std::function so that rows for different classes fit in one table. A
// class derived from Kind passes as well, and a null pointer gives false.
template <class Kind> std::function<bool(TObject*)> Is()
{
    return [](TObject* o) { return dynamic_cast<Kind*>(o) != nullptr; };
}

// Loads one bare object of each listed type into a single room, then checks the class, the kind
// the object reports and the kind the factory table holds for the type. The two kinds are kept in
// separate places and have to agree.
TEST_F(DecorRoom, EveryTypeBuildsItsClassWithItsKind)
{
    // Some kinds are shared: group and fgroup both report 42, light_obj and fading_video both 58,
    // morph_obj and double_morph_obj both 51. The kind alone does not identify the class, so each
    // row checks both.
    const KindCase cases[] = {
        {"transp", 40, Is<TTransparentObject>()},
        {"bring_to_top", 41, Is<TBringToTopObject>()},
        {"group", 42, Is<TGroupObject>()},
        {"fgroup", 42, Is<TFoudedGroupObject>()},
        {"me_group", 55, Is<TMouseEventsGroup>()},
        {"sound_obj", 54, Is<TSoundObject>()},
        {"delay_loops_sound", 62, Is<TDelayLoopsSoundObject>()},
        {"particle", 47, Is<TParticleObject>()},
        {"cloud", 0, Is<TCloudsObject>()},
        {"light_obj", 58, Is<TLightObject>()},
        {"fading_video", 58, Is<TLightObject>()},
        {"uv_obj", 57, Is<TUVObject>()},
        {"uvspin_obj", 59, Is<TUVSpinObject>()},
        {"morph_obj", 51, Is<TMorphingObject>()},
        {"double_morph_obj", 51, Is<TDoubleMorphingObject>()},
        {"morph_obj2", 52, Is<TMorphingObject2>()},
        {"anim", 11, Is<TAnimObject>()},
        {"animlinemover", 12, Is<TLineMovingAnimObject>()},
        {"animfile", 39, Is<TAnimFileObject>()},
        {"focuser", 60, Is<TFocuserObject>()},
        {"udflex", 25, Is<TUDFlexibleObject>()},
        {"trajectorymovercadr2", 0, Is<TrajectoryMoverCadrImage2Object>()},
        {"asterix", 14, Is<TAsterixObject>()},
        {"rotator", 46, Is<TRotatorObject>()},
    };
    // No attributes beyond id and type are given, so each kind also has to load from its defaults
    // alone, without pictures, sounds or points.
    std::string objects;
    for (const KindCase& c : cases)
        objects += std::string("<object id='") + c.type + "' type='" + c.type + "'/>\n";
    TRoom* room = Load(objects);
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.type);
        TObject* object = room->FindObjectById(c.type);
        // A missing object ends the test here, because the lines below dereference the pointer.
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(c.isClass(object));
        EXPECT_EQ(object->GetKind(), c.kind);
        EXPECT_EQ(FindObjectKind(c.type)->kind, c.kind);
    }
    // Kinds that report 0 count as plain objects; the others do not.
    EXPECT_TRUE(room->FindObjectById("cloud")->HasNoBehaviour());
    EXPECT_TRUE(room->FindObjectById("trajectorymovercadr2")->HasNoBehaviour());
    EXPECT_FALSE(room->FindObjectById("light_obj")->HasNoBehaviour());
}

// Gives each object only some of its attributes, so the checks cover both the values read from the
// XML and the constructor defaults that remain for the rest.
TEST_F(DecorRoom, KindAttributesOverTheConstructorDefaults)
{
    TRoom* room = Load("<object id='l' type='light_obj' mina='0.3' maxa='0.8' mint='2'/>"
                       "<object id='d' type='light_obj'/>"
                       "<object id='s' type='uvspin_obj' time='4' stime='2' asc='0' v2='3'/>"
                       "<object id='m' type='morph_obj' time='3' pause='1' max_alpha='0.5'/>"
                       "<object id='r' type='rotator' turns='0.5'/>"
                       "<object id='q' type='delay_loops_sound' sound='ding' delays='1,2.5,x' loop='-1'/>"
                       "<object id='c' type='cloud' rect='1,2,30,40' speed='5' up='1' setcliprect='0'/>");
    auto* l = Find<TLightObject>(room, "l");
    EXPECT_FLOAT_EQ(l->mLower, 0.3f);
    EXPECT_FLOAT_EQ(l->mUpper, 0.8f);
    EXPECT_FLOAT_EQ(l->mShortest, 2.0f);
    // maxt and da are absent, so the longest step stays at 1 and the step size at 0.2. Loading
    // does not reorder the pair: the shortest time of 2 stands above the longest of 1.
    EXPECT_FLOAT_EQ(l->mLongest, 1.0f);
    EXPECT_FLOAT_EQ(l->mStepSize, 0.2f);
    auto* d = Find<TLightObject>(room, "d");
    EXPECT_FLOAT_EQ(d->mUpper, 1.0f);
    auto* s = Find<TUVSpinObject>(room, "s");
    EXPECT_FLOAT_EQ(s->mPeriod, 4.0f);
    EXPECT_FALSE(s->mAscending);
    EXPECT_FLOAT_EQ(s->mBaseV2, 3.0f);
    // The wait given by stime runs from loading, without a Start.
    EXPECT_TRUE(s->mDelayTimer.mActive);
    auto* m = Find<TMorphingObject>(room, "m");
    EXPECT_FLOAT_EQ(m->mMorphTime, 3.0f);
    EXPECT_FLOAT_EQ(m->mPauses->second, 1.0f);
    EXPECT_FLOAT_EQ(m->mMaxAlpha, 0.5f);
    EXPECT_TRUE(m->mActive);
    // Without a time attribute the field holds -1 as a mark for "not given".
    // RotatorTurnsThenReportsOnce shows that such a rotator then turns in one second.
    EXPECT_FLOAT_EQ(Find<TRotatorObject>(room, "r")->mTime, -1.0f);
    auto* q = Find<TDelayLoopsSoundObject>(room, "q");
    // An entry that is not a number becomes 0 and keeps its place in the list. A zero delay ends
    // the chain when it is reached, as DelayLoopsPlayOnTimeThenReport shows.
    EXPECT_EQ(q->mDelays, (std::vector<float>{1.0f, 2.5f, 0.0f}));
    EXPECT_EQ(q->mLoop, -1);
    auto* c = Find<TCloudsObject>(room, "c");
    // The rect attribute is x, y, width and height, so index 3 is the height and not a bottom
    // edge.
    EXPECT_EQ(c->mWorkRect[3], 40);
    EXPECT_TRUE(c->mWorkVertical);
    EXPECT_FALSE(c->mClip);
}

// ---- Containers ----------------------------------------------------------------

std::string DecorBox(const std::string& id, int x, const std::string& extra = "")
{
    // The boxes are 20 by 20 with their top at 0, so a press at y 5 hits one whenever x is within
    // 20 of its left edge. The extra text goes inside the tag and has to consist of attributes.
    return "<object id='" + id + "' x='" + std::to_string(x) + "' y='0' w='20' h='20' cob='1' " + extra + "/>";
}

// Puts two overlapping children into each kind of container and records which of them report one
// press. The container is only 1 by 1 and the press lies outside it, so the children are reached
// by routing, not through the container's own area.
TEST_F(DecorRoom, ContainersRoutePressesToTheirChildren)
{
    struct Case
    {
        const char* label;
        const char* type;
        const char* frame; // the container's extra attributes
        std::vector<std::string> reports;
    };
    // The rules differ by container: the later child alone, both in file order, or the first
    // alone. Hiding the container stops the routing in transp but not in me_group.
    const Case cases[] = {
        {"transp: the later child only", "transp", "", {"pressed b"}},
        {"hidden transp: nobody", "transp", "v='0'", {}},
        {"me_group: both children", "me_group", "", {"pressed a", "pressed b"}},
        {"hidden me_group still passes on", "me_group", "v='0'", {"pressed a", "pressed b"}},
        {"bring_to_top: the later child", "bring_to_top", "", {"pressed b"}},
        {"animfile: the first child only", "animfile", "", {"pressed a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TRoom* room = Load(std::string("<object id='frame' type='") + c.type + "' " + c.frame +
                           " x='0' y='0' w='1' h='1' cob='1'>" + DecorBox("a", 10) + DecorBox("b", 15) + "</object>");
        // Take empties the recorder. This call drops what loading and showing the room reported,
        // so that only the press is compared.
        recorder.Take();
        // Box a spans x 10 to 30 and box b spans 15 to 35, so x 18 lies in both and the container
        // has to choose.
        room->OnMouseDown(MouseAt(18, 5));
        room->OnMouseUp(MouseAt(18, 5));
        std::vector<std::string> children;
        // The container may report the press for itself too. That line is left out because the
        // table lists the children's reports only.
        for (const std::string& line : recorder.Take())
            if (line != "pressed frame")
                children.push_back(line);
        EXPECT_EQ(children, c.reports);
    }
}

// A press moves the child under it to the end of the child list and leaves the others in their
// order. The press alone does this; no release is sent.
TEST_F(DecorRoom, BringToTopLiftsThePressedChild)
{
    TRoom* room = Load("<object id='frame' type='bring_to_top'>" + DecorBox("a", 0) + DecorBox("b", 30) + DecorBox("c", 60) +
                       "</object>");
    TObject* frame = room->FindObjectById("frame");
    // Joins the children's ids in list order, so that an order can be compared as one short
    // string.
    auto order = [&] {
        std::string ids;
        for (const auto& child : frame->Children())
            ids += child->name;
        return ids;
    };
    room->OnMouseDown(MouseAt(5, 5));
    EXPECT_EQ(order(), "bca");
    room->OnMouseDown(MouseAt(5, 5));
    EXPECT_EQ(order(), "bca") << "the last child stays last";
    room->OnMouseDown(MouseAt(35, 5));
    // Box b starts at x 30, so this press takes b out of "bca" and appends it, giving "cab".
    EXPECT_EQ(order(), "cab");
}

// Restored, the children come back in the order the presses gave them, each
// with its own state (they are saved in the file's order).
TEST_F(DecorRoom, BringToTopRestoresItsOrderAndEachChildsState)
{
    // Each child carries a different attribute: a click limit, a lock, a half alpha. If a state
    // were restored into the wrong child after the reordering, the checks below would see it.
    const std::string xml = "<object id='frame' type='bring_to_top'>" + DecorBox("a", 0, "maxclicks='3'") +
                            DecorBox("b", 30, "l='1'") + DecorBox("c", 60, "a='0.5'") + "</object>";
    auto order = [](TRoom* room) {
        std::string ids;
        for (const auto& child : room->FindObjectById("frame")->Children())
            ids += child->name;
        return ids;
    };
    TRoom* room = Load(xml);
    room->OnMouseDown(MouseAt(5, 5));
    ASSERT_EQ(order(room), "bca");
    TBufferBin state;
    room->SaveState(state);

    // Into a frame whose presses gave it another order.
    TRoom* again = Load(xml);
    // Pressing a turns "abc" into "bca", and pressing c then gives "bac". The target frame so has
    // neither the file's order nor the saved one when the state is loaded.
    again->OnMouseDown(MouseAt(5, 5));
    again->OnMouseDown(MouseAt(65, 5));
    ASSERT_EQ(order(again), "bac");
    again->LoadState(state);
    EXPECT_EQ(order(again), "bca");
    // Only a has a click limit, so its counter is 0, while c, without one, holds -1. The pair
    // shows that each counter went back to its own child.
    EXPECT_EQ(again->FindObjectById("a")->mClickCounter, 0);
    EXPECT_EQ(again->FindObjectById("a")->alpha, 1.0f);
    EXPECT_FALSE(again->FindObjectById("a")->IsLocked());
    EXPECT_TRUE(again->FindObjectById("b")->IsLocked());
    EXPECT_EQ(again->FindObjectById("c")->alpha, 0.5f);
    EXPECT_EQ(again->FindObjectById("c")->mClickCounter, -1);
    TBufferBin second;
    again->SaveState(second);
    // Saving again has to give the same bytes, which holds only if the order and the children's
    // states were both restored completely.
    EXPECT_EQ(second.Data(), state.Data());

    // An order naming a child twice is not this frame's: the file's order.
    TObject* frame = again->FindObjectById("frame");
    // Builds a damaged state by hand: the plain object part first, written by the qualified base
    // call, then the order that the frame reads after it.
    TBufferBin damaged;
    frame->TObject::SaveState(damaged);
    // The first value is the number of children, 3, and the rest are child indices, each written
    // as four bytes with the lowest first. Index 1 appears twice and index 2 is missing, so the
    // list is not a permutation. The frame has to reject it whole; applying it would duplicate one
    // child and lose another.
    for (int32_t v : {3, 1, 1, 0})
        for (int i = 0; i < 4; ++i)
            damaged.WriteByte(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    frame->LoadState(damaged);
    EXPECT_EQ(order(again), "abc");
}

// A group passes its lock, its visibility and its cursor on to its children. The cursor depends on
// the attributes: with tool alone the children get "tool", while an explicit cursor takes
// precedence over the tool.
TEST_F(DecorRoom, GroupsSpreadLockVisibilityAndCursor)
{
    TRoom* room = Load("<object id='g' type='group' tool='key'>" + DecorBox("a", 0) + DecorBox("b", 30) +
                       "</object><object id='h' type='group' tool='key' cursor='hand'>" + DecorBox("c", 0) +
                       "</object>");
    auto* g = Find<TGroupObject>(room, "g");
    EXPECT_EQ(g->Children()[0]->mCursorName, "tool");
    EXPECT_EQ(room->FindObjectById("h")->Children()[0]->mCursorName, "hand");
    g->Lock();
    for (const auto& child : g->Children())
        EXPECT_TRUE(child->mLocked);
    g->Unlock();
    g->SetVisible(false);
    for (const auto& child : g->Children())
        EXPECT_FALSE(child->visible);
}

// Both children allow a single click. The group stays silent after the first is used up and
// reports once the second is too. Box x stands apart at x 200, locked, only to be the target that
// uae names.
TEST_F(DecorRoom, FoundedGroupReportsOnceEveryChildIsUsed)
{
    TRoom* room = Load("<object id='f' type='fgroup' w='100' h='20' cob='1' uae='x'>" + DecorBox("a", 0, "maxclicks='1'") +
                       DecorBox("b", 30, "maxclicks='1'") + "</object>" + DecorBox("x", 200, "l='1'"));
    recorder.Take();
    // Presses, releases and returns only the unlock lines recorded since the last call, so the
    // "pressed" lines of the boxes do not disturb the comparison.
    auto pressAt = [&](int x) {
        room->OnMouseDown(MouseAt(x, 5));
        room->OnMouseUp(MouseAt(x, 5));
        std::vector<std::string> out;
        for (const std::string& line : recorder.Take())
            if (line.rfind("unlock", 0) == 0)
                out.push_back(line);
        return out;
    };
    EXPECT_TRUE(pressAt(5).empty());
    EXPECT_EQ(pressAt(35), std::vector<std::string>{"unlock x"});
    // Box x is already unlocked by now, yet the report comes again: the group does not remember
    // that it has reported.
    EXPECT_EQ(pressAt(35), std::vector<std::string>{"unlock x"}) << "and again on every later press";
}

// ---- Sound -----------------------------------------------------------------------

TEST_F(DecorRoom, DelayLoopsPlayOnTimeThenReport)
{
    // soundTimes are seconds since Start, and reports tells whether the uae target is unlocked
    // within the run.
    struct Case
    {
        const char* label;
        const char* attributes;
        std::vector<float> soundTimes;
        bool reports;
    };
    // Delays are gaps between sounds, not moments: '1,2' sounds at 1 and at 1 + 2 = 3. Looping
    // endlessly, the list starts over from there, at 4, 6 and 7. With '1,0,5' the zero gap stops
    // everything after the first sound, so neither the 5 nor the report is reached.
    const Case cases[] = {
        {"once", "delays='1,2' loop='1'", {1.0f, 3.0f}, true},
        {"endless", "delays='1,2' loop='-1'", {1.0f, 3.0f, 4.0f, 6.0f, 7.0f}, false},
        {"a zero delay ends the chain", "delays='1,0,5'", {1.0f}, false},
        {"no delays", "", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TRoom* room = Load(std::string("<object id='q' type='delay_loops_sound' sound='ding' uae='x' ") +
                           c.attributes + "/>" + DecorBox("x", 200, "l='1'"));
        TObject* q = room->FindObjectById("q");
        recorder.Take();
        q->Start(0, 0, 0);
        std::vector<float> times;
        bool reported = false;
        // A quarter second has an exact binary form, so i * dt can be compared with the table
        // without a tolerance. Thirty such steps make 7.5 s, which is past the last expected sound
        // at 7.
        const float dt = 0.25f;
        for (int i = 1; i <= 30; ++i) {
            room->Update(dt);
            for (const std::string& line : recorder.Take()) {
                if (line == "sound ding")
                    times.push_back(static_cast<float>(i) * dt);
                if (line == "unlock x")
                    reported = true;
            }
        }
        times.resize(std::min(times.size(), c.soundTimes.size()));
        EXPECT_EQ(times, c.soundTimes);
        EXPECT_EQ(reported, c.reports);
    }
}

// A sound object needs two conditions, a shown room and an unlocked object, and plays when the
// second of them comes true. The locked one stays silent on Show and sounds on Unlock.
TEST_F(DecorRoom, SoundObjectPlaysWhenShownAndUnlocked)
{
    TRoom* room = Load("<object id='birds' type='sound_obj'/><object id='wind' type='sound_obj' l='1'/>");
    // Load has already shown the room once. Hiding it and emptying the recorder lets the next Show
    // be observed by itself.
    room->Hide();
    recorder.Take();
    room->Show();
    const std::vector<std::string> shown = recorder.Take();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "sound birds"), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "sound wind"), shown.end());
    room->FindObjectById("wind")->Unlock();
    // Comparing the whole list also checks that unlocking one object does not replay the other.
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"sound wind"});
}

// ---- Particles and clouds ----------------------------------------------------

TEST_F(DecorRoom, ParticleEmitsAfterStartFromItsOutline)
{
    // Two particle objects use the same description but different sources: p gives points and
    // emits from that polygon, r gives none and emits from the rectangle of its x, y, w and h.
    ASSERT_TRUE(WriteAsset(fx, "fx/spark.ini", kSparkIni));
    WriteSolidPng("img/spark.png", 4, 4, Rgba{255, 255, 255, 255});
    TRoom* room = Load("<object id='p' type='particle' particle='fx/spark.ini' points='10.10;30.10;20.30'"
                       " particletype='1'/><object id='r' type='particle' particle='fx/spark.ini' x='20' y='30' w='10'"
                       " h='6'/>");
    auto* p = Find<TParticleObject>(room, "p");
    EXPECT_EQ(p->mSourceKind, kAreaPolygon);
    // Three points are given. The outline repeats the first at its end, which makes four entries
    // and closes the last edge.
    EXPECT_EQ(p->mOutline.size(), 4u) << "closed with the first point";
    // The width comes from the points and counts both ends: x runs from 10 to 30, so 30 - 10 + 1 =
    // 21.
    EXPECT_EQ(p->GetWidth(), 21);
    EXPECT_EQ(Find<TParticleObject>(room, "r")->mSourceKind, kAreaRect);
    Run(room, 0.5f, kDecorStep);
    EXPECT_EQ(p->System(), nullptr) << "nothing runs before a start";
    p->Start(0, 0, 0);
    Run(room, 0.25f, kDecorStep);
    ASSERT_NE(p->System(), nullptr);
    EXPECT_GT(p->System()->ParticleCount(), 0);
    // The points span 10 to 30 on both axes; the limit of 31 allows for one more pixel. This
    // checks the bounding box of the triangle, not its edges.
    for (int i = 0; i < p->System()->ParticleCount(); ++i) {
        const ParticleRecord& r = p->System()->ParticleAt(i);
        EXPECT_TRUE(r.x >= 10.0f && r.x <= 31.0f && r.y >= 10.0f && r.y <= 31.0f) << r.x << "," << r.y;
    }
    auto* rect = Find<TParticleObject>(room, "r");
    rect->Start(0, 0, 0);
    Run(room, 0.25f, kDecorStep);
    ASSERT_NE(rect->System(), nullptr);
    EXPECT_GT(rect->System()->ParticleCount(), 0);
    // The rectangle starts at 20,30 and is 10 by 6, so its particles have to lie within x 20 to 30
    // and y 30 to 36.
    for (int i = 0; i < rect->System()->ParticleCount(); ++i) {
        const ParticleRecord& r = rect->System()->ParticleAt(i);
        EXPECT_TRUE(r.x >= 20.0f && r.x <= 30.0f && r.y >= 30.0f && r.y <= 36.0f) << r.x << "," << r.y;
    }
}

// With a description file that does not exist, Start creates no system and leaves the object
// inactive, so the updates that follow have nothing to advance. The log has to name the file.
TEST_F(DecorRoom, ParticleWithoutDescriptionStaysStillAndSaysSo)
{
    TRoom* room = Load("<object id='p' type='particle' particle='fx/none.ini'/>");
    auto* p = Find<TParticleObject>(room, "p");
    p->Start(0, 0, 0);
    Run(room, 0.5f, kDecorStep);
    EXPECT_EQ(p->System(), nullptr);
    EXPECT_FALSE(p->mActive);
    EXPECT_NE(LogText().find("fx/none.ini"), std::string::npos);
}

// A finite system that ends during the second advance of an update starts
// afresh on the next update; the system ages twice per update.
TEST_F(DecorRoom, ParticleSystemAgesTwicePerUpdateAndRestarts)
{
    // There is no emission, so the age of the system is all that counts. The lifetime of 0.5 s
    // makes it finite, unlike the endless one in kSparkIni.
    ASSERT_TRUE(WriteAsset(fx, "fx/burst.ini", "[Default]\nnEmission=0\nfLifetime=0.5\n"));
    TRoom* room = Load("<object id='p' type='particle' particle='fx/burst.ini'/>");
    auto* p = Find<TParticleObject>(room, "p");
    p->Start(0, 0, 0);
    room->Update(0.1f);
    ASSERT_NE(p->System(), nullptr);
    // One update of 0.1 s advances the system twice, so its age is 0.2.
    EXPECT_NEAR(p->System()->age, 0.2f, 1e-5f);
    // Brings the age to 0.4, so that the next update crosses 0.5 in its second advance and not in
    // its first.
    room->Update(0.1f);
    room->Update(0.075f); // 0.475 after the first advance, 0.55 after the second
    EXPECT_EQ(p->System(), nullptr);
    // The finished system is dropped but the object stays active. That flag is what lets the next
    // update build a new system without another Start.
    EXPECT_TRUE(p->mActive);
    room->Update(0.1f);
    EXPECT_NE(p->System(), nullptr) << "a new system on the next update";
}

// Ten thousand steps are about 156 s. At 30 pixels a second a layer travels some 4700 pixels,
// nearly 300 tiles, so an offset that was not wrapped, or wrapped in the wrong direction, would
// leave its range.
TEST_F(DecorRoom, CloudOffsetsStayBoundedOverTenThousandFrames)
{
    // The picture is 16 wide and 12 high on purpose: horizontal clouds have to wrap at the width
    // and vertical ones at the height, and a mix-up would show.
    WriteSolidPng("img/c16.png", 16, 12, Rgba{255, 0, 0, 255});
    struct Case
    {
        const char* label;
        const char* attributes;
        int tile;
    };
    // Negative speeds matter here because a plain remainder of a negative offset is negative. The
    // offset has to come out at 0 or above in both directions. Both layers are checked, each at
    // its own speed where one is given.
    const Case cases[] = {
        {"right", "speed='30' speed2='7'", 16},
        {"left", "speed='-30' speed2='-7'", 16},
        {"down", "speed='30' speed2='7' up='1'", 12},
        {"up", "speed='-30' speed2='-0.5' up='1'", 12},
        {"still", "speed='0' up='1'", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TRoom* room = Load(std::string("<object id='c' type='cloud' rect='0,0,64,64' imgclouds='c16.png'"
                                       " imgclouds2='c16.png' ") +
                           c.attributes + "/>");
        auto* cloud = Find<TCloudsObject>(room, "c");
        for (int i = 0; i < 10000; ++i) {
            room->Update(kDecorStep);
            for (int layer = 0; layer < 2; ++layer) {
                const float offset = cloud->Offset(layer);
                // ASSERT stops at the first bad frame; an EXPECT could report the same failure
                // thousands of times.
                ASSERT_TRUE(offset >= 0.0f && offset < static_cast<float>(c.tile)) << i << ": " << offset;
            }
        }
    }
}

// The area is 48 pixels long, exactly three tiles of 16. As soon as the offset is not zero, a
// fourth tile is needed to fill the gap at one end, and a missing one would leave black pixels in
// the scan.
TEST_F(DecorRoom, CloudLayerCoversItsWholeArea)
{
    WriteSolidPng("img/c16.png", 16, 16, Rgba{255, 0, 0, 255});
    for (const char* axis : {"up='0'", "up='1'"}) {
        // At 23 pixels a second these runs shift the layer by 0, about 2, about 9 and about 18
        // pixels. The last one is more than a whole tile and so has wrapped once.
        for (float seconds : {0.0f, 0.1f, 0.4f, 0.77f}) {
            SCOPED_TRACE(std::string(axis) + " after " + std::to_string(seconds));
            TRoom* room = Load(std::string("<object id='c' type='cloud' rect='8,8,48,48' imgclouds='c16.png'"
                                           " speed='-23' ") +
                               axis + "/>");
            Run(room, seconds, kDecorStep);
            fx.Clear(0, 0, 0);
            room->FindObjectById("c")->Draw(1.0f);
            fx.ReadBack();
            // One row (or column) of tiles from edge to edge of the area.
            const bool vertical = std::string(axis) == "up='1'";
            // The area runs from 8 to 56. Each pixel along the axis is read, but across it only
            // four lines within the first 16 pixels, since the layer is a single row or column of
            // tiles.
            for (int along = 8; along < 56; ++along)
                for (int across = 8; across < 24; across += 5) {
                    const int x = vertical ? across : along;
                    const int y = vertical ? along : across;
                    ASSERT_EQ(fx.At(x, y).r, 255) << x << "," << y;
                }
            EXPECT_EQ(fx.At(4, 4).r, 0) << "clipped to the rectangle";
            // The far corner is checked as well, because tiles that overlap the end of the area at
            // 56 would show here if they were not clipped.
            EXPECT_EQ(fx.At(60, 60).r, 0);
        }
    }
}

// Without "setcliprect" the layer's tiles run on towards the screen's start
// edge (left, or top when vertical) from the area; past the area's far
// edge nothing is drawn.
TEST_F(DecorRoom, UnclippedCloudLayerTilesToTheScreenEdge)
{
    WriteSolidPng("img/c16.png", 16, 16, Rgba{255, 0, 0, 255});
    struct Case
    {
        const char* label;
        const char* attributes;
        int alongX; // 1 horizontal, 0 vertical
    };
    // Along the scrolling axis both areas run from 24 to 40, and across it from 8 to 24. One set
    // of sample points therefore serves both rows.
    const Case cases[] = {
        {"horizontal", "rect='24,8,16,16'", 1},
        {"vertical", "rect='8,24,16,16' up='1'", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TRoom* room = Load(std::string("<object id='c' type='cloud' imgclouds='c16.png' setcliprect='0' ") +
                           c.attributes + "/>");
        Run(room, 0.1f, kDecorStep);
        fx.Clear(0, 0, 0);
        room->FindObjectById("c")->Draw(1.0f);
        fx.ReadBack();
        // Swaps the coordinates for the vertical case, so that the checks below can speak of along
        // and across only.
        auto at = [&](int along, int across) { return c.alongX ? fx.At(along, across) : fx.At(across, along); };
        // The first four samples lie before the area's start at 24 and are covered because the
        // tiles run on to the screen's edge. 30 and 39 lie inside it, 39 being its last pixel.
        for (int along : {0, 4, 12, 20, 30, 39})
            EXPECT_EQ(at(along, 12).r, 255) << along;
        EXPECT_EQ(at(44, 12).r, 0) << "past the area's far edge";
        EXPECT_EQ(at(60, 12).r, 0);
    }
}

// ---- Lights and UV windows ---------------------------------------------------

TEST_F(DecorRoom, LightStaysWithinItsBoundsForAnySeed)
{
    // Half the range is 0.35: from above it steps down to 0.1..0.3, from
    // below up to 0.6..0.8.
    for (unsigned seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        // The seed is set before loading, so that random values drawn while the object loads are
        // repeatable too.
        std::srand(seed);
        TRoom* room = Load("<object id='l' type='light_obj' a='0.5' mina='0.1' maxa='0.8' da='0.2' mint='0.1'"
                           " maxt='0.4'/>");
        auto* light = Find<TLightObject>(room, "l");
        // The two start at opposite ends of the alpha range, so the first samples replace them.
        float low = 1.0f, high = 0.0f;
        // 3000 steps are about 47 s. With steps of at most 0.4 s that makes more than a hundred
        // changes of target, enough to visit both ends of the range.
        for (int i = 0; i < 3000; ++i) {
            room->Update(kDecorStep);
            low = std::min(low, light->alpha);
            high = std::max(high, light->alpha);
        }
        EXPECT_GE(low, 0.1f - 1e-4f);
        EXPECT_LE(high, 0.8f + 1e-4f);
        EXPECT_LT(low, 0.3f) << "it does flicker down";
        EXPECT_GT(high, 0.6f) << "and up";
    }
}

// An alpha above half the range (upper - lower) / 2 steps down towards the
// lower bound, any other up towards the upper one; half the range, not its
// middle, is the mark.
TEST_F(DecorRoom, LightStepsAgainstHalfItsRange)
{
    struct Case
    {
        const char* label;
        const char* bounds;
        float a;
        float lo, hi; // where the next target lies
    };
    // Worked for bounds 0.3 to 0.8: half the range is 0.25, a step down lands within 0.2 of the
    // lower bound, in 0.3 to 0.5, and a step up within 0.2 of the upper, in 0.6 to 0.8. For 0.6 to
    // 1 the mark is 0.2, which lies below both bounds, so a light within them keeps stepping down.
    const Case cases[] = {
        {"0.9 is above half the range, 0.25", "mina='0.3' maxa='0.8' da='0.2'", 0.9f, 0.3f, 0.5f},
        {"0.2 is below it", "mina='0.3' maxa='0.8' da='0.2'", 0.2f, 0.6f, 0.8f},
        {"0.25 itself steps up", "mina='0.3' maxa='0.8' da='0.2'", 0.25f, 0.6f, 0.8f},
        {"0.7 is above 0.2, half of 0.6 to 1", "mina='0.6' maxa='1' da='0.2'", 0.7f, 0.6f, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TRoom* room = Load(std::string("<object id='l' type='light_obj' ") + c.bounds + "/>");
        auto* light = Find<TLightObject>(room, "l");
        // The target is picked at random inside its band, so NewStep is called many times. It
        // takes the alpha as an argument, which makes it possible to test each starting value
        // without running the room.
        for (int i = 0; i < 50; ++i) {
            light->NewStep(c.a);
            EXPECT_GE(light->mTarget, c.lo - 1e-5f);
            EXPECT_LE(light->mTarget, c.hi + 1e-5f);
        }
    }
}

// With mint and maxt both 0 a step has no duration, and a speed or acceleration computed by
// dividing by it would become infinite or NaN. Both have to stay finite and the alpha within its
// bounds.
TEST_F(DecorRoom, LightWithoutStepTimeStaysFinite)
{
    TRoom* room = Load("<object id='l' type='light_obj' a='0.5' mina='0.2' maxa='0.9' mint='0' maxt='0'/>");
    auto* light = Find<TLightObject>(room, "l");
    for (int i = 0; i < 200; ++i) {
        room->Update(kDecorStep);
        ASSERT_TRUE(std::isfinite(light->mStartSpeed) && std::isfinite(light->mAcceleration));
        ASSERT_TRUE(light->alpha >= 0.2f - 1e-5f && light->alpha <= 0.9f + 1e-5f) << light->alpha;
    }
}

// A window wider than the texture is cut at each whole number, so that no cell crosses a border.
// From 0.5 to 2.25 this gives 0.5 to 1, 1 to 2 and 2 to 2.25.
TEST_F(DecorRoom, UvWindowCutsAtTextureBorders)
{
    TRoom* room = Load("<object id='u' type='uv_obj' u1='0.5' u2='2.25'/><object id='e' type='uv_obj' u1='1' u2='1'/>");
    const std::vector<TUVCell> cells = Find<TUVObject>(room, "u")->Cells();
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_FLOAT_EQ(cells[0].u1, 0.5f);
    EXPECT_FLOAT_EQ(cells[1].u1, 1.0f);
    EXPECT_FLOAT_EQ(cells[2].u1, 2.0f);
    EXPECT_FLOAT_EQ(cells[2].u2, 2.25f);
    // A window without width gives no cells at all, not one empty cell.
    EXPECT_TRUE(Find<TUVObject>(room, "e")->Cells().empty());
}

// For the first 2 s nothing moves, then v1 grows by one texture height in 4 s and wraps at 1. At
// 5.5 s it is (5.5 - 2) / 4 = 0.875; at 7 s it would be 1.25 and so reads 0.25.
TEST_F(DecorRoom, UvSpinWaitsThenScrollsOneHeightPerPeriod)
{
    TRoom* room = Load("<object id='s' type='uvspin_obj' time='4' stime='2'/>");
    auto* spin = Find<TUVSpinObject>(room, "s");
    const struct
    {
        float t, v1;
    } table[] = {{1.0f, 0.0f}, {2.0f, 0.0f}, {3.0f, 0.25f}, {4.0f, 0.5f}, {5.5f, 0.875f}, {7.0f, 0.25f}};
    float now = 0.0f;
    // The rows hold absolute times and the loop runs only the difference, so they have to be in
    // rising order.
    for (const auto& row : table) {
        Run(room, row.t - now, kDecorStep);
        now = row.t;
        EXPECT_NEAR(spin->mV1, row.v1, 0.02f) << "at " << row.t;
    }
}

// ---- Morphing -----------------------------------------------------------------

struct AlphaRow
{
    // Seconds since the table's run began, rising from row to row: for a negative difference
    // RunRoom makes no step at all.
    float t;
    float alpha;
};

// Runs the room from row to row and compares the alpha at each time. The value comes through a
// callable because it has to be read after each run; a plain argument would hold the alpha from
// before the first one. The tolerance covers the rounding to whole steps and a turn that starts a
// step late.
template <class Read>
void CheckAlphaTable(TRoom* room, const std::vector<AlphaRow>& table, Read read)
{
    float now = 0.0f;
    for (const AlphaRow& row : table) {
        RunRoom(room, row.t - now);
        now = row.t;
        EXPECT_NEAR(read(), row.alpha, 0.06f) << "at " << row.t;
    }
}

// The fade up runs from 1 to 3 s, full alpha lasts until 6, the fade down until 8 and the rest
// until 9. The rows at 2, 7 and 10 s are the middles of the three fades; the others lie inside the
// pauses.
TEST_F(DecorRoom, MorphFadesAndPausesInTurn)
{
    TRoom* room = Load("<object id='m' type='morph_obj' time='2' pause='1' pause2='3'/>");
    auto* m = Find<TMorphingObject>(room, "m");
    // Waits 1 s, up in 2 s, stays 3 s, down in 2 s, stays 1 s, up again.
    CheckAlphaTable(room, {{0.5f, 0.0f}, {2.0f, 0.5f}, {3.5f, 1.0f}, {5.5f, 1.0f}, {7.0f, 0.5f}, {8.5f, 0.0f},
                           {10.0f, 0.5f}},
                    [&] { return m->MorphImage().alpha; });
}

// The morph picture has its own place only if both mx and my are given. Object n gives mx alone,
// and its picture stays at the object's x and y; the single coordinate is ignored.
TEST_F(DecorRoom, MorphPictureKeepsItsOwnPlace)
{
    TRoom* room = Load("<object id='m' type='morph_obj' x='5' y='6' mx='30' my='40'/>"
                       "<object id='n' type='morph_obj' x='5' y='6' mx='30'/>");
    Run(room, 0.5f, kDecorStep);
    EXPECT_FLOAT_EQ(Find<TMorphingObject>(room, "m")->MorphImage().GetX(), 30.0f);
    EXPECT_FLOAT_EQ(Find<TMorphingObject>(room, "m")->MorphImage().GetY(), 40.0f);
    EXPECT_FLOAT_EQ(Find<TMorphingObject>(room, "n")->MorphImage().GetX(), 5.0f);
    EXPECT_FLOAT_EQ(Find<TMorphingObject>(room, "n")->MorphImage().GetY(), 6.0f);
}

// The 3 s run is longer than the whole 2 s fade, so any progress without a Start would show. Time
// before the Start does not count: one second after it the fade is exactly half done.
TEST_F(DecorRoom, InactiveMorphWaitsForItsStart)
{
    TRoom* room = Load("<object id='m' type='morph_obj' active='0' time='2'/>");
    auto* m = Find<TMorphingObject>(room, "m");
    Run(room, 3.0f, kDecorStep);
    EXPECT_FLOAT_EQ(m->MorphImage().alpha, 0.0f);
    m->Start(0, 0, 0);
    Run(room, 1.0f, kDecorStep);
    EXPECT_NEAR(m->MorphImage().alpha, 0.5f, 0.02f);
}

// The object's own image fades against the morph picture, so the two alphas add up to 1. The sum
// alone would also hold for 0 and 1, so one of them is checked to be at the half as well.
TEST_F(DecorRoom, DoubleMorphFadesItsOwnImageTheOtherWay)
{
    WriteSolidPng("img/own.png", 4, 4, Rgba{0, 255, 0, 255});
    TRoom* room = Load("<object id='m' type='double_morph_obj' name='own.png' time='2'/>");
    auto* m = Find<TDoubleMorphingObject>(room, "m");
    Run(room, 1.0f, kDecorStep);
    EXPECT_NEAR(m->MorphImage().alpha + m->Image()->alpha, 1.0f, 0.03f);
    EXPECT_NEAR(m->Image()->alpha, 0.5f, 0.03f);
}

TEST_F(DecorRoom, SecondMorphCrossFadesAfterItsPauseAndHonoursActive)
{
    TRoom* room = Load("<object id='m' type='morph_obj2' time='1' pause='0'/>"
                       "<object id='p' type='morph_obj2' time='1' pause='0.5'/>"
                       "<object id='s' type='morph_obj2' time='1' active='0'/>");
    // Without a pause picture 1 fades out once and nothing else happens.
    auto* m = Find<TMorphingObject2>(room, "m");
    auto* p = Find<TMorphingObject2>(room, "p");
    // With a pause of 0.5 s: picture 2 fades in from 0.5 s on while picture
    // 1 goes on fading out; once in (1.5 s) it fades out, and 0.5 s later
    // picture 1 fades in, and so on every 3 s.
    struct Row
    {
        float t, still1, still2, paused1, paused2;
    };
    // Traced for the last row, 5.25 s, which is 2.25 s into the second cycle: picture 2 has been
    // fading out since 4.5 s and is at 0.25, while picture 1 has been fading in since 5 s and is
    // at 0.25 too.
    const Row rows[] = {{0.25f, 0.75f, 0.0f, 0.75f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f, 0.5f},
                        {2.0f, 0.0f, 0.0f, 0.0f, 0.5f},    {3.25f, 0.0f, 0.0f, 0.75f, 0.0f},
                        {4.0f, 0.0f, 0.0f, 0.0f, 0.5f},    {5.25f, 0.0f, 0.0f, 0.25f, 0.25f}};
    float now = 0.0f;
    for (const Row& row : rows) {
        RunRoom(room, row.t - now);
        now = row.t;
        SCOPED_TRACE(row.t);
        // Each turn may start a step late.
        EXPECT_NEAR(m->mPictures[0].alpha, row.still1, 0.1f);
        EXPECT_NEAR(m->mPictures[1].alpha, row.still2, 0.1f);
        EXPECT_NEAR(p->mPictures[0].alpha, row.paused1, 0.1f);
        EXPECT_NEAR(p->mPictures[1].alpha, row.paused2, 0.1f);
    }
    Run(room, 0.0f, kDecorStep);
    auto* s = Find<TMorphingObject2>(room, "s");
    // It has sat through the whole table above, 5.25 s, without changing.
    EXPECT_FLOAT_EQ(s->mPictures[0].alpha, 1.0f) << "an inactive one stays as loaded";
    EXPECT_FLOAT_EQ(s->mPictures[1].alpha, 0.0f);
    s->Start(0, 0, 0);
    Run(room, 0.5f, kDecorStep);
    EXPECT_NEAR(s->mPictures[0].alpha, 0.5f, 0.03f);
}

// ---- Animations ----------------------------------------------------------------

TEST_F(DecorRoom, LineMoverFollowsItsPauseAndMoveScript)
{
    // The script has two records, each a rest followed by a move, and starts over after the
    // second. The second gives no start point and goes on from where the first ended, at 100,0.
    WriteSolidPng("img/sheet.png", 16, 8, Rgba{0, 0, 255, 255});
    TRoom* room = Load("<object id='a' type='animlinemover' active='1' filename='sheet.png' cadr_width='8'"
                       " cadr_height='8' frames='2' speed='0.25' play='1'>"
                       "<movedat pause='1' startX='0' startY='0' endX='100' endY='0' time='2' dont_move='1'/>"
                       "<movedat pause='0.5' sflp='1' endX='100' endY='50' time='1' dont_move='0'/>"
                       "</object>");
    auto* a = Find<TLineMovingAnimObject>(room, "a");
    // The first record rests until 1 s and moves until 3; the second rests until 3.5 and moves
    // until 4.5. Then the first rests again until 5.5, with the picture still at 100,50, and jumps
    // to its own start when it moves, so at 6.5 s it is halfway again at 50,0.
    const struct
    {
        float t, x, y;
        bool playing;
    } table[] = {{0.5f, 0, 0, false},    {2.0f, 50, 0, true},     {3.0f, 100, 0, true},
                 {3.25f, 100, 0, true},  {4.0f, 100, 25, true},   {4.9f, 100, 50, false},
                 {5.2f, 100, 50, false}, {6.5f, 50, 0, true}};
    float now = 0.0f;
    for (const auto& row : table) {
        Run(room, row.t - now, kDecorStep);
        now = row.t;
        SCOPED_TRACE(row.t);
        // Before the first move the frames stand where the object is.
        if (row.t != 0.5f) {
            // The picture moves 50 pixels a second, less than one pixel a step, so 3 pixels allow
            // for a few late steps.
            EXPECT_NEAR(a->mSheet.image.x, row.x, 3.0f);
            EXPECT_NEAR(a->mSheet.image.y, row.y, 3.0f);
            // The first record rests with its frames stopped, the second
            // keeps them running.
            EXPECT_EQ(a->mSheet.IsPlaying(), row.playing);
        }
    }
}

// play='1' alone is not enough: until the object is active its frames stand still and Draw leaves
// the screen black. One second would otherwise be four frame times.
TEST_F(DecorRoom, InactiveAnimDrawsAndAdvancesNothing)
{
    WriteSolidPng("img/sheet.png", 16, 8, Rgba{0, 0, 255, 255});
    TRoom* room = Load("<object id='a' type='anim' filename='sheet.png' cadr_width='8' cadr_height='8' frames='2'"
                       " speed='0.25' play='1'/>");
    auto* a = Find<TAnimObject>(room, "a");
    Run(room, 1.0f, kDecorStep);
    EXPECT_EQ(a->mSheet.CurrentFrame(), 0);
    fx.Clear(0, 0, 0);
    a->Draw(1.0f);
    fx.ReadBack();
    EXPECT_EQ(fx.At(2, 2).b, 0);
    a->Start(0, 0, 0);
    // The speed is the time of one frame, 0.25 s, so a single update of 0.3 s moves on by exactly
    // one frame.
    room->Update(0.3f);
    EXPECT_EQ(a->mSheet.CurrentFrame(), 1);
    fx.Clear(0, 0, 0);
    a->Draw(1.0f);
    fx.ReadBack();
    EXPECT_EQ(fx.At(2, 2).b, 255);
}

// The sheet is missing although the object is active and playing. Updating and drawing have to
// cope without a picture, and the log has to name the file.
TEST_F(DecorRoom, AnimWithoutSheetIsInertAndSaysSo)
{
    TRoom* room = Load("<object id='a' type='anim' active='1' filename='nothere.png' frames='3' speed='0.1'"
                       " cadr_width='8' cadr_height='8' play='1'/>");
    Run(room, 1.0f, kDecorStep);
    fx.Clear(0, 0, 0);
    room->FindObjectById("a")->Draw(1.0f);
    EXPECT_NE(LogText().find("nothere.png"), std::string::npos);
}

// The starts alternate: the first fades from nothing up to the object's own alpha of 0.5, the
// second fades it out again, so halfway through it is at 0.25.
TEST_F(DecorRoom, FocuserFadesInAndOutOnEachStart)
{
    TRoom* room = Load("<object id='f' type='focuser' a='0.5' time='1'/>");
    auto* f = Find<TFocuserObject>(room, "f");
    // The point lies far outside the 64 by 64 screen. Once faded in, the focuser takes hits
    // anywhere, while before its start it takes none.
    EXPECT_FALSE(f->HitTest(500, 500));
    f->Start(0, 0, 0);
    Run(room, 1.1f, kDecorStep);
    EXPECT_NEAR(f->alpha, 0.5f, 1e-4f);
    EXPECT_TRUE(f->HitTest(500, 500));
    f->Start(0, 0, 0);
    Run(room, 0.5f, kDecorStep);
    EXPECT_NEAR(f->alpha, 0.25f, 0.02f);
}

// The picture is 40 high with its top at 20, so its bottom edge is at 60. Scaling the height to
// one half makes it 20 high, and the top has to move down to 40 to keep that edge in place.
TEST_F(DecorRoom, FlexibleImageKeepsItsBottomEdgeAcrossShows)
{
    WriteSolidPng("img/stem.png", 10, 40, Rgba{0, 255, 0, 255});
    TRoom* room = Load("<object id='f' type='udflex' name='stem.png' x='10' y='20'/>");
    auto* f = Find<TUDFlexibleObject>(room, "f");
    auto bottom = [&] { return f->mCurrentRect[1] + f->mCurrentRect[3]; };
    // Repeating the cycle shows errors that add up: if a show took the scaled rectangle as its new
    // base, the second round would start from a height of 20.
    for (int show = 0; show < 3; ++show) {
        SCOPED_TRACE(show);
        f->SetScaleXY(0.5f, 0.25f);
        Run(room, 0.5f, kDecorStep);
        EXPECT_EQ(f->mCurrentRect[3], 20);
        EXPECT_EQ(bottom(), 60);
        EXPECT_FLOAT_EQ(f->RawY(), 40.0f);
        f->OnHide();
        f->OnShow();
        EXPECT_FLOAT_EQ(f->RawY(), 20.0f) << "a new show stands it on its first rectangle";
        EXPECT_EQ(f->mBase[1], 20);
        EXPECT_EQ(f->mBase[3], 40);
    }
    // Scaling to 1 brings back the full height and the original top.
    f->SetScaleXY(1.0f, 0.25f);
    Run(room, 0.5f, kDecorStep);
    EXPECT_EQ(f->mCurrentRect[1], 20);
    EXPECT_EQ(f->mCurrentRect[3], 40);
}

// ---- Trajectory images -------------------------------------------------------

TEST_F(DecorRoom, TrajectoryImageRunsItsSegmentsWithTrails)
{
    // Points are taken in pairs, one segment each: 0,0 to 100,0 in 1 s, then 100,0 to 100,100 in 2
    // s. The fifth point has no partner and makes no segment.
    ASSERT_TRUE(WriteAsset(fx, "fx/spark.ini", kSparkIni));
    WriteSolidPng("img/spark.png", 4, 4, Rgba{255, 255, 255, 255});
    WriteSolidPng("img/kite.png", 8, 8, Rgba{255, 0, 0, 255});
    TRoom* room = Load("<object id='t' type='trajectorymovercadr2' filename='img/kite.png' trtype='1'"
                       " points='0,0;100,0;100,0;100,100;7,7' movetime='1;2' startagaintime='2'>"
                       "<object particle='fx/spark.ini' z='-1' active='1'/>"
                       "<object particle='fx/spark.ini' z='1' active='1'/></object>");
    auto* t = Find<TrajectoryMoverCadrImage2Object>(room, "t");
    // The path ends at 3 s and the kite rests there for the 2 s of startagaintime. At 5 s it
    // begins again, so at 5.5 s it is halfway along the first segment.
    const struct
    {
        float t, x, y;
    } table[] = {{0.5f, 50, 0}, {1.0f, 100, 0}, {2.0f, 100, 50}, {3.0f, 100, 100}, {4.5f, 100, 100},
                 {5.5f, 50, 0}};
    float now = 0.0f;
    for (const auto& row : table) {
        Run(room, row.t - now, kDecorStep);
        now = row.t;
        SCOPED_TRACE(row.t);
        // On the first segment the kite covers about 1.6 pixels a step, so the tolerance is just
        // under two steps.
        EXPECT_NEAR(t->mMover.ImageX(), row.x, 3.0f);
        EXPECT_NEAR(t->mMover.ImageY(), row.y, 3.0f);
    }
    ASSERT_EQ(t->mMover.mEmitters.mItems.size(), 2u);
    for (const auto& item : t->mMover.mEmitters.mItems) {
        ASSERT_NE(item->mSystem, nullptr);
        EXPECT_GT(item->mSystem->ParticleCount(), 0) << "both emitters advance";
        // The anchors follow the picture, so the particles leave a trail along its path.
        EXPECT_NEAR(item->mAnchorX, t->mMover.ImageX(), 1.0f);
    }
    // The emitter of layer 1 is never drawn: only the trail behind and the
    // kite show.
    fx.Clear(0, 0, 0);
    t->Draw(1.0f);
}

// The path can be missing in two ways: a trajectory name that is not found, and a trtype that
// needs points where none are given. In both cases the picture stays at its offset and the log
// gets a message, one naming the trajectory, the other saying there are no points.
TEST_F(DecorRoom, TrajectoryImageWithoutItsPathStaysPutAndSaysSo)
{
    WriteSolidPng("img/kite.png", 8, 8, Rgba{255, 0, 0, 255});
    TRoom* room = Load("<object id='t' type='trajectorymovercadr2' filename='img/kite.png' tr='nowhere'"
                       " offx='12' offy='14' movetime='3'/><object id='u' type='trajectorymovercadr2'"
                       " filename='img/kite.png' trtype='2' offx='3'/>");
    Run(room, 1.0f, kDecorStep);
    auto* t = Find<TrajectoryMoverCadrImage2Object>(room, "t");
    EXPECT_FLOAT_EQ(t->mMover.ImageX(), 12.0f);
    EXPECT_FLOAT_EQ(t->mMover.ImageY(), 14.0f);
    EXPECT_FLOAT_EQ(Find<TrajectoryMoverCadrImage2Object>(room, "u")->mMover.ImageX(), 3.0f);
    const std::string log = LogText();
    EXPECT_NE(log.find("nowhere"), std::string::npos);
    EXPECT_NE(log.find("no points"), std::string::npos);
}

// ---- Rotators -----------------------------------------------------------------

constexpr float kQuarter = 1.5707964f;

// Counts the lines equal to the given one and empties the recorder on the way. Each call therefore
// covers only the time since the last one, and lines of any other text are lost.
int CountLines(SceneRecorder& recorder, const std::string& line)
{
    int n = 0;
    for (const std::string& l : recorder.Take())
        n += l == line ? 1 : 0;
    return n;
}

// Rotator r makes a quarter turn in 1 s and unlocks its target once at the end. Rotator d has no
// time attribute and shows the default duration.
TEST_F(DecorRoom, RotatorTurnsThenReportsOnce)
{
    WriteSolidPng("img/wheel.png", 8, 8, Rgba{255, 0, 0, 255});
    TRoom* room = Load("<object id='r' type='rotator' turns='0.25' time='1' uae='x'><img filename='wheel.png'/>"
                       "</object><object id='d' type='rotator' turns='1' uae='x'><img filename='wheel.png'/>"
                       "</object>" + DecorBox("x", 200, "l='1'"));
    auto* r = Find<TRotatorObject>(room, "r");
    recorder.Take();
    r->Start(0, 0, 0);
    Run(room, 0.5f, kDecorStep);
    EXPECT_NEAR(r->TurnedImage().GetAngle(), kQuarter / 2.0f, 0.03f);
    r->Start(0, 0, 0); // ignored while turning
    EXPECT_EQ(CountLines(recorder, "unlock x"), 0);
    // 1.1 s in all, a little past the end: the angle has to stop exactly at the quarter. Had the
    // second Start been accepted, the turn would still be under way.
    Run(room, 0.6f, kDecorStep);
    EXPECT_NEAR(r->TurnedImage().GetAngle(), kQuarter, 1e-4f);
    EXPECT_EQ(CountLines(recorder, "unlock x"), 1);
    Run(room, 1.0f, kDecorStep);
    EXPECT_EQ(CountLines(recorder, "unlock x"), 0);
    auto* d = Find<TRotatorObject>(room, "d");
    d->Start(0, 0, 0);
    // 0.98 s rounds to 63 steps, one short of a full second; the three steps after it carry the
    // turn past its end.
    Run(room, 0.98f, kDecorStep);
    EXPECT_TRUE(d->IsTurning()) << "the default time is one second";
    Run(room, 0.05f, kDecorStep);
    EXPECT_FALSE(d->IsTurning());
}

// A turn takes 2 s, so half a second is 90 degrees, and counterclockwise that reads 360 - 90 =
// 270. The angle is kept within one turn: after another whole turn it reads 270 again.
TEST_F(DecorRoom, AsterixSpinsEndlessly)
{
    TRoom* room = Load("<object id='s' type='asterix' rot_time='2' clockwise='0' w='8' h='8'/>");
    auto* s = Find<TAsterixObject>(room, "s");
    s->Start(0, 0, 0);
    Run(room, 0.5f, kDecorStep);
    EXPECT_NEAR(s->angle, 270.0f * 0.017453292f, 0.02f);
    Run(room, 2.0f, kDecorStep);
    EXPECT_NEAR(s->angle, 270.0f * 0.017453292f, 0.05f);
    EXPECT_TRUE(s->mSpin.running);
}

// ---- Saved state ----------------------------------------------------------------

const char* const kEveryKind =
    "<object id='transp' type='transp'/><object id='btt' type='bring_to_top'/><object id='grp' type='group'/>"
    "<object id='fgrp' type='fgroup'/><object id='meg' type='me_group'/><object id='snd' type='sound_obj'/>"
    "<object id='dls' type='delay_loops_sound' delays='1,1' sound='x'/>"
    "<object id='ptc' type='particle' particle='fx/spark.ini' w='8' h='8'/>"
    "<object id='cld' type='cloud' rect='0,0,64,64' imgclouds='c16.png' speed='10'/>"
    "<object id='lgt' type='light_obj' a='0.5' mina='0.3' maxa='0.8'/>"
    "<object id='fvd' type='fading_video'/><object id='uv' type='uv_obj' u2='2'/>"
    "<object id='uvs' type='uvspin_obj' time='3'/>"
    "<object id='mrp' type='morph_obj' time='1' pause='0.3'/>"
    "<object id='dmr' type='double_morph_obj' time='1'/><object id='mr2' type='morph_obj2' time='1'/>"
    "<object id='anm' type='anim' active='1' play='1' filename='sheet.png' cadr_width='8' cadr_height='8'"
    " frames='2' speed='0.2'><movedat pause='0.2' endX='10' time='1'/></object>"
    "<object id='alm' type='animlinemover' active='1' filename='sheet.png' cadr_width='8' cadr_height='8'"
    " frames='2' speed='0.2'><movedat pause='0.2' endX='10' endY='5' time='3'/></object>"
    "<object id='afl' type='animfile'/><object id='foc' type='focuser' a='0.8' time='3'/>"
    "<object id='udf' type='udflex' name='c16.png'/>"
    "<object id='tmc' type='trajectorymovercadr2' filename='img/c16.png' trtype='1' points='0,0;50,0'"
    " movetime='4'/>"
    "<object id='ast' type='asterix' w='8' h='8'/>"
    "<object id='rot' type='rotator' turns='2' time='4'><img filename='c16.png'/></object>";

// Saves each object of a running room, loads the bytes into the same object of a fresh room and
// saves that again. Both byte strings have to match, so a value that is written but not read back
// shows up, because the fresh object would write its own.
TEST_F(DecorRoom, EveryKindSavesAndRestoresItselfMidAnimation)
{
    ASSERT_TRUE(WriteAsset(fx, "fx/spark.ini", kSparkIni));
    WriteSolidPng("img/spark.png", 4, 4, Rgba{255, 255, 255, 255});
    WriteSolidPng("img/c16.png", 16, 16, Rgba{255, 0, 0, 255});
    WriteSolidPng("img/sheet.png", 16, 8, Rgba{0, 0, 255, 255});
    TRoom* first = Load(kEveryKind);
    // These are started so that they are saved with clocks running. The rotator's turn takes 4 s
    // and the focuser's fade 3 s, so both are still busy when the state is taken at 1.3 s.
    for (const char* id : {"dls", "ptc", "foc", "ast", "rot", "mrp"})
        first->FindObjectById(id)->Start(0, 0, 0);
    first->FindObjectById("udf")->SetScaleXY(0.5f, 2.0f);
    Run(first, 1.3f, kDecorStep);
    // This room is shown but not advanced, so its objects still hold their starting values when
    // the saved state reaches them.
    TRoom* second = Load(kEveryKind);
    for (const auto& object : first->mObjects) {
        SCOPED_TRACE(object->name);
        TBufferBin saved;
        object->SaveState(saved);
        TObject* copy = second->FindObjectById(object->name);
        ASSERT_NE(copy, nullptr);
        copy->LoadState(saved);
        TBufferBin again;
        copy->SaveState(again);
        EXPECT_EQ(saved.Data(), again.Data());
    }
}

// Saves one rotator in the middle of its turn and one that has finished, then restores both into a
// new room. The first has to go on from its angle with the time it had left, and the second has to
// stay turned.
TEST_F(DecorRoom, RotatorResumesATurnSavedMidway)
{
    WriteSolidPng("img/wheel.png", 8, 8, Rgba{255, 0, 0, 255});
    const std::string objects = "<object id='r' type='rotator' turns='0.25' time='2' uae='x'>"
                                "<img filename='wheel.png'/></object><object id='i' type='rotator' turns='0.25'"
                                " time='0.5'><img filename='wheel.png'/></object>" +
                                DecorBox("x", 200, "l='1'");
    TRoom* first = Load(objects);
    auto* r = Find<TRotatorObject>(first, "r");
    auto* idle = Find<TRotatorObject>(first, "i");
    r->Start(0, 0, 0);
    idle->Start(0, 0, 0);
    // After 1 s r is halfway through its 2 s turn, while i, with 0.5 s, has long finished.
    Run(first, 1.0f, kDecorStep);
    ASSERT_TRUE(r->IsTurning());
    ASSERT_FALSE(idle->IsTurning());
    TBufferBin saved, savedIdle;
    r->SaveState(saved);
    idle->SaveState(savedIdle);

    TRoom* second = Load(objects);
    auto* restored = Find<TRotatorObject>(second, "r");
    auto* restoredIdle = Find<TRotatorObject>(second, "i");
    restored->LoadState(saved);
    restoredIdle->LoadState(savedIdle);
    EXPECT_NEAR(restoredIdle->TurnedImage().GetAngle(), kQuarter, 1e-3f) << "an idle turned rotator keeps its angle";
    EXPECT_NEAR(restored->TurnedImage().GetAngle(), kQuarter / 2.0f, 0.02f);
    EXPECT_TRUE(restored->IsTurning());
    // Empties the recorder before the new room runs. The first room is not updated again, so the
    // lines counted below come from the restored rotator.
    recorder.Take();
    RunRoom(second, 0.5f);
    EXPECT_EQ(CountLines(recorder, "unlock x"), 0) << "not done before its time";
    // The restored turn stands at 1.5 of its 2 s, three quarters of the way. A turn started over
    // would be at only one quarter.
    EXPECT_NEAR(restored->TurnedImage().GetAngle(), kQuarter * 0.75f, 0.02f);
    // Brings the total to about 2.1 s, just past the end, where the report comes once, as it would
    // have without the save.
    RunRoom(second, 0.6f);
    EXPECT_EQ(CountLines(recorder, "unlock x"), 1);
    EXPECT_NEAR(restored->TurnedImage().GetAngle(), kQuarter, 1e-3f);
}

} // namespace
