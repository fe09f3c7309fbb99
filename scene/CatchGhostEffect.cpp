/*
 * Animates sparkle trails along arcs. In Update a trail's follower moves along the path and drops
 * sparkles at its point, and the sparkles live on after the follower arrives. The burst starts
 * with six trails, forwards Update and DrawEffect to them and removes those that report their end.
 * Drawing shows the state the last Update left and advances nothing itself.
 */
#include "scene/CatchGhostEffect.h"

#include "engine/motion/Particle.h"
#include "engine/motion/PathMover.h"
#include "engine/motion/Trajectory.h"

#include <cmath>

namespace {

const char* const kSparkleSheet = "textures/effect/sparklegreen";
constexpr int kSparkleSize = 10;
constexpr int kSparkleFrames = 14;
constexpr float kSparkleScale = 2.5f;
constexpr float kSparkleFade = 0.03f;

} // namespace

TEffectCatchGhost::TEffectCatchGhost(int bend, int x1, int y1, int x2, int y2)
    : mStartX(x1), mStartY(y1), mEndX(x2), mEndY(y2)
{
    // Without a distance there is no path to follow, so mFollower stays null and the first Update
    // reports the end.
    if (x1 == x2 && y1 == y2) {
        finished = true;
        return;
    }
    // From (0, 0) to (300, 400) the distance is 500, so bend 1 passes 500 and bend -1 passes -500,
    // which bulges to the other side.
    const float distance = std::hypot(static_cast<float>(x2 - x1), static_cast<float>(y2 - y1));
    std::unique_ptr<Trajectory> path = MakeArcTrajectory(x1, y1, x2, y2, static_cast<float>(bend) * distance);
    // Has to be read before path is moved into the follower below.
    mPathLength = path->TotalLength();
    mFollower = std::make_unique<MoveObj_t>();
    // One path length per second: the run takes one second.
    mFollower->speed = mPathLength;
    mFollower->SetOwnedTrajectory(std::move(path));
}

// Defined here because the header just forward-declares MoveObj_t and Particle, and unique_ptr
// needs the complete types to delete them.
TEffectCatchGhost::~TEffectCatchGhost() = default;

bool TEffectCatchGhost::HeadPoint(float& px, float& py) const
{
    if (!mFollower)
        return false;
    px = mFollower->x;
    py = mFollower->y;
    return true;
}

bool TEffectCatchGhost::Update(float dt)
{
    if (finished)
        return true;
    bool ended = true;
    if (mFollower) {
        mFollower->Update(dt);
        ended = mFollower->IsAtEnd();
    }
    if (ended)
        mArrived = true;
    ++mUpdates;
    // Old sparkles are updated before the new one is added, so a sparkle first ages in the update
    // after its birth.
    for (auto it = mSparkles.begin(); it != mSparkles.end();) {
        if ((*it)->Update(dt))
            it = mSparkles.erase(it);
        else
            ++it;
    }
    // One sparkle per call, however long dt is, so the density depends on the update rate. The
    // call that arrives adds none.
    if (!ended) {
        auto sparkle = std::make_unique<Particle>(mFollower->x, mFollower->y, 0.0f, kSparkleSheet, 0, 0, kSparkleSize,
                                                  kSparkleSize);
        sparkle->frameCountTotal = kSparkleFrames;
        sparkle->framePeriod = 1.0f;
        sparkle->particleScale = kSparkleScale;
        sparkle->fadeStep = kSparkleFade;
        sparkle->positionIsCentre = true;
        mSparkles.push_back(std::move(sparkle));
    }
    finished = ended && mSparkles.empty();
    return finished;
}

void TEffectCatchGhost::DrawEffect()
{
    if (!mArrived && mFollower) {
        mHead.SetPosition(mFollower->x, mFollower->y, true);
        mHead.Draw(1.0f);
    }
    for (const auto& sparkle : mSparkles)
        sparkle->Draw(1.0f);
}

TEffectCatchGhostFull::TEffectCatchGhostFull(int x1, int y1, int x2, int y2)
{
    // Both ends shift by the same offset, so the arcs keep their shape: with y1 = 100 the trails
    // start at 110, 130 and 150, once for each bend.
    for (int bend : {1, -1})
        for (int offset : {10, 30, 50})
            mTrails.push_back(std::make_unique<TEffectCatchGhost>(bend, x1, y1 + offset, x2, y2 + offset));
}

TEffectCatchGhostFull::~TEffectCatchGhostFull() = default;

bool TEffectCatchGhostFull::Update(float dt)
{
    for (auto it = mTrails.begin(); it != mTrails.end();) {
        if ((*it)->Update(dt))
            it = mTrails.erase(it);
        else
            ++it;
    }
    finished = mTrails.empty();
    return finished;
}

void TEffectCatchGhostFull::DrawEffect()
{
    for (const auto& trail : mTrails)
        trail->DrawEffect();
}
