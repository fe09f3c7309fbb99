/*
 * Edits and measures point paths, and builds bent three-point arcs. Coordinates are worked out in
 * wider or floating types and come back to int through ToCoordinate. The editing methods don't
 * touch the segment lengths, so after points are added or scaled MeasureSegments must run before
 * the lengths fit the points; it ends in TotalLength, which stores the sum. MakeArcTrajectory
 * follows that order: BentMidpoint, three AddPoint calls, MeasureSegments.
 */
#include "engine/motion/Trajectory.h"

#include "engine/motion/Spline.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Coordinates come from files and callers: results beyond the int range are
// held at its ends (NaN gives 0) rather than wrapped.
int ToCoordinate(double value)
{
    // NaN would fail both comparisons below and reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

void Trajectory::AddPoint(int px, int py)
{
    TrajectoryPoint point;
    point.x = px;
    point.y = py;
    points.push_back(point);
    pointCount = static_cast<int>(points.size());
}

void Trajectory::MoveTo(int px, int py)
{
    int minX = 1000000;
    int minY = 1000000;
    for (const TrajectoryPoint& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
    }
    // Taken in 64 bits because the distance between two ints can exceed an int: 2000000000 -
    // (-2000000000) is 4000000000.
    const long long dx = static_cast<long long>(px) - minX;
    const long long dy = static_cast<long long>(py) - minY;
    for (TrajectoryPoint& p : points) {
        p.x = ToCoordinate(static_cast<double>(p.x + dx));
        p.y = ToCoordinate(static_cast<double>(p.y + dy));
    }
}

void Trajectory::Scale(float factor)
{
    for (TrajectoryPoint& p : points) {
        p.x = ToCoordinate(static_cast<float>(p.x) * factor);
        p.y = ToCoordinate(static_cast<float>(p.y) * factor);
    }
}

float Trajectory::TotalLength()
{
    totalLength = 0.0f;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        totalLength += points[i].length;
    return totalLength;
}

void Trajectory::MeasureSegments()
{
    pointCount = static_cast<int>(points.size());
    const int n = pointCount - 1;
    // Fewer than two points make no segment; returning here also keeps points.back() below off an
    // empty list.
    if (n < 1) {
        for (TrajectoryPoint& p : points)
            p.length = 0.0f;
        TotalLength();
        return;
    }
    std::vector<float> xs, ys;
    for (const TrajectoryPoint& p : points) {
        xs.push_back(static_cast<float>(p.x));
        ys.push_back(static_cast<float>(p.y));
    }
    const std::vector<CubicSegment> sx = NaturalCubicSpline(n, xs.data());
    const std::vector<CubicSegment> sy = NaturalCubicSpline(n, ys.data());
    // The length of a curve piece is approximated by 500 straight chords between points at even
    // steps of u.
    constexpr int kChords = 500;
    for (int i = 0; i < n; ++i) {
        float length = 0.0f;
        float lastX = sx[static_cast<size_t>(i)].Eval(0.0f);
        float lastY = sy[static_cast<size_t>(i)].Eval(0.0f);
        for (int step = 1; step <= kChords; ++step) {
            const float u = static_cast<float>(step) / kChords;
            const float cx = sx[static_cast<size_t>(i)].Eval(u);
            const float cy = sy[static_cast<size_t>(i)].Eval(u);
            length += std::hypot(cx - lastX, cy - lastY);
            lastX = cx;
            lastY = cy;
        }
        points[static_cast<size_t>(i)].length = length;
    }
    // No segment starts at the last point, so an older length there is cleared.
    points.back().length = 0.0f;
    TotalLength();
}

void DeleteTrajectory(Trajectory* trajectory)
{
    delete trajectory;
}

void BentMidpoint(int ax, int ay, int bx, int by, float bend, int& px, int& py)
{
    float dx = static_cast<float>(static_cast<long long>(bx) - ax);
    float dy = static_cast<float>(static_cast<long long>(by) - ay);
    const float length = std::sqrt(dx * dx + dy * dy);
    // When a and b coincide there is no direction: dx and dy stay 0 and the bend has no effect.
    if (length != 0.0f) {
        dx /= length;
        dy /= length;
    }
    const float mx = static_cast<float>(static_cast<long long>(ax) + bx) * 0.5f;
    const float my = static_cast<float>(static_cast<long long>(ay) + by) * 0.5f;
    // From (0, 0) to (10, 0) with bend 3 the direction is (1, 0) and the middle (5, 0), which
    // gives (5, 3).
    px = ToCoordinate(mx + bend * -dy);
    py = ToCoordinate(my + bend * dx);
}

std::unique_ptr<Trajectory> MakeArcTrajectory(int ax, int ay, int bx, int by, float bulge)
{
    auto path = std::make_unique<Trajectory>();
    int px = 0, py = 0;
    BentMidpoint(ax, ay, bx, by, bulge, px, py);
    path->AddPoint(ax, ay);
    path->AddPoint(px, py);
    path->AddPoint(bx, by);
    path->MeasureSegments();
    return path;
}

float DegToRad(float degrees)
{
    return degrees * 0.017453292f;
}
