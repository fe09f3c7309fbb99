// The trajectory, shake, frame and pocket-zoom effectors.
#include "EffectorFixtures.h"

#include "engine/draw/CadrImage.h"
#include "scene/CadrEffector.h"
#include "scene/ShakeEffector.h"
#include "scene/ShowPocketEffector.h"
#include "scene/TrajectoryEffector.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// An eighth of a second is exact in binary, so repeated steps add up without rounding: eight of
// them are exactly 1 s.
constexpr float kKindsStep = 0.125f;

// The box starts at (100, 100) and measures 200 by 50, which puts its opposite corner at (300,
// 150).
const char* const kEllipse =
    R"(<effector name="bird" type="trajectory" trajfile="ellipse" elipsex1="100" elipsey1="100" elipsew="200" elipseh="50" amplituda="30" time="2" loop="1"/>)";

// Null when the effector is of another kind. The unique_ptr keeps ownership, so the result is good
// only as long as it holds the effector.
TTrajectoryEffector* AsTrajectory(const std::unique_ptr<TEffector>& e)
{
    return dynamic_cast<TTrajectoryEffector*>(e.get());
}

// An ellipse effector runs one loop from its box's first corner through the
// opposite corner and back, shown while it runs.
TEST(TrajectoryEffector, EllipseEndPoints)
{
    std::unique_ptr<TEffector> e = LoadEffector(kEllipse);
    ASSERT_TRUE(AsTrajectory(e));
    // The run begins at load, before there is a target to move.
    EXPECT_TRUE(AsTrajectory(e)->Mover().IsMoving());
    CentredTarget target(0, 0);
    target.visible = false;
    e->SetTarget(&target);
    e->Start(); // bound now: shows the object, the run goes on
    EXPECT_TRUE(target.visible);
    // A tiny step places the target while it is still next to the start of the path.
    e->Update(0.001f);
    EXPECT_NEAR(target.x, 100.0f, 1.0f);
    EXPECT_NEAR(target.y, 100.0f, 1.0f);
    // The closest the target comes to the far corner (300, 150). Positions are seen only once per
    // step, so the check below allows a few pixels.
    float nearest = 1e9f;
    int steps = 0;
    // The cap on steps ends the test with a failure, not a hang, if the mover never stops.
    while (AsTrajectory(e)->Mover().IsMoving() && steps < 100) {
        e->Update(kKindsStep);
        ++steps;
        nearest = std::min(nearest, std::hypot(target.x - 300.0f, target.y - 150.0f));
    }
    // 2 s at 0.125 s a step is 16 steps; one either way is allowed, as a little time was already
    // spent above.
    EXPECT_LE(steps, 17); // 2 s
    EXPECT_GE(steps, 15);
    EXPECT_LT(nearest, 3.0f);
    EXPECT_NEAR(target.x, 100.0f, 0.5f);
    EXPECT_NEAR(target.y, 100.0f, 0.5f);
    EXPECT_FALSE(target.visible); // "hide" defaults to true
}

TEST(TrajectoryEffector, EndlessLoopRunsAgainAtOnce)
{
    // Without a "loop" attribute the run has no end. Forty steps are 5 s, five times round a path
    // of 1 s.
    std::unique_ptr<TEffector> e = LoadEffector(
        R"(<effector type="trajectory" trajfile="ellipse" elipsex1="0" elipsey1="0" elipsew="100" elipseh="0" amplituda="20" time="1"/>)");
    CentredTarget target(0, 0);
    e->SetTarget(&target);
    Step(*e, 40, kKindsStep); // five loops
    EXPECT_TRUE(AsTrajectory(e)->Mover().IsMoving());
    EXPECT_TRUE(target.visible);
    e->Stop();
    EXPECT_FALSE(AsTrajectory(e)->Mover().IsMoving());
    // Stop leaves the object where it was, so the next half second must not change this value.
    const float x = target.x;
    Step(*e, 4, kKindsStep);
    EXPECT_FLOAT_EQ(target.x, x);
}

// Bad data never crashes or divides by zero: the object stays where it is
// and the reason is logged once, at load.
TEST(TrajectoryEffector, BadPathDataLeavesTheObjectStill)
{
    struct Case
    {
        const char* name;
        const char* xml;
        const char* line;
    };
    const Case cases[] = {
        {"NoTime", R"(<effector name="a" type="trajectory" trajfile="ellipse" elipsew="100" amplituda="10"/>)",
         "effector a: trajectory 0 has no time, nothing moves"},
        {"ZeroTime", R"(<effector name="b" type="trajectory" trajfile="ellipse" elipsew="100" time="0"/>)",
         "effector b: trajectory 0 has no time, nothing moves"},
        {"IndexPastTheSet", R"(<effector name="c" type="trajectory" trajfile="ellipse" elipsew="100" time="1" trajindex="3"/>)",
         "effector c: trajindex 3 is not one of the 1 trajectories, nothing moves"},
        {"NegativeIndex", R"(<effector name="d" type="trajectory" trajfile="ellipse" elipsew="100" time="1" trajindex="-1"/>)",
         "effector d: trajindex -1 is not one of the 1 trajectories, nothing moves"},
        {"MissingFile", R"(<effector name="e" type="trajectory" trajfile="user:none.dat" time="1"/>)",
         "effector e: no trajectory in \"user:none.dat\", nothing moves"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture has to exist before the load, because the reason is written while the
        // effector loads. Each case gets a fresh log, so a line from an earlier case can't satisfy
        // it.
        LogCapture log;
        std::unique_ptr<TEffector> e = LoadEffector(c.xml);
        ASSERT_TRUE(e);
        CentredTarget target(40, 50);
        e->SetTarget(&target);
        e->Start();
        Step(*e, 10, kKindsStep);
        EXPECT_FALSE(AsTrajectory(e)->Mover().IsMoving());
        EXPECT_FLOAT_EQ(target.x, 40.0f);
        EXPECT_FLOAT_EQ(target.y, 50.0f);
        // Stricter than the position checks: setting the same position again would also count as a
        // call.
        EXPECT_EQ(target.positionCalls, 0);
        EXPECT_NE(log.Text().find(c.line), std::string::npos) << log.Text();
    }
}

// A trajectory file of three paths in the format of "trajectories.dat".
std::string ThreePaths()
{
    std::string bytes;
    // Writes the lowest byte first whatever the machine's own order: 258 becomes 2, 1, 0, 0.
    auto put32 = [&bytes](int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 255u));
    };
    // Copies the float's bits unchanged into an integer; a cast would convert the value instead.
    auto putFloat = [&put32](float f) {
        int32_t bits;
        std::memcpy(&bits, &f, 4);
        put32(bits);
    };
    put32(3);
    for (int p = 0; p < 3; ++p) {
        put32(2);
        std::string name = "path" + std::to_string(p);
        // The name fills a fixed 20 bytes: "path0" is five characters and fifteen zero bytes.
        name.resize(20, '\0');
        bytes += name;
        for (int k = 0; k < 2; ++k) {
            // The x of the point: path 2 gets 20 and then 120, both at y 5.
            put32(10 * p + 100 * k);
            put32(5);
            for (float f : {1.0f, 0.0f, 1.0f, 1.0f, k == 0 ? 100.0f : 0.0f})
                putFloat(f);
        }
    }
    return bytes;
}

TEST(TrajectoryMover, TimesPerPathFromAFile)
{
    TempDataHome home;
    ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/paths.dat", ThreePaths()));
    struct Case
    {
        const char* time;
        std::vector<float> times;
    };
    // A single time serves all three paths, the 0 in "1;0;3" comes out as 1, a fourth time is
    // ignored, and an empty text gives zeros.
    const Case cases[] = {{"2", {2, 2, 2}}, {"1;0;3", {1, 1, 3}}, {"4;5;6;7", {4, 5, 6}}, {"", {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        std::unique_ptr<TEffector> e = LoadEffector(
            std::string(R"(<effector type="trajectory" trajfile="user:paths.dat" trajindex="2" normalize="1" x="7" y="9" time=")") +
            c.time + R"("/>)");
        const TTrajectoryMover& mover = AsTrajectory(e)->Mover();
        EXPECT_EQ(mover.PathCount(), 3);
        EXPECT_EQ(mover.Times(), c.times);
    }
    // Path 2 runs from (20, 5) to (120, 5), moved to start at (7, 9).
    std::unique_ptr<TEffector> e =
        LoadEffector(R"(<effector type="trajectory" trajfile="user:paths.dat" trajindex="2" normalize="1" x="7" y="9" time="1" loop="1"/>)");
    CentredTarget target(0, 0);
    e->SetTarget(&target);
    // Half of the 1 s run covers half of the 100 pixels, so x is 7 + 50 = 57, and y stays at 9.
    e->Update(0.5f);
    EXPECT_NEAR(target.x, 57.0f, 0.5f);
    EXPECT_NEAR(target.y, 9.0f, 0.5f);
}

TEST(TrajectoryEffector, CloneRunsItsOwnObject)
{
    std::unique_ptr<TEffector> e = LoadEffector(kEllipse);
    std::unique_ptr<TEffector> clone = e->Clone();
    ASSERT_TRUE(AsTrajectory(clone));
    EXPECT_TRUE(AsTrajectory(clone)->Mover().IsMoving());
    CentredTarget a(0, 0), b(0, 0);
    e->SetTarget(&a);
    clone->SetTarget(&b);
    Step(*e, 4, kKindsStep);
    // The first effector is destroyed before the clone takes a step, so the clone can't lean on
    // its mover or path. Both run 0.5 s and must end at the same point.
    e.reset();
    Step(*clone, 4, kKindsStep);
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_GT(a.x, 150.0f);
}

// The shake moves about the raw position and returns to it exactly, however
// long it runs; started before it was bound, it shakes about the object.
TEST(ShakeEffector, ShakesAboutTheRawPositionUntilStopped)
{
    // A fixed seed gives the same random shake on each run with the same library.
    std::srand(21);
    std::unique_ptr<TEffector> e = LoadEffector(R"(<effector name="s" type="shake"/>)");
    auto* shake = dynamic_cast<TShakeEffector*>(e.get());
    ASSERT_TRUE(shake);
    // The drawn left edge is 200 - 60 / 2 = 170, so an origin of 200 shows that the raw position
    // was taken.
    CentredTarget target(200, 100, 60, 30);
    e->SetTarget(&target);
    EXPECT_FLOAT_EQ(shake->OriginX(), 200.0f);
    // Stops the test here when the count is wrong, as the next checks index into the segments.
    ASSERT_EQ(shake->Move().segments.size(), 5u);
    EXPECT_FLOAT_EQ(shake->Move().segments[0].toX, 210.0f); // first to the right
    EXPECT_FLOAT_EQ(shake->Move().segments[0].toY, 100.0f);
    // Up means a smaller y: 100 - 15 = 85 and 100 - 10 = 90.
    EXPECT_GE(shake->Move().segments[1].toY, 85.0f); // then up by 10 to 15
    EXPECT_LE(shake->Move().segments[1].toY, 90.0f);
    for (const MoveTween::Segment& s : shake->Move().segments) {
        EXPECT_GE(s.duration, 0.2f);
        EXPECT_LE(s.duration, 0.3f);
    }
    for (int i = 0; i < 160; ++i) { // 20 s of shaking
        e->Update(kKindsStep);
        // The same limit holds for all 160 steps, so a drift that adds up from one shake to the
        // next would break it.
        EXPECT_LE(std::hypot(target.x - 200.0f, target.y - 100.0f), 16.0f);
    }
    EXPECT_FLOAT_EQ(shake->OriginX(), 200.0f);
    EXPECT_FLOAT_EQ(shake->OriginY(), 100.0f);
    e->Stop();
    // The object has two steps to get back to its origin; the eight further steps show that it
    // then stays there.
    Step(*e, 2, kKindsStep); // 0.25 s
    EXPECT_FLOAT_EQ(target.x, 200.0f);
    EXPECT_FLOAT_EQ(target.y, 100.0f);
    Step(*e, 8, kKindsStep);
    EXPECT_FLOAT_EQ(target.x, 200.0f);
}

TEST(CadrEffector, CloneConfiguresItsOwnFramesAlike)
{
    // A sheet of 64 by 32 holds two columns and two rows of 32 by 16 frames, so the last frame,
    // index 3, starts at (32, 16).
    std::unique_ptr<TEffector> e = LoadEffector(
        R"(<effector type="cadr" cadr_width="32" cadr_height="16" frames="4" speed="0.1" tw="64" th="32"/>)");
    ASSERT_TRUE(dynamic_cast<TCadrEffector*>(e.get()));
    std::unique_ptr<TEffector> clone = e->Clone();
    TCadrImage first, second;
    first.DrawObject::SetScaleXY(2.0f, 3.0f);
    second.DrawObject::SetScaleXY(2.0f, 3.0f);
    e->SetTarget(&first);
    clone->SetTarget(&second);
    for (const TCadrImage* image : {&first, &second}) {
        EXPECT_EQ(image->sheetWidth, 64);
        EXPECT_EQ(image->sheetHeight, 32);
        EXPECT_EQ(image->FrameCount(), 4);
        EXPECT_FLOAT_EQ(image->frameTime, 0.1f);
        ASSERT_EQ(image->Frames().size(), 4u);
        EXPECT_EQ(image->Frames()[3].x, 32);
        EXPECT_EQ(image->Frames()[3].y, 16);
    }
    // Other targets are only stored.
    CentredTarget plain(0, 0);
    clone->SetTarget(&plain);
    EXPECT_EQ(clone->GetTarget(), &plain);
}

// Counts the calls, so that a repeated notice can be told from a single one.
class PocketListener : public TShowPocketEffectorListener
{
public:
    void OnShowPocket(TEffector*) override { ++told; }
    int told = 0;
};

TEST(ShowPocketEffector, ZoomsToItsEndScaleAndTellsItsListener)
{
    std::unique_ptr<TEffector> made = LoadEffector(R"(<effector type="showpocket"/>)");
    auto* zoom = dynamic_cast<TShowPocketEffector*>(made.get());
    ASSERT_TRUE(zoom);
    PocketListener listener;
    zoom->mShowListener = &listener;
    zoom->mStartX = 100;
    zoom->mStartY = 50;
    zoom->mEndX = 300;
    zoom->mEndY = 200;
    zoom->mDuration = 0.5f;
    zoom->Start();
    CentredTarget pocket(0, 0);
    // This step must not use up any of the 0.5 s. If it did, the three steps below would complete
    // the zoom and the listener would already have been told.
    zoom->Update(kKindsStep); // unbound: nothing
    zoom->SetTarget(&pocket);
    Step(*zoom, 3, kKindsStep);
    EXPECT_EQ(listener.told, 0);
    EXPECT_GT(pocket.scaleX, 0.2f);
    EXPECT_LT(pocket.scaleX, 1.0f);
    // The bound time goes from 0.375 s to 0.5 s and then 0.625 s. Both updates find the zoom done,
    // which makes two calls.
    Step(*zoom, 2, kKindsStep);
    EXPECT_FLOAT_EQ(pocket.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(pocket.scaleY, 1.0f);
    EXPECT_EQ(listener.told, 2); // on every update once done
    zoom->mClosing = true;
    zoom->Start();
    // Stopped straight after the closing zoom starts, the effector must leave the scale at 1 on
    // the next update.
    zoom->Stop();
    zoom->Update(kKindsStep);
    EXPECT_FLOAT_EQ(pocket.scaleX, 1.0f);
}

} // namespace
