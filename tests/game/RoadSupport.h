#pragma once
// Runs the whole game in this process against the shipped assets and drives
// it the way a player does: real SDL events (mouse, keys, typed text) through
// the frame loop with a fixed time step.
#include "app/GameHost.h"
#include "engine/app/EngineGlobals.h"
#include "engine/app/MainLoop.h"
#include "engine/images/Renderer.h"
#include "game/Board.h"
#include "game/QuitWays.h"
#include "game/MapPreviews.h"
#include "game/Stages.h"
#include "game/screens/LogosWindow.h"
#include "game/screens/GameMenu.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MapWindow.h"
#include "game/screens/RoomWindow.h"
#include "game/screens/UserNameWindow.h"
#include "gui/Button.h"
#include "gui/FlyWindow.h"
#include "gui/TutorialWindow.h"
#include "gui/Window.h"
#include "gui/WindowManager.h"
#include "gui/support/SdlEvents.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <vector>
#include <string>
#include <unistd.h>

class RoadFixture : public ::testing::Test, protected SdlEventDriver
{
protected:
    static constexpr float kStep = 0.02f;

    void SetUp() override
    {
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof(buffer)), nullptr);
        mOldCwd = buffer;
        mRun = mHome.Path() + "/run";
        std::filesystem::create_directories(mRun);
        std::filesystem::create_directory_symlink(std::string(RZ_SOURCE_DIR) + "/assets", mRun + "/assets");
        ASSERT_EQ(chdir(mRun.c_str()), 0);
    }

    void TearDown() override
    {
        Stop();
        EXPECT_EQ(chdir(mOldCwd.c_str()), 0);
    }

    // assets/ and assets/pictures become folders of links to the shipped
    // files, so a test can replace or damage one picture file.
    void LinkPicturesOneByOne()
    {
        namespace fs = std::filesystem;
        const fs::path assets = mRun + "/assets";
        const fs::path source = fs::read_symlink(assets);
        fs::remove(assets);
        fs::create_directory(assets);
        for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
            if (entry.path().filename() != "pictures")
                fs::create_symlink(entry.path(), assets / entry.path().filename());
        }
        fs::create_directory(assets / "pictures");
        for (const fs::directory_entry& entry : fs::directory_iterator(source / "pictures"))
            fs::create_symlink(entry.path(), assets / "pictures" / entry.path().filename());
    }

    // After LinkPicturesOneByOne: the first picture of the first stage
    // becomes a copy of `file` (relative to the working folder); first is
    // the name the game knows it by.
    void ReplaceFirstPicture(const std::string& file, std::string& first)
    {
        namespace fs = std::filesystem;
        const StageRecord* stage = GetStage(0, kModeUsual);
        ASSERT_NE(stage, nullptr);
        first = stage->GetLevel(0)->fileName;
        const fs::path replaced = fs::path(mRun) / "assets" / first;
        ASSERT_TRUE(fs::is_symlink(replaced)) << replaced;
        fs::remove(replaced);
        fs::copy_file(fs::path(mRun) / file, replaced);
    }

    // Time runs in fixed steps of stepMs; a longer step lets the animations
    // between a player's actions take fewer frames.
    void Start(uint32_t stepMs = 20)
    {
        StartOptions options;
        options.keepWorkingDirectory = true;
        options.randomSeed = 1; // the same choices on every run
        ASSERT_TRUE(StartProgram(options));
        SetFixedFrameStep(stepMs);
        Frames(3);
    }

    void Stop()
    {
        SetFixedFrameStep(0);
        if (Globals().mApp)
            ShutdownProgram();
        Globals().mQuit = false;
        Globals().mScaleX = Globals().mScaleY = 1.0f;
    }

    // Quits the running game the way given: the loop ends within a few
    // frames, the game is ended as the program ends it, and its log tells a
    // quit signal's sender.
    void QuitAndStop(const QuitWay& way)
    {
        way.quit();
        ASSERT_FALSE(FramesUntil([] { return false; }, 10));
        ASSERT_TRUE(Globals().mQuit);
        Stop();
        const std::string log = ReadTextFile(mHome.UserFolder() + "/log.txt");
        EXPECT_TRUE(LogTellsTheSender(log, way)) << log;
    }

    void Frames(int n)
    {
        for (int i = 0; i < n && !Globals().mQuit; ++i)
            RunFrame();
    }

    // Runs frames until the condition holds (at most limit frames).
    bool FramesUntil(const std::function<bool()>& condition, int limit = 600)
    {
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            if (Globals().mQuit)
                return false;
            RunFrame();
        }
        return condition();
    }

    // Design coordinates to the window's.
    static void ToWindow(int dx, int dy, int& wx, int& wy)
    {
        const EngineGlobals& g = Globals();
        wx = g.mLayoutX + static_cast<int>((static_cast<float>(dx) + static_cast<float>(g.offsetx)) * g.mScaleX + 0.5f);
        wy = g.mLayoutY + static_cast<int>((static_cast<float>(dy) + static_cast<float>(g.offsety)) * g.mScaleY + 0.5f);
    }

    // The colour the last frame left in the window at a design point.
    static SDL_Color ScreenColourAt(int dx, int dy)
    {
        int wx = 0, wy = 0;
        ToWindow(dx, dy, wx, wy);
        SDL_Renderer* renderer = GetSDLRenderer();
        SDL_Color colour{0, 0, 0, 0};
        if (!renderer)
            return colour;
        SDL_RenderSetViewport(renderer, nullptr);
        SDL_RenderSetScale(renderer, 1.0f, 1.0f);
        uint32_t pixel = 0;
        const SDL_Rect rect{wx, wy, 1, 1};
        if (SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_ARGB8888, &pixel, 4) == 0)
            colour = SDL_Color{static_cast<Uint8>(pixel >> 16), static_cast<Uint8>(pixel >> 8),
                               static_cast<Uint8>(pixel), static_cast<Uint8>(pixel >> 24)};
        ApplyRenderScale();
        return colour;
    }

    // The last frame's pixels (0xAARRGGBB), read once and looked up at
    // design points.
    struct FramePixels
    {
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;

        // 0 outside the window.
        uint32_t At(int dx, int dy) const
        {
            int wx = 0, wy = 0;
            ToWindow(dx, dy, wx, wy);
            if (wx < 0 || wy < 0 || wx >= width || wy >= height)
                return 0;
            return pixels[static_cast<size_t>(wy) * static_cast<size_t>(width) + static_cast<size_t>(wx)];
        }
    };
    static FramePixels ReadFrame()
    {
        FramePixels frame;
        SDL_Renderer* renderer = GetSDLRenderer();
        if (!renderer || SDL_GetRendererOutputSize(renderer, &frame.width, &frame.height) != 0)
            return frame;
        frame.pixels.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
        SDL_RenderSetViewport(renderer, nullptr);
        SDL_RenderSetScale(renderer, 1.0f, 1.0f);
        if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.pixels.data(), frame.width * 4) != 0)
            frame = FramePixels();
        ApplyRenderScale();
        return frame;
    }

    // Pointer events at a design point.
    static void MoveTo(int dx, int dy)
    {
        int wx = 0, wy = 0;
        ToWindow(dx, dy, wx, wy);
        Motion(wx, wy);
    }

    static void ButtonEvent(uint32_t type, int dx, int dy)
    {
        int wx = 0, wy = 0;
        ToWindow(dx, dy, wx, wy);
        Button(type, wx, wy);
    }

    // A click at a design point, then a few frames.
    void Click(int dx, int dy)
    {
        MoveTo(dx, dy);
        Frames(1);
        ButtonEvent(SDL_MOUSEBUTTONDOWN, dx, dy);
        Frames(1);
        ButtonEvent(SDL_MOUSEBUTTONUP, dx, dy);
        Frames(2);
    }

    // A quick click for long runs of clicks on one screen (painting): the
    // pointer moves and presses in one frame and lets go in the next, the
    // same real events with two frames instead of four.
    void Tap(int dx, int dy)
    {
        MoveTo(dx, dy);
        ButtonEvent(SDL_MOUSEBUTTONDOWN, dx, dy);
        Frames(1);
        ButtonEvent(SDL_MOUSEBUTTONUP, dx, dy);
        Frames(1);
    }

    // A click in the middle of a window (any depth).
    void ClickWindow(const TMyWindow* window)
    {
        ASSERT_NE(window, nullptr);
        int sx = 0, sy = 0;
        window->GetScreenPos(sx, sy);
        // A tip that is up takes a click of its own first.
        for (int tips = 0; tips < 4 && DismissHint(sx + window->w / 2, sy + window->h / 2); ++tips) {
        }
        Click(sx + window->w / 2, sy + window->h / 2);
    }

    void Key(SDL_Keycode sym, uint16_t mod = 0)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        Push(e);
        e.type = SDL_KEYUP;
        Push(e);
        Frames(1);
    }

    // Typed text as the system delivers it: UTF-8 in one text event.
    void Type(const std::string& utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        ASSERT_LT(utf8.size(), sizeof(e.text.text));
        std::copy(utf8.begin(), utf8.end(), e.text.text);
        Push(e);
        Frames(1);
    }

    // The top dialog; a tutorial hint (window 26) does not count, since
    // clicks pass through it to the screen it explains.
    static TMyWindow* TopPopup()
    {
        TMyWindow* popup = GetWindowManager()->GetTopActivePopup();
        return popup && popup->id == 26 ? nullptr : popup;
    }
    static TMyWindow* TopScreen() { return GetWindowManager()->GetTopScreen(); }
    static bool NoTransition() { return GetWindowManager()->ActiveTransition() == nullptr; }

    template <class T>
    static T* TopScreenAs()
    {
        return NoTransition() ? dynamic_cast<T*>(TopScreen()) : nullptr;
    }

    // Past the logos (a click skips them) to the main menu.
    void SkipLogos()
    {
        ASSERT_TRUE(FramesUntil([] { return TopScreenAs<TLogosWindow>() || TopScreenAs<TMainMenu>(); }));
        if (TopScreenAs<TLogosWindow>()) {
            Frames(5);
            Click(683, 384);
        }
        ASSERT_TRUE(FramesUntil([] { return TopScreenAs<TMainMenu>() != nullptr; }));
    }

    // Until the map is the top screen and every box of its page shows its
    // preview (made on worker threads while the frames go on). Between
    // frames the test waits for the workers themselves, so the frames that
    // go by (and the game time they run) don't depend on how fast the
    // workers are.
    bool WaitMapPreviews()
    {
        return FramesUntil([] {
            TMapWindow* map = TopScreenAs<TMapWindow>();
            if (!map)
                return false;
            if (map->PreviewsShown())
                return true;
            if (TMapPreviews* previews = map->Previews())
                previews->WaitUntilIdle();
            return false;
        });
    }

    // The map or the main menu is the top screen with no dialog over it.
    static bool MapReady() { return TopScreenAs<TMapWindow>() && TopPopup() == nullptr; }
    static bool MenuReady() { return TopScreenAs<TMainMenu>() && TopPopup() == nullptr; }

    // Until the map stands with every preview of its page shown.
    void WaitMap()
    {
        ASSERT_TRUE(FramesUntil(MapReady));
        ASSERT_TRUE(WaitMapPreviews());
    }

    // From the main menu through the name entry to the map of a new player.
    void NewPlayer(const std::string& name)
    {
        auto* menu = TopScreenAs<TMainMenu>();
        ASSERT_NE(menu, nullptr);
        ClickWindow(menu->playButton);
        auto* nameWindow = WaitPopup<TUserNameWindow>();
        ASSERT_NE(nameWindow, nullptr);
        Type(name);
        ClickWindow(Child(nameWindow, "ok"));
        ASSERT_TRUE(FramesUntil(MapReady));
    }

    // From the map back to the main menu by the map's menu button.
    void MapToMenu()
    {
        TMapWindow* map = TopScreenAs<TMapWindow>();
        ASSERT_NE(map, nullptr);
        ClickWindow(map->menuButton);
        ASSERT_TRUE(FramesUntil(MenuReady));
    }

    // From the board back to the map through the game menu.
    void BoardToMap()
    {
        ClickWindow(GetBoard()->mMenuBtn);
        auto* gameMenu = WaitPopup<TGameMenuWindow>();
        ASSERT_NE(gameMenu, nullptr);
        ClickWindow(Child(gameMenu, "gamemenu_selectlevel"));
        WaitMap();
    }

    // Opens the map's box of a picture of the stage shown.
    void OpenBox(int picture)
    {
        TMapWindow* map = TopScreenAs<TMapWindow>();
        ASSERT_NE(map, nullptr);
        ASSERT_GT(map->ShownBoxes().size(), static_cast<size_t>(picture));
        const TLayoutItem& box = *map->ShownBoxes()[static_cast<size_t>(picture)];
        Click(box.x + box.w / 2, box.y + box.h / 2);
    }

    // Turns the map's pages to a stage and waits for its previews.
    void ShowStage(int stage)
    {
        TMapWindow* map = TopScreenAs<TMapWindow>();
        ASSERT_NE(map, nullptr);
        for (int turns = 0; turns < 4 && map->currentStage != stage; ++turns)
            ClickWindow(map->currentStage < stage ? map->nextButton : map->prevButton);
        ASSERT_EQ(map->currentStage, stage);
        ASSERT_TRUE(WaitMapPreviews());
    }

    // The top dialog once it stands still, when it is a T (null otherwise).
    template <class T>
    T* WaitPopup()
    {
        T* found = nullptr;
        FramesUntil([&] {
            auto* fly = dynamic_cast<TFlyWindow*>(TopPopup());
            found = fly && fly->IsStaying() ? dynamic_cast<T*>(fly) : nullptr;
            return found != nullptr;
        });
        return found;
    }

    static TMyWindow* Child(TMyWindow* window, const char* name)
    {
        return window ? window->FindChild(name) : nullptr;
    }

    // Until the board plays the picture and no dialog covers it.
    bool WaitPlaying(int picture)
    {
        return FramesUntil([picture] {
            return TopScreenAs<TRoomWindow>() && GetBoard()->mState == TBoardMahjong::kStatePlaying &&
                   GetBoard()->mPictureIndex == picture &&
                   (TopPopup() == nullptr || TopPopup() == FindTutorialWindow());
        });
    }

    // A design point inside every region of the board's picture, away from
    // the region's edges as far as a coarse scan tells.
    static std::map<const ColorRegion*, std::pair<int, int>> RegionPoints()
    {
        TColorByNumber& picture = GetBoard()->mPicture;
        std::map<const ColorRegion*, std::vector<std::pair<int, int>>> hits;
        const PictureRect& view = picture.View().rect;
        for (int y = view.y + 1; y < view.y + view.h - 1; y += 2) {
            for (int x = view.x + 1; x < view.x + view.w - 1; x += 2) {
                WindowMouseEvent probe;
                probe.x = probe.designX = x;
                probe.y = probe.designY = y;
                if (const ColorRegion* region = picture.RegionAt(probe))
                    hits[region].push_back({x, y});
            }
        }
        std::map<const ColorRegion*, std::pair<int, int>> points;
        for (auto& [region, list] : hits)
            points[region] = list[list.size() / 2];
        return points;
    }

    // Closes a tutorial tip that is up and keeps the click that closes it
    // (the board's tips) with a click at a design point. True when there was
    // one. A tip that passes its closing click on (the map's) is left to the
    // click that is meant for the screen.
    bool DismissHint(int dx, int dy)
    {
        TMyTutorialWindow* tip = FindTutorialWindow();
        if (!tip || !tip->IsHintUp() || tip->closeRequested || !tip->keepDismissingClick)
            return false;
        Click(dx, dy);
        EXPECT_TRUE(FramesUntil([] { return !FindTutorialWindow() || !FindTutorialWindow()->IsHintUp(); }));
        return true;
    }

    // Paints the first count regions of the board's picture (all for -1)
    // with their own colours, clicking them.
    void PaintRegions(int count)
    {
        TBoardMahjong* board = GetBoard();
        const auto points = RegionPoints();
        int painted = 0;
        for (ColorRegion& region : board->mPicture.Model().regions) {
            if (count >= 0 && painted >= count)
                break;
            auto at = points.find(&region);
            ASSERT_NE(at, points.end()) << "a region with no point to click";
            board->OnColorSelected(region.number);
            // "Click to continue": a tip that is up takes a click of its own,
            // and that click leaves the region under it as it was.
            for (int tips = 0; tips < 4 && DismissHint(at->second.first, at->second.second); ++tips)
                EXPECT_FALSE(region.painted) << "the click closing a tip painted region " << painted;
            Tap(at->second.first, at->second.second);
            EXPECT_TRUE(region.painted || board->mState != TBoardMahjong::kStatePlaying)
                << "region " << painted << " not painted";
            ++painted;
            if (board->mState != TBoardMahjong::kStatePlaying)
                break;
        }
    }

    // From the main menu of a player made before to the first picture.
    void OpenFirstPicture()
    {
        auto* menu = TopScreenAs<TMainMenu>();
        ASSERT_NE(menu, nullptr);
        ClickWindow(menu->playButton);
        WaitMap();
        OpenBox(0);
        ASSERT_TRUE(WaitPlaying(0));
    }

    // The indices of the painted regions of the board's picture.
    static std::set<size_t> PaintedRegions()
    {
        std::set<size_t> painted;
        const std::vector<ColorRegion>& regions = GetBoard()->mPicture.Model().regions;
        for (size_t i = 0; i < regions.size(); ++i)
            if (regions[i].painted)
                painted.insert(i);
        return painted;
    }

    // A region of the board's picture and where it is drawn.
    struct RegionSpot
    {
        size_t region;
        int x;
        int y;
    };

    // A stroke with the button still held: the colour with the most
    // unpainted regions that show on screen is chosen, the button pressed on
    // the first of them and dragged over the others but the last, which is
    // left for later play.
    struct HeldStroke
    {
        int colour = 0;
        std::set<size_t> swept;
        RegionSpot later{};
    };
    void HoldStroke(HeldStroke& stroke)
    {
        TBoardMahjong* board = GetBoard();
        const ColorRegion* first = board->mPicture.Model().regions.data();
        std::map<int, std::vector<RegionSpot>> byColour;
        for (const auto& [region, at] : RegionPoints())
            byColour[region->number].push_back({static_cast<size_t>(region - first), at.first, at.second});
        const auto colour = std::max_element(byColour.begin(), byColour.end(), [](const auto& a, const auto& b) {
            return a.second.size() < b.second.size();
        });
        ASSERT_NE(colour, byColour.end());
        const std::vector<RegionSpot>& sweep = colour->second;
        ASSERT_GE(sweep.size(), 3u) << "no colour with three regions to sweep over";
        stroke.colour = colour->first;
        stroke.later = sweep.back();
        stroke.swept.clear();
        for (size_t i = 0; i + 1 < sweep.size(); ++i)
            stroke.swept.insert(sweep[i].region);
        board->OnColorSelected(stroke.colour);
        for (int tips = 0; tips < 4 && DismissHint(sweep.front().x, sweep.front().y); ++tips) {
        }
        MoveTo(sweep.front().x, sweep.front().y);
        ButtonEvent(SDL_MOUSEBUTTONDOWN, sweep.front().x, sweep.front().y);
        Frames(1);
        for (size_t i = 0; i + 1 < sweep.size(); ++i) {
            int wx = 0, wy = 0;
            ToWindow(sweep[i].x, sweep[i].y, wx, wy);
            Motion(wx + (i == 0 ? 1 : 0), wy, SDL_BUTTON_LMASK);
            Frames(1);
        }
    }

    TempDataHome mHome;
    std::string mOldCwd;
    std::string mRun;
};
