// Costs of the scene layer, each next to a baseline timed in the same run:
// - a main menu background frame (the menu's backdrop, then the room's
//   update and layer 0) with the shipped "mainmenu.xml", against the same
//   frame with an empty room;
// - a room of 1,000 objects: update and draw per frame, against the empty
//   frame;
// - loading "mainmenu.xml" (room file, objects and textures), against
//   decoding its PNGs with SDL_image alone.
#include "engine/Renderer.h"
#include "engine/StaticImage.h"
#include "engine/Texture.h"
#include "scene/Room.h"
#include "scene/SceneStartup.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A working folder whose assets/ are the shipped ones, plus a room of many
// objects, and a software renderer on a 1366 x 768 surface.
class SceneStage
{
public:
    SceneStage()
    {
        mOld = fs::current_path();
        mDir = fs::temp_directory_path() / ("rzscenebench-" + std::to_string(::getpid()));
        fs::create_directories(mDir);
        fs::create_directory_symlink(fs::path(RZ_SOURCE_DIR) / "assets", mDir / "assets");
        fs::current_path(mDir);
        SDL_Init(SDL_INIT_VIDEO);
        IMG_Init(IMG_INIT_PNG);
        mSurface = SDL_CreateRGBSurfaceWithFormat(0, 1366, 768, 32, SDL_PIXELFORMAT_ARGB8888);
        InstallRenderer(SDL_CreateSoftwareRenderer(mSurface));
        StartSceneServices();
        backdrop.SetImage("gui/screenback");
    }
    ~SceneStage()
    {
        backdrop.FreeImage();
        FreeSceneServices();
        DestroyRenderer();
        SDL_FreeSurface(mSurface);
        fs::current_path(mOld);
        std::error_code ec;
        fs::remove_all(mDir, ec);
    }

    void Frame(TRoom& room)
    {
        SDL_Renderer* renderer = GetSDLRenderer();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        backdrop.Draw(1.0f);
        room.Update(1.0f / 60.0f);
        room.DrawLayer0();
        SDL_RenderFlush(renderer);
    }

    StaticImage backdrop;

private:
    fs::path mOld;
    fs::path mDir;
    SDL_Surface* mSurface = nullptr;
};

std::unique_ptr<TRoom> ShownRoom(const std::string& file)
{
    auto room = std::make_unique<TRoom>();
    room->LoadFile(file);
    room->Activate(0);
    room->mShown = true;
    room->Show();
    return room;
}

void BM_MainMenuRoomFrame(benchmark::State& state)
{
    SceneStage stage;
    auto room = ShownRoom("mainmenu.xml");
    TRoom empty;
    empty.Show();
    double baseline = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        stage.Frame(empty);
        baseline += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
        stage.Frame(*room);
    }
    state.counters["empty_room_ms"] = baseline * 1000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MainMenuRoomFrame)->Unit(benchmark::kMillisecond);

void BM_ThousandObjectRoomFrame(benchmark::State& state)
{
    SceneStage stage;
    std::string objects;
    for (int i = 0; i < 1000; ++i) {
        objects += "<object id='o" + std::to_string(i) + "' name='" + (i % 2 ? "flower1.png" : "grass.png") +
                   "' x='" + std::to_string((i * 37) % 1300) + "' y='" + std::to_string((i * 53) % 700) +
                   "' drawtype='4' frames='0'/>";
    }
    // A name holding "assets/" is read as it is, beside the shipped assets.
    fs::create_directories("bench/assets");
    std::ofstream("bench/assets/many.xml") << "<room name='many' folder='rooms/mainmenu/'><Objects>" << objects
                                           << "</Objects></room>";
    auto room = ShownRoom("bench/assets/many.xml");
    TRoom empty;
    double baseline = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        stage.Frame(empty);
        baseline += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
        stage.Frame(*room);
    }
    state.counters["objects"] = static_cast<double>(room->Objects().size());
    state.counters["empty_room_ms"] = baseline * 1000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ThousandObjectRoomFrame)->Unit(benchmark::kMillisecond);

void BM_LoadMainMenuRoom(benchmark::State& state)
{
    SceneStage stage;
    std::vector<std::string> pngs;
    for (const auto& entry : fs::directory_iterator("assets/rooms/mainmenu"))
        pngs.push_back(entry.path().string());
    double baseline = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& png : pngs)
            SDL_FreeSurface(IMG_Load(png.c_str()));
        baseline += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
        TRoom room;
        room.LoadFile("mainmenu.xml");
        room.Activate(0);
        state.PauseTiming();
        room.Reset(true);
        state.ResumeTiming();
    }
    state.counters["decode_pngs_ms"] = baseline * 1000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadMainMenuRoom)->Unit(benchmark::kMillisecond);

} // namespace
