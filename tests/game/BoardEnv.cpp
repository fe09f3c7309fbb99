/*
 * Runs the game without a visible window and drives its board as a player would. The constructor
 * builds a temporary home, an off-screen renderer, the game data and a player, and the destructor
 * takes them down again. Lookup helpers turn regions, controls and colours into design points;
 * input helpers send messages there and run a frame to apply them. ReadBack copies the drawn
 * surface into mPixels, so it must come before PixelAtDesign or SavePng. The working directory and
 * the globals belong to the whole process, so only one environment may live at a time.
 */
#include "BoardEnv.h"

#include "engine/app/AppHost.h"
#include "engine/app/EngineGlobals.h"
#include "engine/images/Renderer.h"
#include "engine/text/Terms.h"
#include "game/Board.h"
#include "game/BoardScreens.h"
#include "game/Difficulty.h"
#include "game/GameStartup.h"
#include "game/Rewards.h"
#include "game/Settings.h"
#include "game/Stages.h"
#include "game/Tilesets.h"
#include "game/UserInfo.h"
#include "game/screens/RoomWindow.h"
#include "gui/FlyWindow.h"
#include "gui/GuiStartup.h"
#include "gui/WindowManager.h"
#include "sound/SoundManager.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A real dialog from a shipped window file with the id the board expects.
TFlyWindow* MakeDialog(TFlyWindowListener* listener, int id)
{
    auto* window = new TFlyWindow(listener, true, "ui/mbok.xml");
    window->id = id;
    return window;
}

// An empty 1366x768 window, returned where the board asks for the main menu or the stage map, so a
// test can count the request without building those screens.
class BlankScreen : public TMyWindow
{
public:
    BlankScreen() { w = 1366, h = 768; }
};

} // namespace

BoardEnv::BoardEnv(int realWidth, int realHeight) : mWidth(realWidth), mHeight(realHeight)
{
    mHome = std::make_unique<TempDataHome>();
    // Kept before the directory changes: the destructor returns to it, and StartFolder gives it to
    // tests as the place for screenshots.
    mOldCwd = fs::current_path().string();
    const std::string work = mHome->Path() + "/work";
    fs::create_directories(work);
    // A link spares copying the assets, but anything written below work/assets would land in the
    // source tree.
    fs::create_directory_symlink(std::string(RZ_SOURCE_DIR) + "/assets", work + "/assets");
    fs::current_path(work);

    SDL_InitSubSystem(SDL_INIT_VIDEO);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    mSurface = SDL_CreateRGBSurfaceWithFormat(0, mWidth, mHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    InstallRenderer(SDL_CreateSoftwareRenderer(mSurface));
    EngineGlobals& g = Globals();
    g.mRealResolutionWidth = mWidth;
    g.mRealResolutionHeight = mHeight;
    // Real pixels per design unit: a surface half the design width gives 0.5. PixelAtDesign
    // converts with the same factors.
    g.mScaleX = static_cast<float>(mWidth) / static_cast<float>(g.mDesignWidth);
    g.mScaleY = static_cast<float>(mHeight) / static_cast<float>(g.mDesignHeight);
    // The layout fills the surface: no bars left from an earlier window.
    g.mLayoutX = 0;
    g.mLayoutY = 0;
    ApplyRenderScale();

    TTerms::Instance()->Load("termins.xml");
    LoadGameData();
    CreateSettings("mysettings");
    // The player has to exist before GetUserInfo is used to fill in its difficulty and position.
    GetSettings()->AddUser("Tester");
    TUserInfo* user = GetUserInfo();
    user->mDifficulty = kDifficultyNormal;
    user->mDifficultySettings = *GetDifficultyRanges()->GetPreset(kDifficultyNormal);
    user->GetModeProgress().stage = 0;
    user->GetModeProgress().picture = 0;
    LoadTilesets("tilesets/tilesets.xml");
    SelectTileset(0);
    // Counters from an earlier test in this process must not reach tests that check exact values.
    GetRewardConnector() = TRewardConnector();

    // The callbacks capture this, so they must not run once the environment is gone.
    BoardScreenMakers& makers = GetBoardScreenMakers();
    makers.levelComplete = [this](const LevelResult&, const TLevelInfoMosaic*, const StarStats&,
                                  TFlyWindowListener* listener, bool) {
        TFlyWindow* window = MakeDialog(listener, TBoardMahjong::kLevelCompleteId);
        levelCompleteWindows.push_back(window);
        return window;
    };
    makers.gameMenu = [this](TFlyWindowListener* listener) {
        TFlyWindow* window = MakeDialog(listener, TBoardMahjong::kGameMenuId);
        gameMenus.push_back(window);
        return window;
    };
    makers.mainMenu = [this]() -> TMyWindow* {
        ++mainMenuRequests;
        return new BlankScreen();
    };
    makers.stageMap = [this](bool) -> TMyWindow* {
        ++stageMapRequests;
        return new BlankScreen();
    };
    makers.showTutorial = [this](const std::string& name, const std::string&) { tutorials.push_back(name); };
}

// Windows go first, while the services and the renderer they use still exist. The renderer draws
// into mSurface and therefore goes before it, and the process leaves the temporary folder before
// mHome is released.
BoardEnv::~BoardEnv()
{
    FreeWindows();
    FreeGameServices();
    FreeGuiServices();
    FreeEngineServices();
    TSoundManager::DestroyInstance();
    DestroyRenderer();
    SDL_FreeSurface(mSurface);
    fs::current_path(mOldCwd);
    mHome.reset();
}

std::string BoardEnv::UserPath(const std::string& name) const
{
    return mHome->UserFolder() + "/" + name;
}

// Set the stored stage, the picture and mFreeMode before calling this, since the level is started
// from them.
TRoomWindow* BoardEnv::ShowRoom()
{
    auto* room = new TRoomWindow();
    GetWindowManager()->ShowScreen(room, false, 0);
    return room;
}

// Updates before drawing, so the surface shows the state after dt. The clear to opaque black
// removes what the previous frame left.
void BoardEnv::Frame(float dt)
{
    TMyWindowManager* manager = GetWindowManager();
    manager->Update(dt);
    SDL_Renderer* renderer = GetSDLRenderer();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    manager->Draw();
}

// Rounds up to whole frames: 0.5 s with a dt of 0.2 runs three, or 0.6 s. A dt of zero would never
// end.
void BoardEnv::Run(float seconds, float dt)
{
    for (float t = 0.0f; t < seconds; t += dt)
        Frame(dt);
}

void BoardEnv::Send(int type, int param, int x, int y)
{
    GetWindowManager()->HandleMessage(InputMessage{type, param, x, y});
}

// Press and release arrive together, then one frame applies them, so a click also advances game
// time by 1/60 s.
void BoardEnv::Click(int x, int y)
{
    Send(kMsgMouseMove, 0, x, y);
    Send(kMsgLeftDown, 1, x, y);
    Send(kMsgLeftUp, 1, x, y);
    Frame();
}

void BoardEnv::RightClick(int x, int y)
{
    Send(kMsgMouseMove, 0, x, y);
    // The right button has one message type, with 1 for press and 0 for release, where the left
    // has two types.
    Send(kMsgRightButton, 1, x, y);
    Send(kMsgRightButton, 0, x, y);
    Frame();
}

void BoardEnv::Drag(const std::vector<SDL_Point>& path, bool right)
{
    if (path.empty())
        return;
    Send(kMsgMouseMove, 0, path.front().x, path.front().y);
    if (right)
        Send(kMsgRightButton, 1, path.front().x, path.front().y);
    else
        Send(kMsgLeftDown, 1, path.front().x, path.front().y);
    // The first point is sent again as a move, so a path of one point still gives press, move and
    // release. Three points take four frames.
    for (const SDL_Point& p : path) {
        Send(kMsgMouseMove, right ? 0 : 1, p.x, p.y);
        Frame();
    }
    if (right)
        Send(kMsgRightButton, 0, path.back().x, path.back().y);
    else
        Send(kMsgLeftUp, 1, path.back().x, path.back().y);
    Frame();
}

void BoardEnv::Wheel(int x, int y, int step)
{
    Send(kMsgMouseMove, 0, x, y);
    Send(kMsgWheel, step, x, y);
    Frame();
}

// Tests square rings around the number's centre, since a region's shape or the pan can leave the
// centre outside it. On failure x and y stay unchanged.
bool BoardEnv::PointOnRegion(const ColorRegion& region, int& x, int& y) const
{
    TBoardMahjong* board = GetBoard();
    const PictureRect r = board->mPicture.GetNumberRect(region);
    const int cx = r.x + r.w / 2;
    const int cy = r.y + r.h / 2;
    // From the number's centre outwards until a point of the region shows.
    for (int radius = 0; radius < 400; ++radius) {
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                // Keeps the ring's edge, as the inner points had their turn: radius 2 tests 16 of
                // 25 points.
                if (std::max(std::abs(dx), std::abs(dy)) != radius)
                    continue;
                WindowMouseEvent event;
                event.x = event.designX = cx + dx;
                event.y = event.designY = cy + dy;
                if (!board->mPicture.View().rect.Contains(event.x, event.y))
                    continue;
                // Compares addresses, so the caller must pass the model's own region and not a
                // copy.
                if (board->mPicture.RegionAt(event) == &region) {
                    x = event.x;
                    y = event.y;
                    return true;
                }
            }
        }
    }
    return false;
}

// Does not look at whether the control is visible or enabled. A control 100 wide at x 40 gives 90.
bool BoardEnv::ControlCentre(const std::string& record, int& x, int& y) const
{
    TMyWindow* room = GetWindowManager()->FindWindowById(TBoardMahjong::kRoomWindowId);
    if (!room)
        return false;
    TMyWindow* child = room->FindChild(record);
    if (!child)
        return false;
    int sx = 0, sy = 0;
    child->GetScreenPos(sx, sy);
    x = sx + child->GetWidth() / 2;
    y = sy + child->GetHeight() / 2;
    return true;
}

bool BoardEnv::SelectColour(int index)
{
    TBoardMahjong* board = GetBoard();
    TColorsTableGrid& palette = board->mPalette;
    if (index < 0 || index >= static_cast<int>(palette.items.size()))
        return false;
    // With 2 columns and 8 rows a page holds 16 colours, so index 20 is on page 1.
    const int perPage = palette.columns * palette.rowsPerPage;
    const int page = index / perPage;
    // The guard ends the paging after 64 clicks if the page is never reached.
    for (int guard = 0; palette.currentPage != page && guard < 64; ++guard) {
        int bx = 0, by = 0;
        if (!ControlCentre(palette.currentPage < page ? "colordownbtn" : "colorupbtn", bx, by))
            return false;
        Click(bx, by);
        Run(0.6f);
    }
    // Read after paging, so that the offsets are the current ones.
    const TColorsTableItem& item = palette.items[static_cast<size_t>(index)];
    const int x = static_cast<int>(item.x + item.offsetX + item.width / 2);
    const int y = static_cast<int>(item.y + item.offsetY + item.height / 2);
    Click(x, y);
    // Success is read from the picture's model, not assumed from the click.
    return board->mPicture.Model().selectedColor == index;
}

void BoardEnv::ReadBack()
{
    mPixels.assign(static_cast<size_t>(mWidth) * mHeight, 0);
    // Reads in real pixels, then restores the design scale for the next frame.
    SDL_RenderSetScale(GetSDLRenderer(), 1.0f, 1.0f);
    ASSERT_EQ(SDL_RenderReadPixels(GetSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, mPixels.data(), mWidth * 4), 0)
        << SDL_GetError();
    ApplyRenderScale();
}

// Gives 0 outside the surface or before a read-back; opaque black is 0xFF000000. At scale 0.75,
// (100, 40) reads pixel (75, 30).
uint32_t BoardEnv::PixelAtDesign(int x, int y) const
{
    const EngineGlobals& g = Globals();
    const int px = static_cast<int>(static_cast<float>(x) * g.mScaleX);
    const int py = static_cast<int>(static_cast<float>(y) * g.mScaleY);
    if (px < 0 || py < 0 || px >= mWidth || py >= mHeight || mPixels.empty())
        return 0;
    return mPixels[static_cast<size_t>(px) + static_cast<size_t>(py) * mWidth];
}

bool BoardEnv::SavePng(const std::string& path) const
{
    // The surface borrows mPixels without copying, and freeing it leaves the pixels alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(mPixels.data()), mWidth, mHeight, 32,
                                                        mWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}
