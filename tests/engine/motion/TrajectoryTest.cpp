/*
 * Checks splines, path files, path building and the movers that travel along paths. File tests
 * assemble bytes with a small writer and feed them to a library, either directly or through a
 * file, including counts and sizes that do not match the data. Movement tests build a path point
 * by point and measure it, because a mover relies on the stored segment lengths and their total to
 * turn speed or time into a place on the curve. They then step the mover and compare its position,
 * angle, scale and arrival calls with hand-worked values.
 */
#include "support/TestEnv.h"

#include "engine/files/Files.h"
#include "engine/motion/PathMover.h"
#include "engine/motion/Spline.h"
#include "engine/motion/Trajectory.h"
#include "engine/motion/TrajectoryLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds "trajectories.dat" content.
class DatWriter
{
public:
    // Writes the low byte first whatever the machine's own order: 258 becomes 2, 1, 0, 0. The cast
    // to unsigned gives negative values a well-defined shift.
    void Int(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 255u));
    }
    // Stores the float's bit pattern. memcpy is the way to reach it without breaking the aliasing
    // rules.
    void Float(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        Int(static_cast<int32_t>(bits));
    }
    // The field is 20 bytes wide, filled up with zeros. A longer name is cut, and one of 20
    // letters or more leaves no zero at the end.
    void Name(const std::string& name)
    {
        std::string field(20, '\0');
        std::memcpy(&field[0], name.data(), std::min<size_t>(name.size(), 20));
        bytes += field;
    }
    // One point record takes 28 bytes: two ints, then scale, angle, two floats fixed at 1 and the
    // length of the segment that starts here.
    void Point(int x, int y, float length, float scale = 1.0f, float angle = 0.0f)
    {
        Int(x);
        Int(y);
        Float(scale);
        Float(angle);
        Float(1.0f);
        Float(1.0f);
        Float(length);
    }
    std::string bytes;
};

// Two paths: "arc" with 3 points and "dot" with 1.
std::string TwoPaths()
{
    DatWriter w;
    w.Int(2);
    w.Int(3);
    w.Name("arc");
    w.Point(0, 0, 10.0f);
    w.Point(10, 0, 20.0f, 2.0f, 0.5f);
    // No segment starts at the last point, so its 99 must stay out of the sum: the total is 10 +
    // 20 = 30.
    w.Point(10, 20, 99.0f);
    w.Int(1);
    w.Name("dot");
    w.Point(5, 5, 0.0f);
    return w.bytes;
}

TEST(SplineTest, PassesThroughEveryValue)
{
    const float values[] = {0.0f, 10.0f, -5.0f, 20.0f};
    // The first argument counts segments, not values: 3 segments need 4 values.
    const auto segments = NaturalCubicSpline(3, values);
    ASSERT_EQ(segments.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(segments[i].Eval(0.0f), values[i], 1e-4f);
        EXPECT_NEAR(segments[i].Eval(1.0f), values[i + 1], 1e-4f);
    }
    // Natural ends: no curvature at the first and the last value.
    EXPECT_NEAR(segments[0].c, 0.0f, 1e-4f);
    // For a + b*t + c*t^2 + d*t^3 the second derivative is 2c + 6d*t. At t = 1 on the last segment
    // that is 2c + 6d; at t = 0 on the first it is 2c, so there c alone must vanish.
    EXPECT_NEAR(segments[2].c * 2.0f + segments[2].d * 6.0f, 0.0f, 1e-3f);
    EXPECT_TRUE(NaturalCubicSpline(0, values).empty());
}

TEST(TrajectoryLibraryTest, ReadsPathsAndSumsTheirLengths)
{
    TempDataHome home;
    TrajectoryLibrary library;
    ASSERT_TRUE(library.LoadFromBytes(TwoPaths(), "test"));
    ASSERT_EQ(library.Count(), 2);
    const Trajectory* arc = library.Find("arc");
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->pointCount, 3);
    EXPECT_FLOAT_EQ(arc->totalLength, 30.0f);
    EXPECT_FLOAT_EQ(arc->points[1].scale, 2.0f);
    EXPECT_FLOAT_EQ(arc->points[1].angle, 0.5f);
    EXPECT_EQ(arc->points[2].y, 20);
    const Trajectory* dot = library.Find("dot");
    ASSERT_NE(dot, nullptr);
    EXPECT_FLOAT_EQ(dot->totalLength, 0.0f);
    // A name has to match as a whole; the beginning of "arc" finds nothing.
    EXPECT_EQ(library.Find("ar"), nullptr);
}

TEST(TrajectoryLibraryTest, MissingFileLeavesTheLibraryAsItWas)
{
    TempDataHome home;
    TrajectoryLibrary library;
    // Gives the library one path, so that a failed load which emptied it would show.
    library.MakeCurve(0, 0, 10, 0, 5.0f);
    EXPECT_FALSE(library.Load("user:no_such_file.dat"));
    EXPECT_EQ(library.Count(), 1);
}

TEST(TrajectoryLibraryTest, LoadsThroughThePathScheme)
{
    TempDataHome home;
    // The file goes into the user folder, which is where the "user:" prefix leads.
    ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/paths.dat", TwoPaths()));
    TrajectoryLibrary library;
    EXPECT_TRUE(library.Load("user:paths.dat"));
    EXPECT_EQ(library.Count(), 2);
    library.Clear();
    EXPECT_EQ(library.Count(), 0);
}

struct TrajectoryDamageCase
{
    const char* label;
    // A plain function pointer is enough, because the lambdas below capture nothing. It also puts
    // off building the bytes until the test runs.
    std::string (*make)();
    int pathsKept;
};

class DamagedTrajectories : public ::testing::TestWithParam<TrajectoryDamageCase> {};

// Counts beyond the data's size are refused; whole paths before the damage
// stay.
TEST_P(DamagedTrajectories, ReadNoFurtherThanTheData)
{
    TempDataHome home;
    TrajectoryLibrary library;
    // The load reports failure even when it keeps the paths it had already read whole.
    EXPECT_FALSE(library.LoadFromBytes(GetParam().make(), "damaged"));
    EXPECT_EQ(library.Count(), GetParam().pathsKept);
    // A kept path must hold as many points as it claims, since users of pointCount index the
    // points with it.
    for (int i = 0; i < library.Count(); ++i)
        EXPECT_EQ(static_cast<int>(library.At(i)->points.size()), library.At(i)->pointCount);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedTrajectories,
    ::testing::Values(TrajectoryDamageCase{"empty", [] { return std::string(); }, 0},
                      TrajectoryDamageCase{"short_count", [] { return std::string("\x02\x00", 2); }, 0},
                      TrajectoryDamageCase{"huge_path_count",
                                 [] {
                                     DatWriter w;
                                     // The count promises over two billion paths and no data
                                     // follows it.
                                     w.Int(0x7fffffff);
                                     return w.bytes;
                                 },
                                 0},
                      TrajectoryDamageCase{"negative_path_count",
                                 [] {
                                     DatWriter w;
                                     w.Int(-3);
                                     return w.bytes;
                                 },
                                 0},
                      TrajectoryDamageCase{"truncated_second_path",
                                 [] {
                                     std::string b = TwoPaths();
                                     // The content is 164 bytes long. Cutting 5 leaves the 28-byte
                                     // point of "dot" incomplete, while "arc" ends at byte 112 and
                                     // stays.
                                     return b.substr(0, b.size() - 5);
                                 },
                                 1},
                      TrajectoryDamageCase{"huge_point_count",
                                 [] {
                                     DatWriter w;
                                     w.Int(1);
                                     // 268435456 points of 28 bytes would take about 7.5 billion
                                     // bytes. That product does not fit into 32 bits, so a size
                                     // check done in 32 bits could let it pass.
                                     w.Int(0x10000000);
                                     w.Name("big");
                                     w.Point(0, 0, 0.0f);
                                     return w.bytes;
                                 },
                                 0},
                      TrajectoryDamageCase{"negative_point_count",
                                 [] {
                                     DatWriter w;
                                     w.Int(1);
                                     // Header and name are complete here; the negative count alone
                                     // must be enough to refuse the path.
                                     w.Int(-1);
                                     w.Name("neg");
                                     return w.bytes;
                                 },
                                 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TrajectoryLibraryTest, NameFillingAllTwentyBytes)
{
    DatWriter w;
    w.Int(1);
    w.Int(1);
    // 26 letters for a 20-byte field: the reader gets no closing zero and has to stop at the
    // field's end, after "t".
    w.Name("abcdefghijklmnopqrstuvwxyz");
    w.Point(1, 2, 0.0f);
    TrajectoryLibrary library;
    ASSERT_TRUE(library.LoadFromBytes(w.bytes, "t"));
    EXPECT_EQ(library.At(0)->name, "abcdefghijklmnopqrst");
}

TEST(TrajectoryTest, MoveToScaleAndAddPoint)
{
    Trajectory path;
    path.AddPoint(5, 7);
    path.AddPoint(15, 9);
    EXPECT_EQ(path.pointCount, 2);
    EXPECT_FLOAT_EQ(path.points[0].scale, 1.0f);
    EXPECT_FLOAT_EQ(path.points[0].scaleWeight, 1.0f);
    // The whole path shifts by what brings its first point to (10, 20), here +5 and +13, so (15,
    // 9) becomes (20, 22).
    path.MoveTo(10, 20);
    EXPECT_EQ(path.points[0].x, 10);
    EXPECT_EQ(path.points[0].y, 20);
    EXPECT_EQ(path.points[1].x, 20);
    EXPECT_EQ(path.points[1].y, 22);
    // Scaling multiplies the coordinates themselves, measured from the origin and not from the
    // first point: (20, 22) becomes (10, 11).
    path.Scale(0.5f);
    EXPECT_EQ(path.points[1].x, 10);
    EXPECT_EQ(path.points[1].y, 11);
}

TEST(TrajectoryTest, ArcsAndCurves)
{
    // The middle point is the centre of the chord, (50, 0), pushed sideways by the bend of 20.
    auto arc = MakeArcTrajectory(0, 0, 100, 0, 20.0f);
    ASSERT_EQ(arc->pointCount, 3);
    EXPECT_EQ(arc->points[1].x, 50);
    EXPECT_EQ(arc->points[1].y, 20);
    EXPECT_EQ(arc->points[2].x, 100);
    // The measured curve is longer than the chord and the two halves match.
    EXPECT_GT(arc->totalLength, 100.0f);
    // Straight lines through the three points would measure about 107.7, so 120 leaves room for
    // the curve but not for a gross error.
    EXPECT_LT(arc->totalLength, 120.0f);
    EXPECT_NEAR(arc->points[0].length, arc->points[1].length, 0.01f);
    EXPECT_FLOAT_EQ(arc->points[2].length, 0.0f);

    // A straight "arc" is measured exactly.
    auto line = MakeArcTrajectory(0, 0, 30, 40, 0.0f);
    // A 3-4-5 triangle: 30 across and 40 down make 50.
    EXPECT_NEAR(line->totalLength, 50.0f, 0.01f);

    TrajectoryLibrary library;
    // The curve goes out and comes back, ending where it began. The bend follows the direction of
    // travel, so on the way down it falls at x = -10 and on the way back at x = 10.
    Trajectory* loop = library.MakeCurve(0, 0, 0, 100, 10.0f);
    EXPECT_EQ(library.Count(), 1);
    ASSERT_EQ(loop->pointCount, 5);
    EXPECT_EQ(loop->points[1].x, -10);
    EXPECT_EQ(loop->points[1].y, 50);
    EXPECT_EQ(loop->points[3].x, 10);
    EXPECT_EQ(loop->points[4].x, 0);
    EXPECT_EQ(loop->points[4].y, 0);
    // Equal ends: the midpoint stands still.
    Trajectory* still = library.MakeCurve(5, 5, 5, 5, 10.0f);
    EXPECT_EQ(still->points[1].x, 5);
}

struct ArrivalCounter : TMoveObjListener
{
    int arrivals = 0;
    void OnMoverArrived(MoveObj_t&) override { ++arrivals; }
};

// A straight path of total length 250 in two segments.
Trajectory StraightPath()
{
    Trajectory path;
    path.AddPoint(0, 0);
    path.AddPoint(100, 0);
    path.AddPoint(250, 0);
    // Measured after the last point is added, as the lengths depend on both ends of each segment.
    path.MeasureSegments();
    return path;
}

TEST(MoveObjTest, ArrivesOnTimeAndTellsTheListenerOnce)
{
    Trajectory path = StraightPath();
    ASSERT_NEAR(path.totalLength, 250.0f, 0.01f);
    ArrivalCounter counter;
    // 100 units a second over 250 units takes 2.5 s, or 25 updates of 0.1 s.
    MoveObj_t mover(100.0f, &path);
    mover.listener = &counter;
    // The mover stands on the first point before its first update.
    EXPECT_FLOAT_EQ(mover.GetX(), 0.0f);
    for (int i = 0; i < 24; ++i)
        EXPECT_FALSE(mover.Update(0.1f)) << i;
    // The spline's parameter is not the distance, so within a segment the
    // position is close to, not exactly at, the distance travelled.
    EXPECT_NEAR(mover.GetX(), 240.0f, 2.0f);
    EXPECT_NEAR(mover.GetY(), 0.0f, 0.01f);
    mover.Update(0.1f); // 2.5 s: at the end point, arriving now or next
    // Later updates keep returning true, while the listener must have been told just once.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(mover.Update(0.1f));
    EXPECT_EQ(counter.arrivals, 1);
    EXPECT_NEAR(mover.GetX(), 250.0f, 0.01f);
    EXPECT_FALSE(mover.IsMoving());

    // Reset puts the mover back on the first point and lets it arrive, and report, a second time.
    // The 40 updates that follow cover 4 s, more than the 2.5 s needed.
    mover.Reset();
    EXPECT_FLOAT_EQ(mover.GetX(), 0.0f);
    EXPECT_TRUE(mover.IsMoving());
    for (int i = 0; i < 40; ++i)
        mover.Update(0.1f);
    EXPECT_EQ(counter.arrivals, 2);
}

TEST(MoveObjTest, TimeModeTakesTheGivenTimeWhateverTheLength)
{
    for (int scale : {1, 3}) {
        Trajectory path = StraightPath();
        path.Scale(static_cast<float>(scale));
        path.MeasureSegments();
        // In time mode the first argument is the travel time in seconds instead of a speed.
        MoveObj_t mover(4.0f, &path);
        mover.timeMode = true;
        for (int i = 0; i < 39; ++i)
            EXPECT_FALSE(mover.Update(0.1f));
        // After 39 updates 3.9 of 4 s have passed, a share of 0.975: x is near 243.75 on the plain
        // path and near 731.25 on the one three times as large.
        EXPECT_NEAR(mover.GetX(), 0.975f * 250.0f * scale, 2.0f * scale);
        // Forty steps of 0.1f need not add up to exactly 4 s, so arrival is checked one update
        // later.
        mover.Update(0.1f);
        EXPECT_TRUE(mover.Update(0.1f));
    }
}

TEST(MoveObjTest, NoTimeOrZeroLengthsDoNotDivideByZero)
{
    Trajectory path = StraightPath();
    MoveObj_t timed(0.0f, &path);
    timed.timeMode = true;
    // With no time to take, the mover is at the end after its first update.
    EXPECT_TRUE(timed.Update(0.016f));
    EXPECT_NEAR(timed.GetX(), 250.0f, 0.01f);

    MoveObj_t still(0.0f, &path);
    // Without time mode a speed of zero means standing still, which is not an arrival.
    EXPECT_FALSE(still.Update(1.0f));
    EXPECT_FLOAT_EQ(still.GetX(), 0.0f);

    Trajectory flat; // two points in one place
    flat.AddPoint(7, 8);
    flat.AddPoint(7, 8);
    flat.MeasureSegments();
    MoveObj_t mover(10.0f, &flat);
    // Lets the mover turn with its direction, which two equal points do not supply; the angle
    // still has to be a finite number.
    mover.fixedAngle = false;
    mover.Update(0.5f);
    EXPECT_TRUE(std::isfinite(mover.GetX()));
    EXPECT_TRUE(std::isfinite(mover.GetAngle()));
    EXPECT_TRUE(mover.IsAtEnd());
}

TEST(MoveObjTest, DamagedLengthsKeepTheExactWalkShort)
{
    Trajectory path;
    path.AddPoint(0, 0);
    path.AddPoint(10, 0);
    path.points[0].length = 3e30f;
    // Adds up the stored lengths without measuring the path, which would replace the absurd length
    // just written.
    path.TotalLength();
    // In one second the mover covers 1e29 of 3e30 units, a thirtieth of the segment. A walk whose
    // number of steps grew with that distance would never end.
    MoveObj_t mover(1e29f, &path);
    mover.exactSteps = true;
    mover.Update(1.0f);
    EXPECT_TRUE(std::isfinite(mover.GetX()));
    EXPECT_GE(mover.GetX(), 0.0f);
    EXPECT_LE(mover.GetX(), 10.0f);
}

TEST(MoveObjTest, ShortAndMissingPaths)
{
    MoveObj_t none;
    // No path, or one without points, means there is nothing to arrive at, so the update returns
    // false. A path of one point counts as finished at the first update.
    EXPECT_FALSE(none.Update(1.0f));
    Trajectory single;
    single.AddPoint(3, 4);
    single.MeasureSegments();
    MoveObj_t mover(10.0f, &single);
    EXPECT_FLOAT_EQ(mover.GetX(), 3.0f);
    EXPECT_TRUE(mover.Update(0.1f));
    EXPECT_FLOAT_EQ(mover.GetY(), 4.0f);
    Trajectory empty;
    MoveObj_t onEmpty(10.0f, &empty);
    EXPECT_FALSE(onEmpty.Update(0.1f));
}

TEST(MoveObjTest, TurnsToFaceItsDirectionAndTakesTheScale)
{
    Trajectory path;
    path.AddPoint(0, 0);
    path.AddPoint(0, 100);
    path.MeasureSegments();
    // The scale changes from 1 to 3 along the segment, so half-way, after 50 of 100 units, it
    // should be about 2.
    path.points[1].scale = 3.0f;
    MoveObj_t mover(50.0f, &path);
    mover.fixedAngle = false;
    mover.Update(1.0f);
    EXPECT_NEAR(mover.GetY(), 50.0f, 0.5f);
    // Moving down: atan2(0, +) + pi.
    EXPECT_NEAR(mover.GetAngle(), 3.1415927f, 1e-3f);
    EXPECT_NEAR(mover.GetScaleX(), 2.0f, 0.02f);

    MoveObj_t exact(50.0f, &path);
    exact.exactSteps = true;
    exact.Update(1.0f);
    // The exact walk is allowed to be about one unit off, a wider margin than the 0.5 given to the
    // normal mode above.
    EXPECT_NEAR(exact.GetY(), 50.0f, 1.01f);
    EXPECT_NEAR(exact.GetScaleY(), 2.0f, 0.05f);
}

TEST(MoveObjTest, OwnsAnArcWhenHandedOne)
{
    MoveObj_t mover;
    mover.speed = 100.0f;
    // The arc is handed over as a temporary with no other owner, so the mover has to keep it alive
    // for the updates that follow.
    mover.SetOwnedTrajectory(MakeArcTrajectory(0, 0, 100, 0, 25.0f));
    EXPECT_TRUE(mover.OwnsTrajectory());
    mover.Update(0.5f);
    // Half a second at speed 100 brings the mover close to the middle of the arc, where the bend
    // lifts y well above zero.
    EXPECT_GT(mover.GetY(), 0.0f);
    mover.Play(); // plays again from the first point
    EXPECT_FLOAT_EQ(mover.GetX(), 0.0f);
    EXPECT_FLOAT_EQ(mover.GetY(), 0.0f);
    // A second arc takes the place of the first, and the mover owns that one too.
    mover.SetOwnedTrajectory(MakeArcTrajectory(0, 0, 10, 0, 0.0f));
    EXPECT_TRUE(mover.OwnsTrajectory());
}

} // namespace
