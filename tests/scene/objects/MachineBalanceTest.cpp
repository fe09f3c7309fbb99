// The balance's weight table, its reports and saved state, and the ball
// shooter driven through its handle at three frame rates.
#include "../SceneRecorder.h"

#include "engine/files/BufferBin.h"
#include "scene/objects/BalanceObject.h"
#include "scene/objects/BallShooterObject.h"
#include "scene/objects/ClockObject.h"
#include "scene/objects/SliderObject.h"
#include "engine/draw/Angles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {


// Builds the balance with the children it is driven through: sliders magnet1 to magnet3, the arrow
// magnet4, and the two sliders that show the result. The first four values are the parts' weights
// and the fifth is the full scale. The uae list gives the reports in the order half scale reached,
// effector done, arrow brought round.
std::string Balance(const std::string& values, const std::string& arrow = "lbound=\"0\" ubound=\"90\"")
{
    std::string xml = "<object id=\"bal\" type=\"balance_object\" values=\"" + values +
                      "\" uae=\"half;done;armed\">\n";
    for (int i = 1; i <= 3; ++i)
        xml += "<object id=\"magnet" + std::to_string(i) + "\" type=\"slider\" length=\"100\"/>\n";
    xml += "<object id=\"magnet4\" type=\"limitedarrow\" " + arrow + "/>\n";
    xml += "<object id=\"balance_left\" type=\"slider\" length=\"100\" val=\"0.25\"/>\n";
    xml += "<object id=\"balance_right\" type=\"slider\" length=\"100\" val=\"0.25\"/>\n";
    return xml + "</object>\n";
}

class Machines : public SceneInteraction
{
protected:
    // Gives null when the id is missing or is not a slider. The tests use the result unchecked, so
    // the ids must match those Balance writes.
    TSliderObject* Slider(TRoom* room, const std::string& id)
    {
        return dynamic_cast<TSliderObject*>(room->FindObjectById(id));
    }
};

TEST_F(Machines, BalanceWeightTable)
{
    struct Case
    {
        const char* name;
        std::string values;
        std::string arrow;
        float magnets[3];
        float arrowDegrees;
        bool computed;
        int weight;
        // 0.25 is the value set before the weighing, so here it also means that the slider must
        // not have moved.
        float right; // the right balance afterwards
    };
    const std::string range = "lbound=\"0\" ubound=\"90\"";
    // A magnet at 1 adds its whole weight, and the arrow adds more the nearer it is to its lower
    // bound. With the range 0 to 90, an arrow at 45 degrees gives half of 40, so the weight is 20
    // and the right slider shows 20 / 100 = 0.2. At 90 degrees it adds nothing.
    const std::vector<Case> cases = {
        {"Empty", "10,20,30,40,100", range, {0, 0, 0}, 90.0f, true, 0, 0.0f},
        {"TwoMagnets", "10,20,30,40,100", range, {1, 1, 0}, 90.0f, true, 30, 0.3f},
        {"ArrowHalfTurned", "10,20,30,40,100", range, {0, 0, 0}, 45.0f, true, 20, 0.2f},
        {"FullScale", "10,20,30,40,100", range, {1, 1, 1}, 0.0f, true, 100, 1.0f},
        // Above the full scale the sliders stay where they were.
        {"AboveFullScale", "10,20,30,40,90", range, {1, 1, 1}, 0.0f, true, 100, 0.25f},
        // An arrow without a range counts as resting at its lower bound.
        {"ArrowWithoutRange", "10,20,30,40,100", "lbound=\"30\" ubound=\"30\"", {0, 0, 0}, 45.0f, true, 40, 0.4f},
        {"TooFewValues", "10,20,30,40", range, {1, 0, 0}, 0.0f, false, 0, 0.25f},
        {"NoFullScale", "10,20,30,40,0", range, {1, 0, 0}, 0.0f, true, 50, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRoom* room = LoadRoom(Balance(c.values, c.arrow));
        auto* balance = dynamic_cast<TBalanceObject*>(room->FindObjectById("bal"));
        ASSERT_NE(balance, nullptr);
        EXPECT_EQ(balance->GetKind(), 15);
        for (int i = 0; i < 3; ++i)
            Slider(room, "magnet" + std::to_string(i + 1))->SetValue(c.magnets[i]);
        // Known places that differ from each other, so a weight that must not be shown can be told
        // from one that moved the sliders.
        Slider(room, "balance_right")->SetValue(0.25f);
        Slider(room, "balance_left")->SetValue(0.75f);
        room->FindObjectById("magnet4")->angle = c.arrowDegrees * kDegToRad;
        // No case expects -1, so even the empty balance's 0 proves that the weight was written.
        int weight = -1;
        EXPECT_EQ(balance->ComputeWeight(weight), c.computed);
        if (c.computed) {
            EXPECT_EQ(weight, c.weight);
            // With false the sliders take their places at once, so they can be read below without
            // an update.
            balance->ShowWeight(weight, false);
        }
        EXPECT_NEAR(Slider(room, "balance_right")->Value(), c.right, 1e-4f);
        // The two sliders mirror each other: a weight of 30 out of 100 puts the right one at 0.3
        // and the left one at 0.7.
        if (c.right != 0.25f) {
            EXPECT_NEAR(Slider(room, "balance_left")->Value(), 1.0f - c.right, 1e-4f);
        }
    }
}

TEST_F(Machines, BalanceReportsHalfOnceArmedArrowAndEffectorEnd)
{
    TRoom* room = LoadRoom(Balance("10,20,30,40,100"));
    auto* balance = dynamic_cast<TBalanceObject*>(room->FindObjectById("bal"));
    auto* arrow = dynamic_cast<TLimitedArrowObject*>(room->FindObjectById("magnet4"));
    // Take empties the record, so what loading reported does not get into the exact comparisons
    // below.
    recorder.Take();
    // 50 is exactly half of the full scale of 100. The second call shows that reaching it again
    // adds no second report.
    balance->ShowWeight(50, true);
    balance->ShowWeight(50, true);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"unlock half"}));
    EXPECT_TRUE(balance->HalfReached());
    // The shown value runs from 0.4 (the weight at the show) to its place
    // over half a second.
    room->Update(0.25f);
    // Halfway through the half second: 0.4 + (0.5 - 0.4) / 2 = 0.45.
    EXPECT_NEAR(Slider(room, "balance_right")->Value(), 0.45f, 0.01f);
    // 0.55 s in all, past the end of the slide, so the value must rest on its place.
    room->Update(0.3f);
    EXPECT_NEAR(Slider(room, "balance_right")->Value(), 0.5f, 1e-4f);

    arrow->angle = 0.0f;
    // Start arms the balance and gives the arrow its upper bound, 90 degrees, as the right angle.
    // The arrow is put at 0 first, so the next update finds it far from there and reports nothing.
    balance->Start(0, 0, 0);
    EXPECT_TRUE(balance->IsArmed());
    EXPECT_NEAR(arrow->mRightAngle, 90.0f * kDegToRad, 1e-5f);
    room->Update(0.02f);
    EXPECT_TRUE(recorder.Take().empty());
    // 80 degrees is near enough to the right angle of 90. The report also disarms the balance.
    arrow->angle = 80.0f * kDegToRad;
    room->Update(0.02f);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"unlock armed"}));
    EXPECT_FALSE(balance->IsArmed());
    balance->OnEffectorDone(0);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"unlock done"}));
}

TEST_F(Machines, BalanceSaveLoadSaveGivesTheSameBytes)
{
    const std::string xml = Balance("10,20,30,40,100");
    TRoom* room = LoadRoom(xml);
    auto* balance = dynamic_cast<TBalanceObject*>(room->FindObjectById("bal"));
    balance->ShowWeight(50, true);
    balance->Start(0, 0, 0);
    // Stops 0.1 s into the half-second slide with the balance still armed, so the saved state
    // holds a move under way as well as the flags.
    room->Update(0.1f);
    TBufferBin first;
    room->SaveState(first);
    TRoom* again = LoadRoom(xml);
    again->LoadState(first);
    TBufferBin second;
    // Saved before any update of the second room, as a step would carry the slide on and change
    // the bytes.
    again->SaveState(second);
    EXPECT_EQ(first.Data(), second.Data());
    auto* restored = dynamic_cast<TBalanceObject*>(again->FindObjectById("bal"));
    EXPECT_TRUE(restored->HalfReached());
    EXPECT_TRUE(restored->IsArmed());
    // The half-scale report fires once per object lifetime, also across saves.
    recorder.Take();
    restored->ShowWeight(50, false);
    EXPECT_TRUE(recorder.Take().empty());
}

// ---- Ball shooter ---------------------------------------------------------------------

const char* const kShooter =
    "<object id=\"shooter\" type=\"ball_shooter_object\" ball=\"target\" bar=\"bar\" handle=\"handle\" "
    "spring=\"spring\" del_pos=\"200\" ach_px=\"50\" ach_py=\"60\" uae=\"won\">\n"
    "<object id=\"spring\" type=\"udflex\" x=\"300\" y=\"560\"/>\n"
    "<object id=\"handle\" type=\"springedobj\" length=\"100\" horiz=\"0\"/>\n"
    "<object id=\"bar\" x=\"300\" y=\"520\" w=\"20\" h=\"40\"/>\n"
    "<object id=\"target\" x=\"600\" y=\"-3000\" w=\"60\" h=\"30\"/>\n"
    "</object>\n";

// What one shot came to. Positions are cut to whole pixels so that different frame rates can be
// compared exactly. y grows downwards, so the apex is the smallest y, and it starts above any real
// one. frames stays 0 if the shot is still flying when the time runs out.
struct ShotResult
{
    int state = 0;
    int apex = 100000;
    int y = 0;
    int frames = 0;
};

// Pulls the handle, lets go and runs at the frame rate until the shooter is
// ready again or the projectile rides; the target may come in at a frame.
ShotResult Shoot(TRoom* room, int fps, float pull, int targetComesAt = -1)
{
    auto* shooter = dynamic_cast<TBallShooterObject*>(room->FindObjectById("shooter"));
    TObject* bar = room->FindObjectById("bar");
    TObject* target = room->FindObjectById("target");
    // The same room is shot in again at each frame rate, so the target goes back out of reach and
    // the shooter is reset before every pull.
    target->SetPosition(600, -3000, true);
    shooter->OnEffectorDone(0);
    const float dt = 1.0f / static_cast<float>(fps);
    room->Update(dt);
    // Set right before the release with no update between, so the handle has no time to move from
    // the pull.
    dynamic_cast<TSliderObject*>(room->FindObjectById("handle"))->SetValue(pull);
    TMouseRecord mouse;
    mouse.press = 1;
    shooter->OnMouseUp(mouse);
    ShotResult result;
    // Ten seconds at most, so a shot that never ends leaves the state at kFlying instead of
    // hanging the test.
    for (int frame = 0; frame < fps * 10; ++frame) {
        // Compared in seconds, so the target comes in at about the same moment at every rate. For
        // 31 / 60 = 0.517 s at 30 frames a second, frame 15 (0.5 s) is too early and frame 16
        // (0.533 s) is the first. From then on the target is held there before each update.
        if (targetComesAt >= 0 && static_cast<float>(frame) * dt >= static_cast<float>(targetComesAt) / 60.0f)
            target->SetPosition(280, 200, true);
        room->Update(dt);
        result.apex = std::min(result.apex, static_cast<int>(bar->GetY()));
        if (shooter->GetState() != TBallShooterObject::kFlying) {
            result.frames = frame;
            break;
        }
    }
    result.state = shooter->GetState();
    result.y = static_cast<int>(bar->GetY());
    return result;
}

TEST_F(Machines, ShooterShotIsTheSameAtThreeFrameRates)
{
    struct Case
    {
        const char* name;
        float pull;
        int targetComesAt; // in 60ths of a second, or -1
        int state;
    };
    const std::vector<Case> cases = {
        {"NoPull", 0.0f, -1, TBallShooterObject::kReady},
        {"HalfPull", 0.5f, -1, TBallShooterObject::kReady},
        {"FullPull", 1.0f, -1, TBallShooterObject::kReady},
        {"LandsOnTheTarget", 1.0f, 31, TBallShooterObject::kRiding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRoom* room = LoadRoom(kShooter);
        // The shot at 60 frames a second is checked against the table and then serves as the
        // measure for the other two rates.
        const ShotResult at60 = Shoot(room, 60, c.pull, c.targetComesAt);
        EXPECT_EQ(at60.state, c.state);
        for (int fps : {30, 144}) {
            SCOPED_TRACE(fps);
            const ShotResult other = Shoot(room, fps, c.pull, c.targetComesAt);
            EXPECT_EQ(other.state, at60.state);
            EXPECT_EQ(other.apex, at60.apex);
            EXPECT_EQ(other.y, at60.y);
            // Frame counts differ between rates, so they are turned into seconds. The end may
            // differ by one frame of the slowest rate.
            EXPECT_NEAR(static_cast<float>(other.frames) / fps, static_cast<float>(at60.frames) / 60.0f, 1.0f / 30.0f);
        }
    }
}

TEST_F(Machines, ShooterRidesDeliversAndSavesTheSameBytes)
{
    TRoom* room = LoadRoom(kShooter);
    ASSERT_EQ(Shoot(room, 60, 1.0f, 31).state, TBallShooterObject::kRiding);
    TObject* target = room->FindObjectById("target");
    TObject* bar = room->FindObjectById("bar");
    // The projectile keeps the place where it landed on the target, so this distance must stay the
    // same while it rides.
    const int offset = static_cast<int>(bar->GetX()) - static_cast<int>(target->GetX());
    // Still right of del_pos (200), so the ride goes on and the state is saved in the middle of
    // it.
    target->SetPosition(250, 200, true);
    room->Update(1.0f / 60.0f);
    EXPECT_EQ(static_cast<int>(bar->GetX()) - static_cast<int>(target->GetX()), offset);

    TBufferBin first;
    room->SaveState(first);
    TRoom* again = LoadRoom(kShooter);
    again->LoadState(first);
    TBufferBin second;
    again->SaveState(second);
    EXPECT_EQ(first.Data(), second.Data());

    recorder.Take();
    // The test goes on in the first room, which bar and target belong to. 150 is past del_pos, so
    // the projectile leaves the target for ach_px, ach_py (50, 60).
    target->SetPosition(150, 200, true);
    // Half a second, enough for the final flight to end and the win to be reported.
    for (int i = 0; i < 30; ++i)
        room->Update(1.0f / 60.0f);
    EXPECT_NEAR(bar->GetX(), 50, 1.0f);
    EXPECT_NEAR(bar->GetY(), 60, 1.0f);
    EXPECT_TRUE(room->FindObjectById("shooter")->IsLocked());
    const std::vector<std::string> lines = recorder.Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "unlock won"), lines.end());
}

// Without its parts the shooter is inert.
TEST_F(Machines, ShooterWithoutPartsIsInert)
{
    // The ball names an id that no object has, and there is no handle or spring. Only the bar is
    // there, to show that nothing moves it.
    TRoom* room = LoadRoom("<object id=\"shooter\" type=\"ball_shooter_object\" ball=\"nothing\" bar=\"bar\">\n"
                           "<object id=\"bar\" x=\"300\" y=\"520\" w=\"20\" h=\"40\"/>\n</object>\n");
    auto* shooter = dynamic_cast<TBallShooterObject*>(room->FindObjectById("shooter"));
    ASSERT_NE(shooter, nullptr);
    EXPECT_EQ(shooter->GetKind(), 16);
    // The same calls that make a shot in Shoot, with a press added. Here they must leave the
    // shooter out of flight and the bar at its y of 520.
    shooter->OnEffectorDone(0);
    TMouseRecord mouse;
    shooter->OnMouseDown(mouse);
    shooter->OnMouseUp(mouse);
    room->Update(0.5f);
    EXPECT_NE(shooter->GetState(), TBallShooterObject::kFlying);
    EXPECT_EQ(static_cast<int>(room->FindObjectById("bar")->GetY()), 520);
}

} // namespace
