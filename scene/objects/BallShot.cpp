#include "scene/objects/BallShot.h"

#include "scene/objects/Placement.h"

#include <cmath>
#include <cstdlib>

namespace {

// Frame times that add up to a step within float error count as one.
constexpr float kEpsilon = 1e-5f;
// Greatest gap, in design pixels, at which the projectile meets the target.
constexpr int kContact = 10;
// Least horizontal overlap margin for a meeting.
constexpr int kSideMargin = 15;

int Right(const TObject& o) { return Left(o) + o.GetWidth(); }
int Bottom(const TObject& o) { return Top(o) + o.GetHeight(); }

void Place(TObject& o, int px, int py)
{
    PlaceAnchor(o, static_cast<float>(px), static_cast<float>(py));
}

} // namespace

void TBallShot::Fire(float initialSpeed, float perStep)
{
    speed = initialSpeed;
    slowdown = perStep;
    carry = 0.0f;
}

TBallShot::Outcome TBallShot::Step(TObject& p, const TObject& t, int restTop)
{
    Place(p, Left(p), Top(p) - static_cast<int>(speed));
    speed -= slowdown;
    // The projectile meets the target only under or over it, clear of its
    // edges by the margin.
    const bool overlap = Left(p) < Right(t) && Left(t) < Right(p);
    const bool beside = overlap && std::abs(Left(p) - Right(t)) >= kSideMargin &&
                        std::abs(Right(p) - Left(t)) >= kSideMargin;
    if (std::abs(Top(p) - Bottom(t)) <= kContact && beside && speed > 0.0f) {
        speed = -std::fabs(speed);
        Place(p, Left(p), static_cast<int>(static_cast<float>(Top(t)) + 0.5f * static_cast<float>(t.GetHeight())));
        return kKicked;
    }
    if (std::abs(Bottom(p) - Top(t)) <= kContact && beside && speed < 0.0f) {
        Place(p, Left(p), static_cast<int>(static_cast<float>(Top(t)) - 0.9f * static_cast<float>(p.GetHeight())));
        return kLanded;
    }
    if (Top(p) > restTop && speed < 0.0f) {
        Place(p, Left(p), restTop);
        return kFellBack;
    }
    return kFlying;
}

TBallShot::Outcome TBallShot::Advance(float dt, TObject& projectile, const TObject& target, int restTop)
{
    carry += dt;
    Outcome outcome = kFlying;
    int count = 0;
    while (carry >= kStep - kEpsilon && count < kMaxStepsPerUpdate) {
        carry -= kStep;
        ++count;
        const Outcome step = Step(projectile, target, restTop);
        if (step == kLanded || step == kFellBack) {
            carry = 0.0f;
            return step;
        }
        if (step == kKicked)
            outcome = kKicked;
    }
    if (carry < 0.0f || count == kMaxStepsPerUpdate)
        carry = 0.0f;
    return outcome;
}
