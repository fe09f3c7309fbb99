#pragma once
// The ghost catcher's sparkle burst: trails of green sparkles that arc from
// the point of use. TEffectCatchGhost is one trail, TEffectCatchGhostFull the
// burst of six.
#include "engine/draw/DrawObject.h"
#include "engine/draw/StaticImage.h"

#include <memory>
#include <vector>

class MoveObj_t;
class Particle;

class TEffectCatchGhost : public DrawObject
{
public:
    // An arc from (x1, y1) to (x2, y2) whose middle bulges sideways by bend
    // times the distance; the run takes one second.
    TEffectCatchGhost(int bend, int x1, int y1, int x2, int y2);
    ~TEffectCatchGhost() override;
    TEffectCatchGhost(const TEffectCatchGhost&) = delete;
    TEffectCatchGhost& operator=(const TEffectCatchGhost&) = delete;

    // Finished once the run has ended and every sparkle has faded.
    bool Update(float dt) override;
    virtual void DrawEffect();

    bool HasArrived() const { return mArrived; }
    int SparkleCount() const { return static_cast<int>(mSparkles.size()); }
    int StartX() const { return mStartX; }
    int StartY() const { return mStartY; }
    int EndX() const { return mEndX; }
    int EndY() const { return mEndY; }
    // The follower's current point; false once there is none.
    bool HeadPoint(float& px, float& py) const;

private:
    std::unique_ptr<MoveObj_t> mFollower;
    StaticImage mHead;
    std::vector<std::unique_ptr<Particle>> mSparkles;
    int mStartX = 0, mStartY = 0, mEndX = 0, mEndY = 0;
    float mPathLength = 0.0f;
    int mUpdates = 0;
    bool mArrived = false;
};

class TEffectCatchGhostFull : public DrawObject
{
public:
    TEffectCatchGhostFull(int x1, int y1, int x2, int y2);
    ~TEffectCatchGhostFull() override;

    bool Update(float dt) override;
    virtual void DrawEffect();

    const std::vector<std::unique_ptr<TEffectCatchGhost>>& Trails() const { return mTrails; }

private:
    std::vector<std::unique_ptr<TEffectCatchGhost>> mTrails;
};
