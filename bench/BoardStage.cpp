#include "BoardStage.h"

#include "engine/app/AppHost.h"
#include "engine/app/EngineGlobals.h"
#include "engine/app/InputMessage.h"
#include "engine/images/Renderer.h"
#include "engine/files/SaveWriter.h"
#include "engine/text/Terms.h"
#include "game/Board.h"
#include "game/GameStartup.h"
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/Tilesets.h"
#include "game/UserInfo.h"
#include "game/screens/RoomWindow.h"
#include "gui/GuiStartup.h"
#include "gui/WindowManager.h"
#include "sound/SoundManager.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1366;
constexpr int kHeight = 768;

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

// A window renderer is asked for by naming a driver other than the
// software one.
bool WantsWindow()
{
    const char* driver = std::getenv("SDL_RENDER_DRIVER");
    return driver && *driver && std::strcmp(driver, "software") != 0;
}

// The frames are presented on a window renderer (which otherwise may not
// draw them at all before the next frame), flushed on a surface.
bool gPresent = false;

// Makes the stage's renderer: on a window when asked for, else a software
// renderer on a new surface.
void MakeRenderer(SDL_Window*& window, SDL_Surface*& surface)
{
    SDL_Init(SDL_INIT_VIDEO);
    gPresent = WantsWindow();
    if (gPresent) {
        window = SDL_CreateWindow("rizurude bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, 0);
        SDL_Renderer* renderer =
            window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
        InstallRenderer(renderer);
        Globals().mWindow = window;
    } else {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        InstallRenderer(SDL_CreateSoftwareRenderer(surface));
    }
    EngineGlobals& g = Globals();
    g.mRealResolutionWidth = kWidth;
    g.mRealResolutionHeight = kHeight;
    // The layout fills the output at scale 1, whatever a program started
    // earlier in this process (the start-up benchmark) left behind.
    g.mScaleX = static_cast<float>(kWidth) / static_cast<float>(g.mDesignWidth);
    g.mScaleY = static_cast<float>(kHeight) / static_cast<float>(g.mDesignHeight);
    g.mLayoutX = 0;
    g.mLayoutY = 0;
    ApplyRenderScale();
}

void FreeRenderer(SDL_Window*& window, SDL_Surface*& surface)
{
    DestroyRenderer();
    if (Globals().mWindow == window)
        Globals().mWindow = nullptr;
    if (window)
        SDL_DestroyWindow(window);
    window = nullptr;
    SDL_FreeSurface(surface);
    surface = nullptr;
}

void EndFrame(SDL_Renderer* renderer)
{
    if (gPresent)
        SDL_RenderPresent(renderer);
    else
        SDL_RenderFlush(renderer);
}

} // namespace

BoardStage::BoardStage(bool bigPicture)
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
    IMG_Init(IMG_INIT_PNG);
    MakeRenderer(mWindow, mSurface);

    TTerms::Instance()->Load("termins.xml");
    LoadGameData();
    CreateSettings("mysettings");
    GetSettings()->AddUser("Bench");
    LoadTilesets("tilesets/tilesets.xml");
    SelectTileset(0);

    // The level with the most regions of the usual stage list.
    TUserInfo* user = GetUserInfo();
    user->mMode = kModeUsual;
    MostRegionsLevel(user->GetModeProgress().stage, user->GetModeProgress().picture);
    const StageList& list = GetStageList(kModeUsual);
    if (bigPicture)
        list[user->GetModeProgress().stage]->GetLevel(user->GetModeProgress().picture)->fileName = kBigPicture;
    GetBoard()->mFreeMode = false;
    StartSaveWriter();
    GetWindowManager()->ShowScreen(new TRoomWindow(), false, 0);
    for (int i = 0; i < 10; ++i)
        Frame();
}

BoardStage::~BoardStage()
{
    FreeWindows();
    StopSaveWriter();
    FreeGameServices();
    FreeGuiServices();
    FreeEngineServices();
    TSoundManager::DestroyInstance();
    FreeRenderer(mWindow, mSurface);
    fs::current_path(mOld);
    std::error_code ec;
    fs::remove_all(mDir, ec);
}

// As the main loop does it: the clear is left to the window manager when it
// keeps a frame covering the whole output.
void BoardStage::Frame()
{
    TMyWindowManager* manager = GetWindowManager();
    manager->Update(1.0f / 60.0f);
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!manager->ClearsOutput())
        SDL_RenderClear(renderer);
    manager->Draw();
    EndFrame(renderer);
    benchmark::ClobberMemory();
}

void BoardStage::EmptyFrame()
{
    SDL_Renderer* renderer = GetSDLRenderer();
    SDL_RenderClear(renderer);
    EndFrame(renderer);
    benchmark::ClobberMemory();
}

void BoardStage::Send(int type, int param, int x, int y)
{
    GetWindowManager()->HandleMessage(InputMessage{type, param, x, y});
}

void BoardStage::MostRegionsLevel(int& stage, int& picture)
{
    int best = -1;
    const StageList& list = GetStageList(kModeUsual);
    for (size_t s = 0; s < list.size(); ++s) {
        for (int p = 0; p < list[s]->LevelCount(); ++p) {
            const int regions = RegionCount(fs::path("assets") / list[s]->GetLevel(p)->fileName);
            if (regions > best) {
                best = regions;
                stage = static_cast<int>(s);
                picture = p;
            }
        }
    }
}

const char* BoardStage::RendererName()
{
    SDL_RendererInfo info;
    std::memset(&info, 0, sizeof info);
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name)
        return "none";
    return info.name;
}

BareSdlStage::BareSdlStage()
{
    MakeRenderer(mWindow, mSurface);
    SDL_Renderer* renderer = GetSDLRenderer();
    for (int i = 0; i < 10; ++i) {
        SDL_RenderClear(renderer);
        EndFrame(renderer);
    }
}

BareSdlStage::~BareSdlStage()
{
    FreeRenderer(mWindow, mSurface);
}
