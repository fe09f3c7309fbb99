// Weighing puzzles: the beam's angle table, drops onto the plates and the
// drops that are refused, completion, and the conjunct weights.
#include "../SceneRecorder.h"
#include "../SceneTestSupport.h"

#include "engine/files/BufferBin.h"
#include "engine/app/Messages.h"
#include "engine/files/SaveStream.h"
#include "scene/objects/ConjunctWeightObject.h"
#include "scene/objects/WeightSystemObject.h"
#include "engine/draw/Angles.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr float kWeightsStep = 1.0f / 60.0f;

std::string Item(const std::string& id, int x, const std::string& tag)
{
    return "<object id=\"" + id + "\" x=\"" + std::to_string(x) + "\" y=\"600\" w=\"20\" h=\"20\" cob=\"1\" tag=\"" +
           tag + "\"/>\n";
}

std::string Items(const std::vector<std::string>& tags, const std::string& prefix)
{
    std::string text;
    for (size_t i = 0; i < tags.size(); ++i)
        text += Item(prefix + std::to_string(i), static_cast<int>(i) * 30, tags[i]);
    return text;
}

// A beam at (400, 200) with arms of 100; the plates accept the tools w0..w3.
std::string Scale(const std::string& attributes, const std::string& leftItems = std::string(),
                  const std::string& rightItems = std::string(), const std::string& plateAttributes = std::string())
{
    const std::string plate = " w=\"60\" h=\"20\" platew=\"60\" maxclickstool=\"99\" tool=\"w0,w1,w2,w3,w9,ghost,left,scale\" " +
                              plateAttributes;
    return "<object id=\"scale\" type=\"weight_system\" x=\"400\" y=\"200\" w=\"10\" h=\"10\" cob=\"1\" sholder=\"100\" " +
           attributes + ">\n<object id=\"left\" type=\"weight_part\" x=\"0\" y=\"0\"" + plate + ">\n" + leftItems +
           "</object>\n<object id=\"right\" type=\"weight_part\" x=\"0\" y=\"0\"" + plate + ">\n" + rightItems +
           "</object>\n</object>\n";
}

class Weights : public SceneInteraction
{
protected:
    void TearDown() override
    {
        GlobalToolList().clear();
        TMessageManager::Instance()->Clear();
        SceneInteraction::TearDown();
    }

    TWeightSystemObject* Beam(TRoom* room) { return dynamic_cast<TWeightSystemObject*>(room->FindObjectById("scale")); }

    void Run(TRoom* room, float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kWeightsStep) {
            TMessageManager::Instance()->Update(kWeightsStep);
            room->Update(kWeightsStep);
        }
    }

    // A press with the tool on the plate's point.
    bool Drop(TRoom* room, const std::string& tool, TWeightPartObject* plate)
    {
        float r[4];
        plate->GetRect(r);
        return room->OnMouseDown(At(static_cast<int>(r[0]) + 2, static_cast<int>(r[1]) + 2, AddTool(tool)));
    }
};

struct BalanceCase
{
    const char* name;
    std::vector<std::string> left, right;
    const char* attributes;
    float targetDegrees;
    float seconds;
};

TEST_F(Weights, BeamAngleTable)
{
    const std::vector<BalanceCase> cases = {
        {"RightAlone", {}, {"2"}, "maxangle=\"30\" maxweightdif=\"10\"", 30.0f, 0.3f},
        {"LeftAlone", {"2"}, {}, "maxangle=\"30\" maxweightdif=\"10\"", -30.0f, 0.3f},
        {"EqualPlates", {"2"}, {"2"}, "maxangle=\"30\" maxweightdif=\"10\"", 0.0f, 0.0f},
        {"LeftHeavier", {"5"}, {"1"}, "maxangle=\"30\" maxweightdif=\"10\"", -12.0f, 0.4f},
        {"RightHeavier", {"1"}, {"3"}, "maxangle=\"30\" maxweightdif=\"10\"", 6.0f, 0.2f},
        // The difference is capped on both sides: the tilt never passes the
        // maximum, however much heavier the right plate is (uncapped, 1 against
        // 100 would swing the beam round almost a full turn).
        {"RightFarHeavier", {"1"}, {"30"}, "maxangle=\"30\" maxweightdif=\"10\"", 30.0f, 1.0f},
        {"RightOverwhelming", {"1"}, {"100"}, "maxangle=\"30\" maxweightdif=\"10\"", 30.0f, 1.0f},
        {"LeftFarHeavier", {"30"}, {"1"}, "maxangle=\"30\" maxweightdif=\"10\"", -30.0f, 1.0f},
        // No maximum difference: any imbalance tilts fully, without a division by zero.
        {"NoMaxDifference", {"3"}, {"1"}, "maxangle=\"30\" maxweightdif=\"0\"", -30.0f, 1.0f},
        {"NoMaxDifferenceEqual", {"1"}, {"1"}, "maxangle=\"30\" maxweightdif=\"0\"", 0.0f, 0.0f},
        // No maximum angle: the beam stays level and the swing takes no time.
        {"NoMaxAngle", {"3"}, {"1"}, "maxangle=\"0\" maxweightdif=\"10\"", 0.0f, 0.0f},
        {"NoMaxAngleOneSide", {}, {"1"}, "maxangle=\"0\" maxweightdif=\"10\"", 0.0f, 0.3f},
    };
    for (const BalanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRoom* room = LoadRoom(Scale(c.attributes, Items(c.left, "l"), Items(c.right, "r")));
        TWeightSystemObject* beam = Beam(room);
        ASSERT_NE(beam, nullptr);
        EXPECT_EQ(beam->GetKind(), 83);
        EXPECT_EQ(beam->LeftPlate()->GetKind(), 82);
        EXPECT_NEAR(beam->BeamTarget(), c.targetDegrees * kDegToRad, 1e-4f);
        EXPECT_TRUE(std::isfinite(beam->BeamDuration()));
        if (c.targetDegrees != 0.0f || c.seconds != 0.0f) {
            EXPECT_NEAR(beam->BeamDuration(), c.seconds, 1e-4f);
        }
        Run(room, c.seconds + 0.1f);
        EXPECT_NEAR(beam->angle, c.targetDegrees * kDegToRad, 1e-4f);
        EXPECT_TRUE(std::isfinite(beam->angle));
        // The plates hang at the arm ends of that tilt: the heavier one lower
        // than the pivot by at most the arm's reach at the maximum angle.
        const float a = c.targetDegrees * kDegToRad;
        EXPECT_NEAR(beam->RightPlate()->GetX(), 400 + std::cos(a) * 100, 1.0f);
        EXPECT_NEAR(beam->RightPlate()->GetY(), 200 + std::sin(a) * 100, 1.0f);
        EXPECT_NEAR(beam->LeftPlate()->GetX(), 400 - std::cos(a) * 100, 1.0f);
        EXPECT_NEAR(beam->LeftPlate()->GetY(), 200 - std::sin(a) * 100, 1.0f);
    }
}

// The plates hang at the arm ends and carry their items side by side.
TEST_F(Weights, PlatesFollowTheArms)
{
    TRoom* room = LoadRoom(Scale("maxangle=\"30\" maxweightdif=\"10\"", "", Items({"1", "1"}, "r")));
    TWeightSystemObject* beam = Beam(room);
    Run(room, 0.5f);
    const float a = 30.0f * kDegToRad;
    EXPECT_NEAR(beam->RightEndX(), 400 + std::cos(a) * 100, 1.0f);
    EXPECT_NEAR(beam->RightEndY(), 200 + std::sin(a) * 100, 1.0f);
    EXPECT_NEAR(beam->LeftEndY(), 200 - std::sin(a) * 100, 1.0f);
    TWeightPartObject* right = beam->RightPlate();
    EXPECT_NEAR(right->GetX(), 400 + std::cos(a) * 100, 1.0f);
    const auto& items = right->Children();
    ASSERT_EQ(items.size(), 2u);
    // Centred on the 60-pixel plate, bottoms on the plate line.
    EXPECT_NEAR(items[0]->GetX(), right->GetX() + 10, 1.0f);
    EXPECT_NEAR(items[1]->GetX(), right->GetX() + 30, 1.0f);
    EXPECT_NEAR(items[0]->GetY(), right->GetY() - 20, 1.0f);
}

TEST_F(Weights, DropMovesTheItemAndRebalances)
{
    TRoom* room = LoadRoom(Scale("maxangle=\"30\" maxweightdif=\"10\" soundtool=\"clunk\"") +
                           "<object id=\"shelf\" x=\"0\" y=\"600\" w=\"10\" h=\"10\">\n" + Items({"2", "3"}, "w") +
                           "</object>\n" + Item("w9", 300, "3"));
    TWeightSystemObject* beam = Beam(room);
    TObject* item = room->FindObjectById("w0");
    ASSERT_TRUE(Drop(room, "w0", beam->RightPlate()));
    // The item stays in its holder's child list and is weighed on the plate.
    EXPECT_TRUE(beam->RightPlate()->Holds(item));
    EXPECT_TRUE(room->FindObjectById("shelf")->ContainsChild(item));
    EXPECT_EQ(recorder.Take().front(), "sound clunk");
    EXPECT_EQ(beam->RightPlate()->mToolClickCounter, 0);
    EXPECT_EQ(TMessageManager::Instance()->QueueSize(), 1u);
    Run(room, 0.5f);
    EXPECT_NEAR(beam->angle, 30.0f * kDegToRad, 1e-4f);
    // The same tool again moves the item to the other plate.
    ASSERT_TRUE(Drop(room, "w0", beam->LeftPlate()));
    EXPECT_TRUE(beam->LeftPlate()->Holds(item));
    EXPECT_FALSE(beam->RightPlate()->Holds(item));
    Run(room, 1.5f);
    EXPECT_NEAR(beam->angle, -30.0f * kDegToRad, 1e-4f);
    // An item lying in the room by itself is weighed as well.
    ASSERT_TRUE(Drop(room, "w9", beam->RightPlate()));
    Run(room, 1.5f);
    EXPECT_NEAR(beam->angle, 3.0f * kDegToRad, 1e-4f);
    float plate[4];
    beam->RightPlate()->GetRect(plate);
    EXPECT_NEAR(room->FindObjectById("w9")->GetY() + 20, plate[1], 1.0f);
}

// Drops that find no item, or no room on the plate, are refused without a
// crash and leave the plate's tool count as it was.
TEST_F(Weights, RefusedDropsKeepTheirToolClick)
{
    struct Case
    {
        const char* name;
        const char* tool;
        const char* plate;
    };
    const std::vector<Case> cases = {
        {"ToolNamesNoObject", "ghost", ""},
        {"ItemPutOnAPlateByTheFile", "w2", ""},
        {"ToolNamesThePlate", "left", ""},
        {"ToolNamesTheBeam", "scale", ""},
        {"PlateFull", "w1", "maxobj=\"1\""},
        {"PlateRefusesAll", "w0", "maxobj=\"-1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRoom* room = LoadRoom(Scale("", Item("w2", 0, "1"), "", c.plate) +
                               "<object id=\"shelf\" x=\"0\" y=\"600\" w=\"10\" h=\"10\">\n" + Items({"2", "3"}, "w") +
                               "</object>\n" + Item("w3", 300, "1"));
        TWeightSystemObject* beam = Beam(room);
        TWeightPartObject* left = beam->LeftPlate();
        const size_t before = left->Children().size();
        TMessageManager::Instance()->Clear();
        Drop(room, c.tool, left);
        EXPECT_EQ(left->mToolClickCounter, -1);
        EXPECT_EQ(left->Children().size(), before);
        EXPECT_EQ(TMessageManager::Instance()->QueueSize(), 0u);
        Run(room, 0.1f);
        GlobalToolList().clear();
    }
}

TEST_F(Weights, CompleteValueComparesWithTolerance)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> left, right;
        const char* complete;
        bool solved;
    };
    const std::vector<Case> cases = {
        {"ExactSum", {"1.5"}, {"2.5"}, "4", true},
        // 1.1f + 2.2f is not 3.3f in float arithmetic.
        {"InexactSum", {"1.1"}, {"2.2"}, "3.3", true},
        {"Short", {"1"}, {"2"}, "4", false},
        {"Never", {"1"}, {"2"}, "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRoom* room = LoadRoom(Scale(std::string("maxangle=\"30\" completevalue=\"") + c.complete +
                                         "\" uat=\"done\"",
                                     Items(c.left, "l"), Items(c.right, "r")));
        TWeightSystemObject* beam = Beam(room);
        Run(room, 1.5f);
        EXPECT_EQ(beam->IsTargetReached(), c.solved);
        const std::vector<std::string> lines = recorder.Take();
        const bool unlocked = std::find(lines.begin(), lines.end(), "unlock done") != lines.end();
        EXPECT_EQ(unlocked, c.solved);
    }
}

// Dropped items are saved by id: a room restored from its file puts them
// back on their plates, and the rest of the room's state stays in line.
TEST_F(Weights, SaveLoadSaveGivesTheSameBytes)
{
    const std::string objects = Scale("maxangle=\"30\"", Items({"1"}, "l"), Items({"3", "1"}, "r"), "maxobj=\"0\"") +
                                "<object id=\"shelf\" x=\"0\" y=\"600\" w=\"10\" h=\"10\">\n" +
                                Items({"2", "3"}, "w") + "</object>\n" + Item("w9", 300, "3") +
                                "<object id=\"last\" x=\"0\" y=\"0\" w=\"5\" h=\"5\" l=\"1\"/>\n";
    TRoom* room = LoadRoom(objects);
    ASSERT_TRUE(Drop(room, "w1", Beam(room)->LeftPlate()));
    ASSERT_TRUE(Drop(room, "w9", Beam(room)->RightPlate()));
    room->FindObjectById("last")->Unlock();
    Run(room, 0.1f);
    TBufferBin first;
    room->SaveState(first);
    TRoom* again = LoadRoom(objects);
    again->LoadState(first);
    TBufferBin second;
    again->SaveState(second);
    EXPECT_EQ(first.Data(), second.Data());
    TWeightSystemObject* beam = Beam(again);
    EXPECT_TRUE(beam->LeftPlate()->Holds(again->FindObjectById("w1")));
    EXPECT_TRUE(beam->RightPlate()->Holds(again->FindObjectById("w9")));
    EXPECT_FALSE(again->FindObjectById("last")->IsLocked());
    Run(again, 1.0f);
    EXPECT_NEAR(beam->angle, 30.0f * 3.0f / 45.0f * kDegToRad, 1e-4f);
}

// Restored, the beam stands at the angle its load gives at once, with the
// plates and the weights on them where they hung, not level first.
TEST_F(Weights, RestoredBeamHangsAsItWasSaved)
{
    const std::string objects = Scale("maxangle=\"30\"", "", "", "maxobj=\"0\"") + Item("w1", 300, "1") +
                                Item("w3", 340, "3");
    TRoom* room = LoadRoom(objects);
    ASSERT_TRUE(Drop(room, "w1", Beam(room)->LeftPlate()));
    ASSERT_TRUE(Drop(room, "w3", Beam(room)->RightPlate()));
    Run(room, 2.0f);
    TWeightSystemObject* beam = Beam(room);
    ASSERT_NE(beam->angle, 0.0f);
    TBufferBin state;
    room->SaveState(state);

    TRoom* again = LoadRoom(objects);
    again->LoadState(state);
    TWeightSystemObject* restored = Beam(again);
    EXPECT_NEAR(restored->angle, beam->angle, 1e-5f);
    for (const char* id : {"left", "right", "w1", "w3"}) {
        SCOPED_TRACE(id);
        EXPECT_NEAR(again->FindObjectById(id)->RawX(), room->FindObjectById(id)->RawX(), 1e-3f);
        EXPECT_NEAR(again->FindObjectById(id)->RawY(), room->FindObjectById(id)->RawY(), 1e-3f);
    }
}

// A beam saved on its way to the balance that completes the puzzle goes on
// swinging after a restore and reports on the same frame as a beam never
// saved, hanging as it does on every frame.
TEST_F(Weights, BeamSavedInItsSwingReportsWhenItComesToRest)
{
    const std::string objects =
        Scale("maxangle=\"30\" maxweightdif=\"2\" completevalue=\"4\" uat=\"done\"", Items({"1"}, "l"),
              Items({"3"}, "r"));
    TRoom* room = LoadRoom(objects);
    Run(room, 0.25f);
    ASSERT_FALSE(Beam(room)->IsTargetReached()) << "saved after the swing";
    recorder.Take();
    TBufferBin state;
    room->SaveState(state);
    TRoom* again = LoadRoom(objects);
    again->LoadState(state);
    recorder.Take();
    // Each room alone, frame by frame: what it reported, on which frame.
    auto play = [this](TRoom* r, std::vector<float>& angles) {
        std::vector<std::string> reports;
        for (int frame = 0; frame < 90; ++frame) {
            TMessageManager::Instance()->Update(kWeightsStep);
            r->Update(kWeightsStep);
            angles.push_back(Beam(r)->angle);
            for (const std::string& line : recorder.Take())
                reports.push_back(std::to_string(frame) + " " + line);
        }
        return reports;
    };
    std::vector<float> unsavedAngles, restoredAngles;
    const std::vector<std::string> unsaved = play(room, unsavedAngles);
    ASSERT_TRUE(std::any_of(unsaved.begin(), unsaved.end(),
                            [](const std::string& line) { return line.find(" unlock done") != std::string::npos; }))
        << "the swing never completes the puzzle";
    EXPECT_EQ(play(again, restoredAngles), unsaved);
    ASSERT_EQ(restoredAngles.size(), unsavedAngles.size());
    for (size_t i = 0; i < unsavedAngles.size(); ++i)
        EXPECT_NEAR(restoredAngles[i], unsavedAngles[i], 2e-3f) << "frame " << i;
}

// The sample room's plates (pictures with a texture centre) take a drop
// where they are drawn: the plate's picture is found from its drawn pixels,
// then pressed on its left part, which must take the weight, and just
// right of it, which must not.
TEST(WeightsSampleRoom, PlatesTakeDropsWhereTheyAreDrawn)
{
    RenderFixture fx(1366, 768);
    fs::remove_all(fx.WorkFolder() + "/assets");
    fs::create_directory_symlink(fs::path(RZ_SOURCE_DIR) / "assets", fx.WorkFolder() + "/assets");
    StartSceneServices();
    {
        TRoom room;
        room.LoadFile("rooms/samples/machines/weights.xml");
        ASSERT_TRUE(room.IsLoaded());
        room.Activate(0);
        room.mShown = true;
        room.Show();
        for (int i = 0; i < 30; ++i)
            room.Update(kWeightsStep);
        auto* beam = dynamic_cast<TWeightSystemObject*>(room.FindObjectById("scale"));
        ASSERT_NE(beam, nullptr);
        TWeightPartObject* plate = beam->LeftPlate();
        TObject* weight = room.FindObjectById("w1");
        ASSERT_NE(plate, nullptr);
        ASSERT_NE(weight, nullptr);
        const SDL_Rect drawn = DrawnBounds(fx, *plate);
        ASSERT_GT(drawn.w, 100);
        // The bar the weights stand on is the picture's bottom rows.
        const int barY = drawn.y + drawn.h - 6;
        TTool tool;
        tool.mName = "w1";
        tool.mCollected = tool.mPartCount;
        TMouseRecord mouse;
        mouse.press = 1;
        mouse.tool = &tool;
        mouse.x = drawn.x + drawn.w + 20;
        mouse.y = barY;
        room.OnMouseDown(mouse);
        EXPECT_FALSE(plate->Holds(weight)) << "beside the drawn plate";
        mouse.x = drawn.x + 12;
        room.OnMouseDown(mouse);
        EXPECT_TRUE(plate->Holds(weight)) << "on the drawn plate's left part";
        TMessageManager::Instance()->Clear();
    }
    FreeSceneServices();
}

// ---- Conjunct weights ---------------------------------------------------------------

std::string Conjunct(const std::string& id, const std::string& attributes)
{
    return "<object id=\"" + id + "\" type=\"conjunct_weight\" w=\"20\" h=\"20\" cob=\"1\" " + attributes + "/>\n";
}

std::string Parent(const std::string& children, int goal)
{
    return "<object id=\"rack\" type=\"conjunct_weightp\" x=\"0\" y=\"0\" cor_pos=\"" + std::to_string(goal) +
           "\" uae=\"door\">\n" + children + "</object>\n";
}

TEST_F(Weights, ConjunctWeightPingPongs)
{
    TRoom* room = LoadRoom(Parent(Conjunct("a", "ppos=\"100,100;140,100;180,100\""), 9));
    auto* a = dynamic_cast<TConjunctWeightObject*>(room->FindObjectById("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetKind(), 79);
    std::vector<int> visited;
    for (int i = 0; i < 6; ++i) {
        float r[4];
        a->GetRect(r);
        Click(room, static_cast<int>(r[0]) + 5, static_cast<int>(r[1]) + 5);
        // A click during the step is not taken.
        Click(room, static_cast<int>(r[0]) + 5, static_cast<int>(r[1]) + 5);
        visited.push_back(a->CurrentPoint());
        for (int f = 0; f < 20; ++f)
            room->Update(kWeightsStep);
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 1, 0, 1, 2}));
    EXPECT_EQ(static_cast<int>(a->RawX()), 180);
}

TEST_F(Weights, LinkedWeightsStepTogetherAndSolve)
{
    TRoom* room = LoadRoom(Parent(Conjunct("a", "ppos=\"100,100;140,100;180,100\" objs=\"b,nobody,a\"") +
                                      Conjunct("b", "ppos=\"100,200;140,200;180,200\""),
                                  1));
    auto* a = dynamic_cast<TConjunctWeightObject*>(room->FindObjectById("a"));
    auto* b = dynamic_cast<TConjunctWeightObject*>(room->FindObjectById("b"));
    ASSERT_EQ(a->Linked().size(), 2u);
    Click(room, 105, 105);
    EXPECT_EQ(a->CurrentPoint(), 1);
    EXPECT_EQ(b->CurrentPoint(), 1);
    room->Update(kWeightsStep);
    const std::vector<std::string> lines = recorder.Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "unlock door"), 1);
    EXPECT_TRUE(room->FindObjectById("rack")->IsLocked());
    EXPECT_TRUE(a->IsLocked());
    room->Update(kWeightsStep);
    EXPECT_TRUE(recorder.Take().empty());
}

// A weight's point and the way it goes are kept: restored, it stands where
// it stood (or was heading, when saved mid-step) and goes on the same way.
TEST_F(Weights, ConjunctWeightRestoresItsPointAndWay)
{
    const std::string objects = Parent(Conjunct("a", "ppos=\"100,100;140,100;180,100\"") +
                                           Conjunct("b", "ppos=\"100,200;140,200;180,200\" inc=\"0\" cpos=\"2\""),
                                       5);
    TRoom* room = LoadRoom(objects);
    auto* a = dynamic_cast<TConjunctWeightObject*>(room->FindObjectById("a"));
    // Points 1, 2, then back towards 1: saved in the middle of that step.
    for (int point : {0, 1, 2}) {
        Click(room, 105 + point * 40, 105);
        if (point < 2)
            for (int f = 0; f < 20; ++f)
                room->Update(kWeightsStep);
    }
    room->Update(kWeightsStep);
    ASSERT_TRUE(a->IsMoving());
    ASSERT_EQ(a->CurrentPoint(), 1);
    ASSERT_FALSE(a->MovesForward());
    TBufferBin state;
    room->SaveState(state);

    TRoom* again = LoadRoom(objects);
    again->LoadState(state);
    auto* restored = dynamic_cast<TConjunctWeightObject*>(again->FindObjectById("a"));
    auto* other = dynamic_cast<TConjunctWeightObject*>(again->FindObjectById("b"));
    EXPECT_EQ(restored->CurrentPoint(), 1);
    EXPECT_FALSE(restored->MovesForward());
    EXPECT_FALSE(restored->IsMoving());
    EXPECT_EQ(static_cast<int>(restored->RawX()), 140);
    EXPECT_EQ(other->CurrentPoint(), 2);
    EXPECT_EQ(static_cast<int>(other->RawX()), 180);
    // Pressed where it stands, it goes on backwards to point 0.
    Click(again, 145, 105);
    EXPECT_EQ(restored->CurrentPoint(), 0);
    for (int f = 0; f < 20; ++f)
        again->Update(kWeightsStep);
    EXPECT_EQ(static_cast<int>(restored->RawX()), 100);

    // A point the row doesn't have leaves the weight where it is.
    TBufferBin damaged;
    restored->TObject::SaveState(damaged);
    SaveInt32(damaged, 7);
    SaveBool(damaged, true);
    restored->LoadState(damaged);
    EXPECT_EQ(restored->CurrentPoint(), 0);
    EXPECT_EQ(static_cast<int>(restored->RawX()), 100);
}

// One point or none, and a "cpos" outside the row: the weight stays put.
TEST_F(Weights, ConjunctWeightWithoutARowStaysPut)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        int point;
    };
    const std::vector<Case> cases = {
        {"OnePoint", "ppos=\"100,100\"", 0},
        {"NoPoints", "x=\"100\" y=\"100\"", 0},
        {"CposPastTheEnd", "ppos=\"100,100;140,100\" cpos=\"7\"", 1},
        {"CposNegative", "ppos=\"100,100;140,100\" cpos=\"-3\"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRoom* room = LoadRoom(Parent(Conjunct("a", c.attributes), 5));
        auto* a = dynamic_cast<TConjunctWeightObject*>(room->FindObjectById("a"));
        EXPECT_EQ(a->CurrentPoint(), c.point);
        float r[4];
        a->GetRect(r);
        for (int i = 0; i < 3; ++i) {
            Click(room, static_cast<int>(r[0]) + 5, static_cast<int>(r[1]) + 5);
            for (int f = 0; f < 20; ++f)
                room->Update(kWeightsStep);
        }
        if (std::string(c.name) == "OnePoint" || std::string(c.name) == "NoPoints") {
            EXPECT_EQ(a->CurrentPoint(), 0);
        }
    }
}

// Kept as written: a parent without conjunct weights counts as solved.
TEST_F(Weights, EmptyConjunctParentCountsAsSolved)
{
    TRoom* room = LoadRoom(Parent("", 3));
    room->Update(kWeightsStep);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"unlock door"}));
}

} // namespace
