#pragma once
// MoveObj_t: moves along a Trajectory on natural cubic splines through its
// points, at a constant speed or over a given time, optionally turning to
// face its direction. It draws nothing: its owner reads the position, angle
// and scale and draws its own image there.
#include "engine/draw/DrawObject.h"
#include "engine/motion/Spline.h"
#include "engine/motion/Trajectory.h"

#include <memory>
#include <vector>

class MoveObj_t;

class TMoveObjListener
{
public:
    virtual ~TMoveObjListener() = default;
    // The mover has reached the end of its path (told once per run).
    virtual void OnMoverArrived(MoveObj_t& mover) { (void)mover; }
};

class MoveObj_t : public DrawObject
{
public:
    // Speed 1, no trajectory.
    MoveObj_t() = default;
    // The offset becomes the draw offset; the trajectory is not owned.
    MoveObj_t(float moveSpeed, Trajectory* path, float offsetXIn = 0.0f, float offsetYIn = 0.0f);
    ~MoveObj_t() override;
    MoveObj_t(const MoveObj_t&) = delete;
    MoveObj_t& operator=(const MoveObj_t&) = delete;

    // Moves by dt; true once at the end.
    bool Update(float dt) override;
    // Back to the first point.
    void Reset() override;
    // Starts the run again from the first point.
    void Play() override { Reset(); }
    float GetAngle() const override { return angle; }

    virtual bool IsAtEnd() const { return atEnd; }
    virtual bool IsMoving() const { return !atEnd; }
    virtual void Move(float dt);

    // Follows path (not owned) from its first point.
    void SetTrajectory(Trajectory* path);
    // Follows path and deletes it with the mover.
    void SetOwnedTrajectory(std::unique_ptr<Trajectory> path);
    Trajectory* GetTrajectory() const { return trajectory; }
    bool OwnsTrajectory() const { return ownsTrajectory; }

    bool fixedAngle = true;
    bool exactSteps = false;
    bool timeMode = false;
    TMoveObjListener* listener = nullptr; // not owned
    float elapsed = 0.0f;
    int pointCount = 0;
    // Units per second, or the time for the whole path in timeMode.
    float speed = 1.0f;
    std::vector<CubicSegment> splineX;
    std::vector<CubicSegment> splineY;
    bool atEnd = false;

private:
    void DropOwnedTrajectory();
    void PlaceOnFirstPoint();
    // Position, heading and scale at parameter u of segment i.
    void PlaceOnSegment(int i, float u, float chordX, float chordY, bool exact);

    Trajectory* trajectory = nullptr;
    bool ownsTrajectory = false;
};
