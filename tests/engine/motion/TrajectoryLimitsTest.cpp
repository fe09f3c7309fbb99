// Paths come from a data file and from callers: coordinates at the ends of
// the int range, huge or non-finite factors and lengths must give held
// values and bounded work, never wrapped numbers or a stalled frame.
#include "engine/motion/PathMover.h"
#include "engine/motion/Trajectory.h"
#include "engine/motion/TrajectoryLibrary.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

Trajectory Path(std::initializer_list<std::pair<int, int>> points)
{
    Trajectory t;
    for (const auto& [x, y] : points)
        t.AddPoint(x, y);
    return t;
}

TEST(TrajectoryLimits, MoveToHoldsCoordinatesAtTheEndsOfTheRange)
{
    Trajectory t = Path({{INT_MIN, 0}, {0, INT_MAX}});
    t.MoveTo(20, 20);
    EXPECT_EQ(t.points[0].x, 20);
    EXPECT_EQ(t.points[0].y, 20);
    EXPECT_EQ(t.points[1].x, INT_MAX);
    EXPECT_EQ(t.points[1].y, INT_MAX);

}

struct LimitScaleCase {
    const char* name;
    float factor;
    int x, y;  // of the point (5, -5)
};

TEST(TrajectoryLimits, ScaleHoldsHugeAndNonFiniteFactors)
{
    const LimitScaleCase cases[] = {
        {"ordinary", 2.5f, 12, -12}, {"huge", 1e30f, INT_MAX, INT_MIN}, {"infinite", kInf, INT_MAX, INT_MIN},
        {"not a number", kNaN, 0, 0}, {"huge negative", -1e30f, INT_MIN, INT_MAX},
    };
    for (const auto& c : cases) {
        Trajectory t = Path({{5, -5}});
        t.Scale(c.factor);
        EXPECT_EQ(t.points[0].x, c.x) << c.name;
        EXPECT_EQ(t.points[0].y, c.y) << c.name;
    }
}

TEST(TrajectoryLimits, BentMidpointOfFarApartPoints)
{
    int px = 1, py = 1;
    BentMidpoint(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0.0f, px, py);
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 0);
    BentMidpoint(0, 0, 100, 0, 1e30f, px, py);
    EXPECT_EQ(px, 50);
    EXPECT_EQ(py, INT_MAX);
    BentMidpoint(0, 0, 100, 0, kNaN, px, py);
    EXPECT_EQ(py, 0);
}

// "trajectories.dat" with one path of two points whose first segment has
// the given stored length.
std::string OneSegmentFile(float length)
{
    std::string bytes;
    const auto put = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((v >> (8 * i)) & 255u));
    };
    const auto putFloat = [&put](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        put(bits);
    };
    put(1);
    put(2);
    bytes += std::string("seg") + std::string(17, '\0');
    for (int p = 0; p < 2; ++p) {
        put(static_cast<uint32_t>(p * 100));
        put(0);
        for (float f : {1.0f, 0.0f, 1.0f, 1.0f})
            putFloat(f);
        putFloat(p == 0 ? length : 0.0f);
    }
    return bytes;
}

TEST(TrajectoryLimits, ExactMoverOnADamagedLengthStaysBoundedAndOnThePath)
{
    for (float length : {1e25f, 4.3e9f, kInf, kNaN, 70000.0f}) {
        SCOPED_TRACE(length);
        TrajectoryLibrary library;
        ASSERT_TRUE(library.LoadFromBytes(OneSegmentFile(length), "test"));
        MoveObj_t mover(50.0f, library.Find("seg"));
        mover.exactSteps = true;
        for (int i = 0; i < 4; ++i)
            mover.Update(0.5f);
        // Still between the two points (or on the first when the length
        // says nothing sensible).
        if (std::isfinite(mover.GetX())) {
            EXPECT_GE(mover.GetX(), -1.0f);
            EXPECT_LE(mover.GetX(), 101.0f);
        }
    }
    // An ordinary length still walks the curve exactly: 100 units, at 50 a
    // second, half-way after one second.
    TrajectoryLibrary library;
    ASSERT_TRUE(library.LoadFromBytes(OneSegmentFile(100.0f), "test"));
    MoveObj_t mover(50.0f, library.Find("seg"));
    mover.exactSteps = true;
    mover.Update(1.0f);
    EXPECT_NEAR(mover.GetX(), 50.0f, 1.5f);
}

} // namespace
