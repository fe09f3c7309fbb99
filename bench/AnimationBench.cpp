// Per-frame costs of the animation helpers (no drawing):
// - one frame of a full particle system (500 live particles: ageing,
//   emission into freed places, motion with radial and tangential pulls);
// - one step of a path mover along a 13-point spline path.
#include "engine/motion/ParticleRandom.h"
#include "engine/motion/ParticleSystem.h"
#include "engine/motion/PathMover.h"
#include "engine/motion/Trajectory.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_ParticleFrame(benchmark::State& state)
{
    ReseedParticleRandom(7);
    ParticleSystem system;
    system.desc.emission = 1000;
    system.desc.particleLifeMin = 0.4f;
    system.desc.particleLifeMax = 0.6f;
    system.desc.radialAccelMin = -2.0f;
    system.desc.radialAccelMax = 2.0f;
    system.desc.tangentialAccelMin = 1.0f;
    system.desc.tangentialAccelMax = 3.0f;
    system.areaType = kAreaEllipse;
    system.areaWidth = 80.0f;
    system.areaHeight = 40.0f;
    system.Fire(400.0f, 300.0f);
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 60; ++i) {
        system.Update(dt);
        system.MoveParticles(dt);
    }
    for (auto _ : state) {
        system.Update(dt);
        system.MoveParticles(dt);
        benchmark::DoNotOptimize(system.particles.data());
    }
    state.counters["particles"] = system.ParticleCount();
}
BENCHMARK(BM_ParticleFrame);

void BM_PathMoverStep(benchmark::State& state)
{
    Trajectory path;
    for (int i = 0; i < 13; ++i) {
        const float a = static_cast<float>(i) * 0.5f;
        path.AddPoint(static_cast<int>(200 + 150 * std::cos(a)), static_cast<int>(200 + 150 * std::sin(a)));
    }
    path.MeasureSegments();
    MoveObj_t mover(200.0f, &path);
    mover.fixedAngle = false;
    for (auto _ : state) {
        mover.Update(1.0f / 60.0f);
        if (mover.IsAtEnd())
            mover.Reset();
        benchmark::DoNotOptimize(mover.x);
    }
}
BENCHMARK(BM_PathMoverStep);

} // namespace
