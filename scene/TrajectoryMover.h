#pragma once
// TTrajectoryMover: runs a point along one path of a set, either recorded
// paths from a trajectory file or a loop built from a box ("ellipse"), in a
// given time; the trajectory effector copies that point and the path's
// direction into its object.
#include "engine/motion/PathMover.h"
#include "engine/motion/TrajectoryLibrary.h"

#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

class TTrajectoryMover
{
public:
    // The "trajfile" value that builds one loop through a box.
    static constexpr const char* kEllipse = "ellipse";

    TTrajectoryMover();
    virtual ~TTrajectoryMover();
    // The same paths, index, switch and times; not moving.
    TTrajectoryMover(const TTrajectoryMover& other);
    TTrajectoryMover& operator=(const TTrajectoryMover&) = delete;

    // Reads the path set, index, angle switch and times. Problems that would
    // keep the mover from running (no path, an index outside the set, a run
    // without a time) are logged with owner, the effector's name.
    virtual void LoadFromXml(const TiXmlElement* element, const std::string& owner = std::string());
    virtual void Update(float dt);
    // Starts a run along the chosen path unless one is in progress or the
    // run can't be made.
    virtual void Start();
    virtual bool IsMoving() const { return mMoving; }
    virtual float GetX() const;
    virtual float GetY() const;
    // The follower's heading with its sign reversed.
    virtual float GetAngle() const;
    // Deletes the follower; the mover stops.
    virtual void DropMover();
    // Deletes the follower and empties the set.
    virtual void Clear();
    virtual void Restart() { Start(); }

    // The chosen path when it exists and has a time above 0, else null.
    Trajectory* RunnablePath() const;
    int PathCount() const { return mSet ? mSet->Count() : 0; }
    const std::vector<float>& Times() const { return mTimes; }
    int Index() const { return mIndex; }
    bool CalcAngle() const { return mCalcAngle; }
    const std::string& FileName() const { return mFileName; }

private:
    // Shared by clones: paths are only read once loaded.
    std::shared_ptr<TrajectoryLibrary> mSet;
    std::unique_ptr<MoveObj_t> mFollower;
    int mIndex = 0;
    std::string mFileName;
    std::vector<float> mTimes;
    bool mMoving = false;
    bool mCalcAngle = true;
};
