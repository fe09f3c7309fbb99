#pragma once
// TTrajectoryEffector: moves its object along a path of its mover, turning it
// with the path, shown while it runs when "hide" is set.
#include "scene/Effector.h"
#include "scene/TrajectoryMover.h"

class TTrajectoryEffector : public TEffector
{
public:
    TTrajectoryEffector() = default;

    void Update(float dt) override;
    void LoadFromXml(const TiXmlElement* element) override;
    // Starts the mover and shows the object (with "hide"); the channels are
    // not restarted.
    void Start() override;
    // Drops the mover's run.
    void Stop() override;
    void Reset() override {}
    std::unique_ptr<TEffector> Clone() const override;

    TTrajectoryMover& Mover() { return mMover; }
    bool HidesTarget() const { return mHide; }

protected:
    TTrajectoryEffector(const TTrajectoryEffector& other);

private:
    TTrajectoryMover mMover;
    bool mHide = true;
};
