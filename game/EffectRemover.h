#pragma once
// The hint flight: coloured sparks travel on arcs from the hint button to up
// to five regions, one arc per target, every flight taking the same time.
#include "engine/draw/DrawObject.h"
#include "engine/draw/Point.h"

#include <memory>
#include <vector>

class EffectRemoverListener;
class MoveObj_t;
class Particle;

class EffectRemover : public DrawObject
{
public:
    EffectRemover(int startX, int startY, const std::vector<Point>& targets, EffectRemoverListener* removerListener);
    ~EffectRemover() override;

    bool Update(float dt) override;
    void Draw(float parentAlpha) override;

    // Path speed as a part of its length per second.
    static constexpr float kSpeedPerLength = 0.8f;
    static constexpr int kSparkSize = 32;

    int MoverCount() const { return static_cast<int>(movers.size()); }
    const MoveObj_t& Mover(int index) const { return *movers[static_cast<size_t>(index)]; }
    int SparkCount() const { return static_cast<int>(sparks.size()); }
    bool AllArrived() const { return allArrived; }
    const std::vector<Point>& Targets() const { return targetPoints; }

    // The spark colour of a target (ARGB, opaque).
    static unsigned int SparkColour(int index);

private:
    void Spawn(const MoveObj_t& mover, int index);

    std::vector<std::unique_ptr<MoveObj_t>> movers;
    std::vector<Point> targetPoints;
    std::vector<bool> arrived;
    std::vector<std::unique_ptr<Particle>> sparks;
    bool allArrived = false;
    EffectRemoverListener* listener = nullptr; // not owned
};
