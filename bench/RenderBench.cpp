// Drawing and loading costs of the renderer, each next to a baseline timed
// in the same iterations:
// - a frame of 2,000 static images (mixed scale, rotation, alpha) drawn into
//   a 1366 x 768 software target, against an empty frame (clear + flush);
// - loading a 2048 x 2048 PNG as a texture with its alpha and colour maps,
//   against decoding the same PNG with SDL_image alone.
#include "BenchStage.h"
#include "engine/images/Renderer.h"
#include "engine/draw/StaticImage.h"
#include "engine/images/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// SDL may queue draw calls and run them in a batch later, so both the empty and the full frame end
// here, before the clock is read. Without the flush, work queued by one frame could be charged to
// the next.
void FlushFrame(SDL_Renderer* renderer)
{
    SDL_RenderFlush(renderer);
    benchmark::ClobberMemory();
}

void BM_Frame2000StaticImages(benchmark::State& state)
{
    // Declared before the images, so it is destroyed after them.
    BenchStage stage;
    BenchStage::WriteImage("sprite.png", 64);
    SDL_Renderer* renderer = GetSDLRenderer();
    // The fixed seed gives each run the same scene, so timings from separate runs can be compared.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<std::unique_ptr<StaticImage>> images;
    for (int i = 0; i < 2000; ++i) {
        auto image = std::make_unique<StaticImage>();
        image->SetImage("sprite.png");
        image->SetPosition(unit(rng) * 1366.0f, unit(rng) * 768.0f, true);
        // Scales run from 0.5 up to 2.0 and alphas from 0.3 up to 1.0, so no image is fully
        // transparent.
        image->SetScale(0.5f + unit(rng) * 1.5f);
        image->SetAngle(unit(rng) * 6.2831853f);
        image->alpha = 0.3f + unit(rng) * 0.7f;
        images.push_back(std::move(image));
    }
    double empty = 0.0, full = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        SDL_RenderClear(renderer);
        FlushFrame(renderer);
        // Ends the empty frame and starts the full one: both begin with the same clear and end
        // with the same flush, so their difference is the cost of the images.
        const auto t1 = Clock::now();
        SDL_RenderClear(renderer);
        for (auto& image : images)
            image->Draw(1.0f);
        FlushFrame(renderer);
        const auto t2 = Clock::now();
        empty += Seconds(t0, t1);
        full += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = full / n * 1000.0;
    state.counters["empty_frame_ms"] = empty / n * 1000.0;
    // Both sums cover the same iterations, so the count cancels out: 0.5 s against 0.05 s gives
    // 10.
    state.counters["x_empty_frame"] = full / empty;
}
BENCHMARK(BM_Frame2000StaticImages)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadPng2048WithMaps(benchmark::State& state)
{
    BenchStage stage;
    BenchStage::WriteImage("big.png", 2048);
    double decode = 0.0, load = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        SDL_Surface* plain = IMG_Load("assets/big.png");
        benchmark::DoNotOptimize(plain);
        // Freed inside the timed span, to match the texture below, which is also destroyed before
        // its end time is taken.
        SDL_FreeSurface(plain);
        const auto t1 = Clock::now();
        {
            // Made before the texture, so the map setting is in force while the file loads and
            // until the texture is gone.
            ScopedTextureMaps maps(true, true);
            TTexture texture;
            texture.LoadFromFile("big.png");
            benchmark::DoNotOptimize(texture.AlphaAt(5, 5));
        }
        const auto t2 = Clock::now();
        decode += Seconds(t0, t1);
        load += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = load / n * 1000.0;
    state.counters["img_load_ms"] = decode / n * 1000.0;
    state.counters["x_img_load"] = load / decode;
}
BENCHMARK(BM_LoadPng2048WithMaps)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
