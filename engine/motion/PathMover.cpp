/*
 * Turns elapsed time into a distance along a trajectory, and that distance into a place on two
 * splines, one for each axis. SetTrajectory builds the splines and puts the mover on the first
 * point; each Move then works the position out afresh from elapsed. The splines hold copies of the
 * coordinates, while lengths, angles and scales are read from the trajectory during the move, so a
 * changed path must be set again and a path that isn't owned must outlive its use here.
 */
#include "engine/motion/PathMover.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kMaxExactSteps = 100000.0f;
}

MoveObj_t::MoveObj_t(float moveSpeed, Trajectory* path, float offsetXIn, float offsetYIn)
    : speed(moveSpeed)
{
    SetOffset(offsetXIn, offsetYIn);
    SetTrajectory(path);
}

MoveObj_t::~MoveObj_t()
{
    DropOwnedTrajectory();
}

void MoveObj_t::DropOwnedTrajectory()
{
    if (ownsTrajectory)
        DeleteTrajectory(trajectory);
    trajectory = nullptr;
    ownsTrajectory = false;
}

void MoveObj_t::SetTrajectory(Trajectory* path)
{
    // Setting the current path again keeps it and its ownership, and only rebuilds the splines.
    if (path != trajectory)
        DropOwnedTrajectory();
    trajectory = path;
    splineX.clear();
    splineY.clear();
    pointCount = 0;
    if (!trajectory)
        return;
    pointCount = static_cast<int>(trajectory->points.size());
    // A single point makes no segment: the splines stay empty and the mover rests on that point.
    if (pointCount >= 2) {
        std::vector<float> xs, ys;
        for (const TrajectoryPoint& p : trajectory->points) {
            xs.push_back(static_cast<float>(p.x));
            ys.push_back(static_cast<float>(p.y));
        }
        splineX = NaturalCubicSpline(pointCount - 1, xs.data());
        splineY = NaturalCubicSpline(pointCount - 1, ys.data());
    }
    PlaceOnFirstPoint();
}

void MoveObj_t::SetOwnedTrajectory(std::unique_ptr<Trajectory> path)
{
    SetTrajectory(path.get());
    // The flag is raised only after SetTrajectory, which needs the old flag to decide whether the
    // previous path is deleted and then clears it.
    ownsTrajectory = trajectory != nullptr;
    path.release();
}

void MoveObj_t::PlaceOnFirstPoint()
{
    if (trajectory && !trajectory->points.empty())
        DrawObject::SetPosition(static_cast<float>(trajectory->points[0].x),
                                static_cast<float>(trajectory->points[0].y), false);
}

void MoveObj_t::Reset()
{
    elapsed = 0.0f;
    // Clearing this also lets the listener be told again at the next arrival.
    atEnd = false;
    PlaceOnFirstPoint();
}

bool MoveObj_t::Update(float dt)
{
    Move(dt);
    return IsAtEnd();
}

void MoveObj_t::PlaceOnSegment(int i, float u, float chordX, float chordY, bool exact)
{
    const size_t s = static_cast<size_t>(i);
    baseX = x = splineX[s].Eval(u);
    baseY = y = splineY[s].Eval(u);
    const TrajectoryPoint& p0 = trajectory->points[s];
    const TrajectoryPoint& p1 = trajectory->points[s + 1];
    // A chord towards negative y gives 2 pi, a full turn, and one towards positive y gives pi. The
    // points' own angles are added on top.
    if (!fixedAngle)
        angle = std::atan2(chordX, chordY) + 3.1415927f + (p1.angle - p0.angle) * u * p0.angleWeight + p0.angle;
    // The exact form weights the whole scale, the other only its change: from 1 to 2 at u 0.5 with
    // weight 0.5 they give 0.75 and 1.25. With weight 1 they agree.
    float scale;
    if (exact)
        scale = ((p1.scale - p0.scale) * u + p0.scale) * p0.scaleWeight;
    else
        scale = (p1.scale - p0.scale) * u * p0.scaleWeight + p0.scale;
    SetScaleXY(scale, scale);
}

void MoveObj_t::Move(float dt)
{
    if (!trajectory || trajectory->points.empty())
        return;
    elapsed += dt;
    const float total = trajectory->totalLength;
    float s;
    // With length 300 and a time of 2, elapsed 0.5 lies at 75.
    if (timeMode)
        s = speed > 0.0f ? total * elapsed / speed : total + 1.0f; // no time: already there
    else
        s = speed * elapsed;
    if (s > total) {
        const bool arriving = !atEnd;
        atEnd = true;
        s = total;
        // The listener runs before this move has placed the mover, so it sees the previous
        // position. It must not destroy the mover, whose members are used below.
        if (arriving && listener)
            listener->OnMoverArrived(*this);
    }
    const int segments = static_cast<int>(splineX.size());
    if (segments < 1 || static_cast<int>(trajectory->points.size()) < segments + 1)
        return;
    for (int i = 0; i < segments; ++i) {
        // Once s is no longer positive, its size is the distance left to this segment's end. With
        // lengths 100 and 50, s = 120 becomes 20, then -30: segment 1, 30 before its end.
        s -= trajectory->points[static_cast<size_t>(i)].length;
        if (s > 0.0f)
            continue;
        const float c = trajectory->points[static_cast<size_t>(i)].length;
        const float r = std::fabs(s);
        const CubicSegment& sx = splineX[static_cast<size_t>(i)];
        const CubicSegment& sy = splineY[static_cast<size_t>(i)];
        // About one step per unit of length (a damaged length can't make
        // the walk endless).
        const float stepCount = std::min(c, kMaxExactSteps);
        const unsigned steps = stepCount >= 1.0f ? static_cast<unsigned>(stepCount) : 0u;
        if (exactSteps && steps > 0) {
            // Walk the curve until the travelled part of the segment is
            // covered; short of it, the segment's end.
            const float step = 1.0f / stepCount;
            float sum = 0.0f;
            float lastX = sx.Eval(0.0f), lastY = sy.Eval(0.0f);
            float chordX = 0.0f, chordY = 0.0f;
            float u = 0.0f;
            bool found = false;
            for (unsigned k = 0; k <= steps; ++k) {
                u = static_cast<float>(k) * step;
                if (k > 0) {
                    const float cx = sx.Eval(u), cy = sy.Eval(u);
                    chordX = cx - lastX;
                    chordY = cy - lastY;
                    sum += std::hypot(chordX, chordY);
                    lastX = cx;
                    lastY = cy;
                }
                // c - r is the part already travelled, 20 in a segment of 50 with 30 left.
                if (c - r <= sum) {
                    found = true;
                    break;
                }
            }
            if (!found)
                u = 1.0f;
            PlaceOnSegment(i, u, chordX, chordY, true);
            return;
        }
        // Takes u in proportion to length, 0.4 for 30 left of 50; a segment without length counts
        // as finished.
        const float u = c > 0.0f ? 1.0f - r / c : 1.0f;
        // The heading comes from a short look ahead. Near the end u + 0.1 passes 1, where the same
        // cubic is simply continued.
        const float chordX = sx.Eval(u + 0.1f) - sx.Eval(u);
        const float chordY = sy.Eval(u + 0.1f) - sy.Eval(u);
        PlaceOnSegment(i, u, chordX, chordY, false);
        return;
    }
}
