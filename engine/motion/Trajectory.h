#pragma once
// Named point paths: each point carries the scale and angle a moving object
// takes on there and the length of the segment that starts at it.
#include <memory>
#include <string>
#include <vector>

struct TrajectoryPoint
{
    int x = 0;
    int y = 0;
    float scale = 1.0f;
    float angle = 0.0f; // radians, added to the heading
    float angleWeight = 1.0f;
    float scaleWeight = 1.0f;
    float length = 0.0f; // from this point to the next
};

class Trajectory
{
public:
    Trajectory() = default;

    // Appends a point with default scale, angle and weights.
    void AddPoint(int px, int py);
    // Shifts the points so that the smallest x and y become px and py.
    void MoveTo(int px, int py);
    // Multiplies every coordinate (truncating).
    void Scale(float factor);
    // Sums the segment lengths of all points but the last.
    float TotalLength();
    // Measures every segment along the splines through the points.
    void MeasureSegments();

    std::vector<TrajectoryPoint> points;
    int pointCount = 0;
    std::string name;
    float totalLength = 0.0f;
};

// Frees a trajectory made by MakeArcTrajectory or handed over by its maker.
void DeleteTrajectory(Trajectory* trajectory);

// Three points: a, the midpoint pushed sideways by bulge, b; measured.
std::unique_ptr<Trajectory> MakeArcTrajectory(int ax, int ay, int bx, int by, float bulge);

// The point half-way from a to b, pushed by bend along the left normal of
// a -> b, each coordinate truncated.
void BentMidpoint(int ax, int ay, int bx, int by, float bend, int& px, int& py);

float DegToRad(float degrees);
