// Costs of the colouring picture with the game's own pictures:
// - loading the largest shipped picture and one with a paletted id image
//   (description, id image, outline, id map, textures) against decoding
//   their two PNG files with SDL_image alone;
// - finding the region under a point;
// - painting a region with the progress file written, as a click does;
// - drawing the picture with all its numbers at the fit and the maximum zoom
//   into a 1366 x 768 software target, against an empty frame.
#include "BenchClock.h"
#include "engine/files/Platform.h"
#include "engine/process/QuitWatch.h"
#include "engine/images/Renderer.h"
#include "game/ColorByNumber.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The folder holding the game's assets/: the working folder, or the build
// folder above the benchmark program (where the build links assets/).
fs::path FindGameFolder()
{
    std::vector<fs::path> candidates{fs::current_path()};
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        candidates.push_back(exe.parent_path());
        candidates.push_back(exe.parent_path().parent_path());
    }
    for (const fs::path& c : candidates) {
        if (fs::exists(c / "assets" / "stages.xml"))
            return c;
    }
    return fs::current_path();
}

// Works in the game's folder with a software renderer and a temporary user
// folder for the progress files.
class PictureStage
{
public:
    PictureStage()
    {
        mOld = fs::current_path();
        mHome = fs::temp_directory_path() / ("rzpicbench-" + std::to_string(::getpid()));
        fs::create_directories(mHome);
        setenv("XDG_DATA_HOME", mHome.c_str(), 1);
        TPlatform::Instance()->SetCompanyFolderName("Kestrune Games");
        TPlatform::Instance()->SetGameFolderName("Rizurude1");
        TPlatform::Instance()->MakeUserFolders();
        fs::current_path(FindGameFolder());
        SDL_Init(SDL_INIT_VIDEO);
        IMG_Init(IMG_INIT_PNG);
        mSurface = SDL_CreateRGBSurfaceWithFormat(0, 1366, 768, 32, SDL_PIXELFORMAT_ARGB8888);
        InstallRenderer(SDL_CreateSoftwareRenderer(mSurface));
    }
    ~PictureStage()
    {
        DestroyRenderer();
        SDL_FreeSurface(mSurface);
        fs::current_path(mOld);
        std::error_code ec;
        fs::remove_all(mHome, ec);
    }

private:
    fs::path mOld;
    fs::path mHome;
    SDL_Surface* mSurface = nullptr;
};

// The shipped picture with the largest id and outline images on disk.
std::string LargestPicture()
{
    std::string best;
    uintmax_t bestSize = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("assets/pictures", ec)) {
        const fs::path p = entry.path();
        if (p.extension() != ".xml")
            continue;
        const std::string stem = p.parent_path().string() + "/" + p.stem().string();
        const uintmax_t size = fs::file_size(stem + ".png", ec) + fs::file_size(stem + "_line.png", ec);
        if (!ec && size > bestSize) {
            bestSize = size;
            best = "pictures/" + p.filename().string();
        }
    }
    return best;
}

constexpr PictureRect kView{40, 20, 960, 728};

// Loads the picture for play as the board does (watching for a quit, the
// description parsed a node at a time) against decoding its two PNG files
// with SDL_image alone, timed in the same iterations; the same load outside
// any watch (one parse of the whole description) is counted beside them.
void LoadAgainstDecoding(benchmark::State& state, const std::string& file)
{
    const std::string stem = "assets/" + file.substr(0, file.size() - 4);
    TColorByNumber pic;
    pic.SetViewRect(kView);
    double decode = 0.0, load = 0.0, plain = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const std::string& png : {stem + ".png", stem + "_line.png"}) {
            SDL_Surface* s = IMG_Load(png.c_str());
            benchmark::DoNotOptimize(s);
            SDL_FreeSurface(s);
        }
        const auto t1 = Clock::now();
        bool loaded = false;
        {
            const TQuitWatchScope watch;
            loaded = pic.LoadPicture(file, "1");
        }
        const auto t2 = Clock::now();
        if (!loaded || !pic.LoadPicture(file, "1"))
            state.SkipWithError("the picture did not load");
        const auto t3 = Clock::now();
        decode += Seconds(t0, t1);
        load += Seconds(t1, t2);
        plain += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t1, t2));
    }
    const double n = static_cast<double>(state.iterations());
    state.SetLabel(file);
    state.counters["load_ms"] = load / n * 1000.0;
    state.counters["img_load_ms"] = decode / n * 1000.0;
    state.counters["x_img_load"] = load / decode;
    state.counters["unwatched_load_ms"] = plain / n * 1000.0;
    state.counters["x_unwatched"] = load / plain;
}

void BM_LoadLargestPicture(benchmark::State& state)
{
    PictureStage stage;
    LoadAgainstDecoding(state, LargestPicture());
}
BENCHMARK(BM_LoadLargestPicture)->UseManualTime()->Unit(benchmark::kMillisecond);

// A picture whose id image is paletted, as most shipped id images are.
void BM_LoadPalettedPicture(benchmark::State& state)
{
    PictureStage stage;
    LoadAgainstDecoding(state, "pictures/rooster.xml");
}
BENCHMARK(BM_LoadPalettedPicture)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RegionAtPoint(benchmark::State& state)
{
    PictureStage stage;
    TColorByNumber pic;
    pic.SetViewRect(kView);
    pic.LoadPicture(LargestPicture(), "1");
    std::vector<WindowMouseEvent> points;
    for (int y = kView.y; y < kView.y + kView.h; y += 37)
        for (int x = kView.x; x < kView.x + kView.w; x += 29)
            points.push_back(WindowMouseEvent{x, y, x, y, 1, 0});
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pic.RegionAt(points[i]));
        i = (i + 1) % points.size();
    }
    state.SetLabel(std::to_string(pic.Model().regions.size()) + " regions");
}
BENCHMARK(BM_RegionAtPoint);

void BM_PaintRegionAndSaveProgress(benchmark::State& state)
{
    PictureStage stage;
    TColorByNumber pic;
    pic.SetViewRect(kView);
    pic.SetFreeMode(true); // every click paints, so each iteration does the same work
    pic.LoadPicture(LargestPicture(), "1");
    // The point of the region with the largest rectangle.
    size_t largest = 0;
    for (size_t i = 0; i < pic.Model().regions.size(); ++i)
        if (pic.Model().regions[i].rect.w * pic.Model().regions[i].rect.h >
            pic.Model().regions[largest].rect.w * pic.Model().regions[largest].rect.h)
            largest = i;
    const ColorRegion& region = pic.Model().regions[largest];
    WindowMouseEvent hit{};
    hit.button = 1;
    for (int y = region.rect.y; y < region.rect.y + region.rect.h && !hit.x; ++y)
        for (int x = region.rect.x; x < region.rect.x + region.rect.w; ++x) {
            WindowMouseEvent e{};
            e.x = pic.GetOrigin().x + static_cast<int>((static_cast<float>(x) + 0.5f) * pic.View().zoom);
            e.y = pic.GetOrigin().y + static_cast<int>((static_cast<float>(y) + 0.5f) * pic.View().zoom);
            e.button = 1;
            if (pic.RegionAt(e) == &region) {
                hit = e;
                break;
            }
        }
    int flip = 0;
    for (auto _ : state) {
        // Alternate two colours so the region is repainted every time.
        pic.SetFreeColor((++flip & 1) ? ColorRGBA(1.0f, 0.2f, 0.2f, 1.0f) : ColorRGBA(0.2f, 0.2f, 1.0f, 1.0f));
        pic.OnMouseDown(hit);
        pic.OnMouseUp(hit);
    }
    state.SetLabel(std::to_string(region.rect.w) + "x" + std::to_string(region.rect.h) + " region");
}
BENCHMARK(BM_PaintRegionAndSaveProgress)->Unit(benchmark::kMicrosecond);

void BM_DrawPictureWithNumbers(benchmark::State& state)
{
    PictureStage stage;
    TColorByNumber pic;
    pic.SetViewRect(kView);
    pic.LoadPicture(LargestPicture(), "1");
    if (state.range(0) == 1)
        pic.SetZoom(pic.View().maxZoom);
    SDL_Renderer* renderer = GetSDLRenderer();
    double empty = 0.0, full = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        SDL_RenderClear(renderer);
        SDL_RenderFlush(renderer);
        const auto t1 = Clock::now();
        SDL_RenderClear(renderer);
        pic.Draw();
        SDL_RenderFlush(renderer);
        const auto t2 = Clock::now();
        empty += Seconds(t0, t1);
        full += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    const double n = static_cast<double>(state.iterations());
    state.SetLabel(state.range(0) == 1 ? "max zoom" : "fit zoom");
    state.counters["frame_ms"] = full / n * 1000.0;
    state.counters["empty_frame_ms"] = empty / n * 1000.0;
    state.counters["x_empty_frame"] = full / empty;
}
BENCHMARK(BM_DrawPictureWithNumbers)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
