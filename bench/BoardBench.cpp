// The board's costs, each next to a baseline timed in the same iterations:
// - one board frame (window manager update and draw) on the shipped picture
//   with the most regions, and on the benchmarks' own picture of the same
//   art at four times its area with up to 500 regions (bench/pictures), at
//   the fit zoom and at the maximum zoom, against
//   an empty frame (clear + flush) with the same software renderer: with
//   nothing changing (the window manager's kept frame of the whole screen
//   copied), with the picture still but the rest of the screen drawn every
//   frame (no kept frame; the picture's composed layers copied), with its
//   view moving every frame (composed anew each frame), and with every
//   layer drawn in every frame as the board did before it kept them composed;
// - a click that paints a region, its progress save handed to the save
//   writer, against the press and release of a click on the empty side
//   panel;
// - the map's first page opened with its eight previews (loaded and made
//   into textures) against one preview loaded and made the same way.
#include "engine/AppHost.h"
#include "engine/EngineGlobals.h"
#include "engine/Files.h"
#include "engine/InputMessage.h"
#include "engine/Renderer.h"
#include "engine/SaveWriter.h"
#include "engine/Terms.h"
#include "engine/Xml.h"
#include "game/Board.h"
#include "game/GameStartup.h"
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/Stars.h"
#include "game/Tilesets.h"
#include "game/UserInfo.h"
#include "game/screens/MapWindow.h"
#include "game/screens/RoomWindow.h"
#include "gui/GuiStartup.h"
#include "gui/WindowManager.h"
#include "sound/SoundManager.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

fs::path SourceAssets()
{
    return fs::path(RZ_SOURCE_DIR) / "assets";
}

// The benchmarks' own pictures, seen by the game as assets/benchpictures.
fs::path BenchPictures()
{
    return fs::path(RZ_SOURCE_DIR) / "bench" / "pictures";
}

const char* const kBigPicture = "benchpictures/biggarland.xml";

// Regions of a picture description file (its "rect" children).
int RegionCount(const fs::path& file)
{
    TiXmlDocument doc;
    if (!doc.LoadFile(file.string().c_str()))
        return 0;
    int n = 0;
    for (const TiXmlElement* e = doc.RootElement() ? doc.RootElement()->FirstChildElement("rect") : nullptr; e;
         e = e->NextSiblingElement("rect"))
        ++n;
    return n;
}

// The game's data and a fresh player in a temporary folder, a software
// renderer at 1366 x 768 and a room window showing the board.
class BoardStage
{
public:
    // With bigPicture the level with the most regions shows the benchmarks'
    // large picture instead of its own.
    explicit BoardStage(bool bigPicture = false)
    {
        mOld = fs::current_path();
        mDir = fs::temp_directory_path() / ("rzboardbench-" + std::to_string(::getpid()));
        fs::create_directories(mDir / "work" / "assets");
        for (const fs::directory_entry& entry : fs::directory_iterator(SourceAssets())) {
            const fs::path link = mDir / "work" / "assets" / entry.path().filename();
            if (entry.is_directory())
                fs::create_directory_symlink(entry.path(), link);
            else
                fs::create_symlink(entry.path(), link);
        }
        fs::create_directory_symlink(BenchPictures(), mDir / "work" / "assets" / "benchpictures");
        ::setenv("XDG_DATA_HOME", (mDir / "data").string().c_str(), 1);
        fs::current_path(mDir / "work");
        SDL_Init(SDL_INIT_VIDEO);
        IMG_Init(IMG_INIT_PNG);
        mSurface = SDL_CreateRGBSurfaceWithFormat(0, 1366, 768, 32, SDL_PIXELFORMAT_ARGB8888);
        InstallRenderer(SDL_CreateSoftwareRenderer(mSurface));
        EngineGlobals& g = Globals();
        g.mRealResolutionWidth = 1366;
        g.mRealResolutionHeight = 768;
        ApplyRenderScale();

        TTerms::Instance()->Load("termins.xml");
        LoadGlobalUIDescriptions();
        LoadDifficultyRanges();
        RegisterStars();
        LoadStages();
        LoadFontList();
        TSoundManager::Instance()->ReadSoundFile("sounds.xml");
        CreateSettings("mysettings");
        GetSettings()->AddUser("Bench");
        LoadTilesets("tilesets/tilesets.xml");
        SelectTileset(0);

        // The level with the most regions of the usual stage list.
        TUserInfo* user = GetUserInfo();
        user->mMode = kModeUsual;
        int best = -1;
        const StageList& list = GetStageList(kModeUsual);
        for (size_t s = 0; s < list.size(); ++s) {
            for (int p = 0; p < list[s]->LevelCount(); ++p) {
                const int regions = RegionCount(fs::path("assets") / list[s]->GetLevel(p)->fileName);
                if (regions > best) {
                    best = regions;
                    user->GetModeProgress().stage = static_cast<int>(s);
                    user->GetModeProgress().picture = p;
                }
            }
        }
        if (bigPicture)
            list[user->GetModeProgress().stage]->GetLevel(user->GetModeProgress().picture)->fileName = kBigPicture;
        GetBoard()->mFreeMode = false;
        StartSaveWriter();
        GetWindowManager()->ShowScreen(new TRoomWindow(), false, 0);
        for (int i = 0; i < 10; ++i)
            Frame();
    }

    ~BoardStage()
    {
        FreeWindows();
        StopSaveWriter();
        FreeGameServices();
        FreeGuiServices();
        FreeEngineServices();
        TSoundManager::DestroyInstance();
        DestroyRenderer();
        SDL_FreeSurface(mSurface);
        fs::current_path(mOld);
        std::error_code ec;
        fs::remove_all(mDir, ec);
    }

    // As the main loop does it: the clear is left to the window manager when
    // it keeps a frame covering the whole output.
    static void Frame()
    {
        TMyWindowManager* manager = GetWindowManager();
        manager->Update(1.0f / 60.0f);
        SDL_Renderer* renderer = GetSDLRenderer();
        if (!manager->ClearsOutput())
            SDL_RenderClear(renderer);
        manager->Draw();
        SDL_RenderFlush(renderer);
        benchmark::ClobberMemory();
    }

    static void EmptyFrame()
    {
        SDL_Renderer* renderer = GetSDLRenderer();
        SDL_RenderClear(renderer);
        SDL_RenderFlush(renderer);
        benchmark::ClobberMemory();
    }

    static void Send(int type, int param, int x, int y)
    {
        InputMessage m;
        m.type = type;
        m.param = param;
        m.x = x;
        m.y = y;
        GetWindowManager()->HandleMessage(m);
    }

private:
    fs::path mOld;
    fs::path mDir;
    SDL_Surface* mSurface = nullptr;
};

// How the picture is drawn in a board frame.
enum FrameKind
{
    kStill = 0,   // nothing changed: the kept frame of the screen is copied
    kMoving = 1,  // the view moves a pixel every frame: composed anew
    kLayers = 2,  // every layer drawn in every frame, the screen too
    kScreen = 3,  // the picture still (its composed layers copied), the
                  // rest of the screen drawn every frame (no kept frame)
};

void BoardFrame(benchmark::State& state, bool maxZoom)
{
    const bool big = state.range(1) != 0;
    BoardStage stage(big);
    TBoardMahjong* board = GetBoard();
    if (maxZoom)
        board->mPicture.zoom = board->mPicture.maxZoom;
    const auto kind = static_cast<FrameKind>(state.range(0));
    board->mPicture.composeLayers = kind != kLayers;
    GetWindowManager()->SetFrameCache(kind == kStill || kind == kMoving);
    const char* labels[] = {"still, kept frame copied", "moving", "every layer drawn", "still, screen drawn"};
    state.SetLabel(std::string(labels[kind]) + (big ? ", large picture" : ""));
    double empty = 0.0, full = 0.0;
    int frame = 0;
    BoardStage::Frame();
    const uint64_t composedBefore = GetWindowManager()->ComposedFrames();
    for (auto _ : state) {
        if (kind == kMoving) {
            const Point pan = board->mPicture.GetPan();
            board->mPicture.SetPan(pan.x + ((++frame & 1) ? 1 : -1), pan.y);
        }
        const auto t0 = Clock::now();
        BoardStage::EmptyFrame();
        const auto t1 = Clock::now();
        BoardStage::Frame();
        const auto t2 = Clock::now();
        empty += Seconds(t0, t1);
        full += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["regions"] = static_cast<double>(board->mPicture.regions.size());
    state.counters["picture_px"] = static_cast<double>(board->mPicture.GetWidth()) * board->mPicture.GetHeight();
    state.counters["frame_ms"] = full / n * 1000.0;
    state.counters["empty_frame_ms"] = empty / n * 1000.0;
    state.counters["x_empty_frame"] = full / empty;
    // The share of frames that drew the windows rather than copying.
    state.counters["drawn_share"] =
        static_cast<double>(GetWindowManager()->ComposedFrames() - composedBefore) / n;
}

void BM_BoardFrameFitZoom(benchmark::State& state)
{
    BoardFrame(state, false);
}
BENCHMARK(BM_BoardFrameFitZoom)
    ->ArgsProduct({{kStill, kMoving, kLayers, kScreen}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_BoardFrameMaxZoom(benchmark::State& state)
{
    BoardFrame(state, true);
}
BENCHMARK(BM_BoardFrameMaxZoom)
    ->ArgsProduct({{kStill, kMoving, kLayers, kScreen}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A design point on an unpainted region of the selected colour; false when
// the colour has none left.
bool PointToPaint(int& x, int& y)
{
    TColorByNumber& picture = GetBoard()->mPicture;
    for (ColorRegion& region : picture.regions) {
        if (region.painted || region.number != picture.selectedColor)
            continue;
        const PictureRect r = picture.GetNumberRect(region);
        for (int dy = 0; dy < r.h; ++dy) {
            for (int dx = 0; dx < r.w; ++dx) {
                WindowMouseEvent e;
                e.x = e.designX = r.x + dx;
                e.y = e.designY = r.y + dy;
                if (picture.view.Contains(e.x, e.y) && picture.RegionAt(e) == &region) {
                    x = e.x;
                    y = e.y;
                    return true;
                }
            }
        }
    }
    return false;
}

void BM_BoardPaintClick(benchmark::State& state)
{
    BoardStage stage;
    TBoardMahjong* board = GetBoard();
    double idle = 0.0, paint = 0.0;
    const int panelX = 1300, panelY = 400;
    for (auto _ : state) {
        state.PauseTiming();
        int x = 0, y = 0;
        if (!PointToPaint(x, y)) {
            // Next colour, or the picture again from the start.
            const int next = board->mPalette.NextFreeColor(board->mPicture.selectedColor);
            if (next >= 0) {
                board->OnColorSelected(next);
            } else {
                RemoveFile(board->mPicture.GetProgressPath());
                board->StartLevel(board->mStage, board->mPictureIndex);
            }
            if (!PointToPaint(x, y)) {
                state.SkipWithError("no region to paint");
                break;
            }
        }
        state.ResumeTiming();
        const auto t0 = Clock::now();
        BoardStage::Send(kMsgLeftDown, 1, panelX, panelY);
        BoardStage::Send(kMsgLeftUp, 1, panelX, panelY);
        const auto t1 = Clock::now();
        BoardStage::Send(kMsgLeftDown, 1, x, y);
        BoardStage::Send(kMsgLeftUp, 1, x, y);
        const auto t2 = Clock::now();
        idle += Seconds(t0, t1);
        paint += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        state.counters["paint_ms"] = paint / n * 1000.0;
        state.counters["idle_click_ms"] = idle / n * 1000.0;
    }
}
BENCHMARK(BM_BoardPaintClick)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MapPageOpen(benchmark::State& state)
{
    BoardStage stage;
    auto map = std::make_unique<TMapWindow>();
    map->ShowStage(0);
    const std::string userFolder = GetSettings()->GetCurrentUserFolder();
    if (map->ShownBoxes().size() != static_cast<size_t>(TMapWindow::kBoxesPerGroup)) {
        state.SkipWithError("the first page does not hold eight pictures");
        return;
    }
    double one = 0.0, page = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        TLayoutItem& first = *map->ShownBoxes().front();
        first.LoadPreview(userFolder, false);
        first.RenderPreview();
        const auto t1 = Clock::now();
        map->LoadPreviews();
        for (auto& box : map->ShownBoxes())
            box->RenderPreview();
        const auto t2 = Clock::now();
        one += Seconds(t0, t1);
        page += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["page_ms"] = page / n * 1000.0;
    state.counters["one_preview_ms"] = one / n * 1000.0;
    state.counters["x_one_preview"] = page / one;
}
BENCHMARK(BM_MapPageOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
