/*
 * Sends one mover along an arc to each target and drops sparks along the way. The movers are built
 * in target order, so an index means the same target in movers, arrived and the listener's call.
 * Each Update moves them, adds sparks, reports arrivals, then ages the sparks. The effect finishes
 * only after every mover has arrived and the last spark is gone; with no targets that is on the
 * first update.
 */
#include "game/EffectRemover.h"

#include "engine/motion/Particle.h"
#include "engine/motion/PathMover.h"
#include "engine/motion/Trajectory.h"
#include "game/BoardListeners.h"

#include <cmath>
#include <cstdlib>

namespace {

const char* const kSparkImage = "textures/effect/particles";

} // namespace

EffectRemover::EffectRemover(int startX, int startY, const std::vector<Point>& targets,
                             EffectRemoverListener* removerListener)
    : targetPoints(targets), listener(removerListener)
{
    for (size_t i = 0; i < targets.size(); ++i) {
        const Point& target = targets[i];
        const float dx = static_cast<float>(target.x - startX);
        const float dy = static_cast<float>(target.y - startY);
        const float distance = std::sqrt(dx * dx + dy * dy);
        // Even targets bend one way and odd ones the other: at distance 300 the arc value is +50
        // or -50.
        const float side = i % 2 == 0 ? 1.0f : -1.0f;
        auto mover = std::make_unique<MoveObj_t>();
        std::unique_ptr<Trajectory> path = MakeArcTrajectory(startX, startY, target.x, target.y, side * distance / 6.0f);
        // Read before the move below leaves path empty.
        const float length = path->TotalLength();
        mover->SetOwnedTrajectory(std::move(path));
        // Speed in proportion to length makes the flights equal: 1 / 0.8 = 1.25 s for a long arc
        // as for a short one.
        mover->speed = kSpeedPerLength * length;
        // A target on the start point has nowhere to fly: it is reached at once.
        if (!(length > 0.0f))
            mover->atEnd = true;
        movers.push_back(std::move(mover));
    }
    arrived.assign(movers.size(), false);
}

// Defined here, where MoveObj_t and Particle are complete types, as unique_ptr needs to delete
// them; the header only declares them.
EffectRemover::~EffectRemover() = default;

unsigned int EffectRemover::SparkColour(int index)
{
    static const unsigned int colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFF00FFu, 0xFF00FFFFu};
    const int count = static_cast<int>(sizeof colours / sizeof colours[0]);
    // The second remainder brings negative indexes into range: -1 gives -1 + 5 = 4, while 5 wraps
    // to 0.
    return colours[((index % count) + count) % count];
}

void EffectRemover::Spawn(const MoveObj_t& mover, int index)
{
    const float velocity = static_cast<float>(std::rand() % 100) / 5000.0f;
    auto spark = std::make_unique<Particle>(static_cast<float>(static_cast<int>(mover.x)),
                                            static_cast<float>(static_cast<int>(mover.y)), velocity, kSparkImage, 0, 0,
                                            kSparkSize, kSparkSize);
    spark->velocityX = 0.0f;
    spark->fadeStep = 0.03f;
    spark->additive = false;
    spark->frameCountTotal = 1;
    spark->positionIsCentre = true;
    spark->colour = std::rand() % 2 == 0 ? 0xFFFFFFFFu : SparkColour(index);
    spark->particleAlpha = static_cast<float>(spark->colour >> 24) / 255.0f;
    sparks.push_back(std::move(spark));
}

bool EffectRemover::Update(float dt)
{
    if (finished)
        return true;
    for (auto& mover : movers) {
        if (!mover->atEnd)
            mover->Update(dt);
    }
    if (!allArrived) {
        // Movers already at their target go on giving a spark per update until the last one
        // arrives.
        for (size_t i = 0; i < movers.size(); ++i)
            Spawn(*movers[i], static_cast<int>(i));
        bool all = true;
        for (size_t i = 0; i < movers.size(); ++i) {
            if (!movers[i]->IsAtEnd()) {
                all = false;
                continue;
            }
            // Keeps the report to one per target, since an arrived mover is met again on later
            // updates.
            if (!arrived[i]) {
                arrived[i] = true;
                if (listener)
                    listener->OnRemoverTargetReached(this, static_cast<int>(i));
            }
        }
        allArrived = all;
    }
    for (auto it = sparks.begin(); it != sparks.end();) {
        if ((*it)->Update(dt) || (*it)->IsFinished())
            it = sparks.erase(it);
        else
            ++it;
    }
    if (allArrived && sparks.empty()) {
        finished = true;
        if (listener)
            listener->OnRemoverFinished(this);
    }
    return finished;
}

void EffectRemover::Draw(float parentAlpha)
{
    (void)parentAlpha;
    for (auto& spark : sparks)
        spark->Draw(1.0f);
}
