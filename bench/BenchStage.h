#pragma once
// Shared set-up of the drawing benchmarks: a temporary working folder with
// assets/ and a software renderer on a 1366 x 768 surface, and a clock for
// timing a measured part next to its baseline in the same iteration
// (BenchClock.h).
#include "BenchClock.h"
#include "engine/images/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

// Removed again at the end, with the working folder restored.
class BenchStage
{
public:
    BenchStage()
    {
        mOld = std::filesystem::current_path();
        mDir = std::filesystem::temp_directory_path() / ("rzbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mDir / "assets");
        std::filesystem::current_path(mDir);
        SDL_Init(SDL_INIT_VIDEO);
        IMG_Init(IMG_INIT_PNG);
        mSurface = SDL_CreateRGBSurfaceWithFormat(0, 1366, 768, 32, SDL_PIXELFORMAT_ARGB8888);
        InstallRenderer(SDL_CreateSoftwareRenderer(mSurface));
    }
    ~BenchStage()
    {
        DestroyRenderer();
        SDL_FreeSurface(mSurface);
        std::filesystem::current_path(mOld);
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }
    BenchStage(const BenchStage&) = delete;
    BenchStage& operator=(const BenchStage&) = delete;

    // A size x size PNG with soft alpha, at assets/name (folders made).
    static void WriteImage(const std::string& name, int size)
    {
        const std::filesystem::path path = std::filesystem::path("assets") / name;
        std::filesystem::create_directories(path.parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < size; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < size; ++x) {
                const Uint32 a = static_cast<Uint32>((x ^ y) * 255 / size) & 255;
                row[x] = a << 24 | static_cast<Uint32>(x * 7 & 255) << 16 | static_cast<Uint32>(y * 3 & 255) << 8 | 128;
            }
        }
        IMG_SavePNG(s, path.string().c_str());
        SDL_FreeSurface(s);
    }

private:
    std::filesystem::path mOld;
    std::filesystem::path mDir;
    SDL_Surface* mSurface = nullptr;
};
