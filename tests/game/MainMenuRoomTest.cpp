// The main menu's background room in the running game: drawn under the
// menu from the first frames, updated every frame, quiet about the menu's
// music, and harmless when "mainmenu.xml" is missing or broken.
#include "engine/images/Renderer.h"
#include "game/RoadSupport.h"
#include "game/screens/OptionsWindow.h"
#include "gui/Button.h"
#include "gui/FlyWindow.h"
#include "scene/Object.h"
#include "sound/OpenALDevice.h"
#include "sound/SoundManager.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Colour
{
    int r, g, b;
};

// One screen pixel at a design point, read back after the last frame.
Colour PixelAt(int designX, int designY)
{
    SDL_Renderer* renderer = GetSDLRenderer();
    SDL_RenderSetScale(renderer, 1.0f, 1.0f);
    const EngineGlobals& g = Globals();
    // Window pixels: the layout's place in the window plus the scaled point.
    SDL_Rect rect{g.mLayoutX + static_cast<int>(designX * g.mScaleX), g.mLayoutY + static_cast<int>(designY * g.mScaleY),
                  1, 1};
    uint32_t pixel = 0;
    EXPECT_EQ(SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0) << SDL_GetError();
    ApplyRenderScale();
    return Colour{int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)};
}

// The bottom-left corner of the screen shows only the background: the
// room's near hills, else the menu's own backdrop.
constexpr int kHillX = 30;
constexpr int kHillY = 750;

class MainMenuRoomTest : public RoadFixture
{
protected:
    // Replaces the shipped assets with a copy (links) whose "mainmenu.xml"
    // holds the text, or is missing when the text is null.
    void UseMainMenuFile(const char* text)
    {
        const fs::path assets = fs::path(mRun) / "assets";
        fs::remove_all(assets);
        fs::create_directory(assets);
        for (const auto& entry : fs::directory_iterator(fs::path(RZ_SOURCE_DIR) / "assets")) {
            if (entry.path().filename() == "mainmenu.xml")
                continue;
            fs::create_symlink(entry.path(), assets / entry.path().filename());
        }
        if (text) {
            ASSERT_TRUE(WriteTextFile((assets / "mainmenu.xml").string(), text));
        }
    }

    TMainMenu* ReachMainMenu()
    {
        Start();
        SkipLogos();
        TMainMenu* menu = TopScreenAs<TMainMenu>();
        EXPECT_NE(menu, nullptr);
        return menu;
    }

    // The menu still works: its options button opens the options window.
    void ExpectWorkingMenu(TMainMenu* menu)
    {
        ASSERT_NE(menu->optionsButton, nullptr);
        ClickWindow(menu->optionsButton);
        EXPECT_NE(WaitPopup<TOptionsWindow>(), nullptr);
    }

    // Two pixels within rounding of each other.
    static bool Near(uint32_t a, uint32_t b)
    {
        for (int shift : {16, 8, 0})
            if (std::abs(int((a >> shift) & 0xFFu) - int((b >> shift) & 0xFFu)) > 12)
                return false;
        return true;
    }

    // Pixels inside a pop-up's body, outside its texts and controls, that
    // are not the body's own colour. The body is found from the frame: the
    // bright cream rectangle where the pop-up lies (header band, outline,
    // shadow and what lies around are darker); its rounded edge and outline
    // are left out.
    static int StrayBodyPixels(const TMyWindow& popup, std::string& first)
    {
        const FramePixels frame = ReadFrame();
        auto bright = [&](int x, int y) {
            const uint32_t p = frame.At(x, y);
            return std::min({(p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu}) >= 200u;
        };
        int px = 0, py = 0;
        popup.GetScreenPos(px, py);
        // Rows and columns more than half bright cross the body; a white
        // caption or a cursor fills no such row or column.
        std::vector<int> rows(static_cast<size_t>(popup.h)), columns(static_cast<size_t>(popup.w));
        for (int y = 0; y < popup.h; ++y)
            for (int x = 0; x < popup.w; ++x)
                if (bright(px + x, py + y))
                    ++rows[static_cast<size_t>(y)], ++columns[static_cast<size_t>(x)];
        int left = px + popup.w, top = py + popup.h, right = -1, bottom = -1;
        for (int y = 0; y < popup.h; ++y)
            if (rows[static_cast<size_t>(y)] * 2 > popup.w)
                top = std::min(top, py + y), bottom = std::max(bottom, py + y);
        for (int x = 0; x < popup.w; ++x)
            if (columns[static_cast<size_t>(x)] * 2 > bottom - top)
                left = std::min(left, px + x), right = std::max(right, px + x);
        EXPECT_GT(right - left, 200) << "no pop-up body found";
        EXPECT_GT(bottom - top, 100) << "no pop-up body found";
        constexpr int kEdge = 24;
        left += kEdge, top += kEdge, right -= kEdge, bottom -= kEdge;
        auto onChild = [&](int x, int y) {
            for (const auto& child : popup.Children()) {
                int cx = 0, cy = 0;
                child->GetScreenPos(cx, cy);
                if (child->drawn && x >= cx - 4 && y >= cy - 4 && x < cx + child->w + 4 && y < cy + child->h + 4)
                    return true;
            }
            return false;
        };
        std::map<uint32_t, int> counts;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (!onChild(x, y))
                    ++counts[frame.At(x, y)];
        if (counts.empty())
            return 0;
        // The body's colour: the one most of its pixels show.
        const uint32_t body = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                  return a.second < b.second;
                              })->first;
        int stray = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (!onChild(x, y) && !Near(frame.At(x, y), body) && stray++ == 0) {
                    char text[64];
                    std::snprintf(text, sizeof text, "(%d,%d) %08x over %08x", x, y, frame.At(x, y), body);
                    first = text;
                }
        return stray;
    }
};

TEST_F(MainMenuRoomTest, TheRoomIsDrawnUnderTheMenuAndTheMusicPlays)
{
    TMainMenu* menu = ReachMainMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->room.IsLoaded());
    EXPECT_TRUE(menu->room.IsActivated());
    EXPECT_GE(menu->room.Objects().size(), 5u);
    EXPECT_EQ(menu->room.mShowCounter, 1);
    Frames(2);
    // The room's green hills cover the menu's lilac backdrop.
    const Colour hill = PixelAt(kHillX, kHillY);
    EXPECT_GT(hill.g, hill.b + 20) << hill.r << "," << hill.g << "," << hill.b;
    EXPECT_GT(hill.g, hill.r + 20) << hill.r << "," << hill.g << "," << hill.b;
    // Nothing in the room is drawn out of its layer: the main menu draws
    // layer 0 only, and every shipped object is in it.
    for (const auto& object : menu->room.Objects())
        EXPECT_EQ(object->mDrawPass, 0) << object->name;

    // The room moves when something animates it: each frame updates it.
    if (menu->room.GetEffectorCount() > 0) {
        std::vector<float> before;
        for (const auto& object : menu->room.Objects())
            before.push_back(object->GetX() + object->GetY() + object->alpha + object->scaleX);
        Frames(25);
        int moved = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            const TObject& object = *menu->room.Objects()[i];
            moved += before[i] != object.GetX() + object.GetY() + object.alpha + object.scaleX;
        }
        EXPECT_GT(moved, 0);
    }

    // The menu's own music keeps playing under its room (rooms without
    // music of their own leave it alone; RoomFileTest covers the fades).
    if (TAlSoundDevice::Instance()->HasContext()) {
        EXPECT_TRUE(TSoundManager::Instance()->IsMusicPlaying("mainmenu"));
    }
    ExpectWorkingMenu(menu);
}

// A message box over the menu covers the room and everything else behind
// it: frame after frame, while the room's pollen, clouds and haze move on
// under the shade, the box's body shows its own colour only.
TEST_F(MainMenuRoomTest, MessageBoxCoversTheRoomBehindIt)
{
    TMainMenu* menu = ReachMainMenu();
    ASSERT_NE(menu, nullptr);
    ClickWindow(menu->exitButton);
    TFlyWindow* popup = WaitPopup<TFlyWindow>();
    ASSERT_NE(popup, nullptr);
    // The shade settles.
    Frames(60);
    for (int sample = 0; sample < 8; ++sample) {
        std::string first;
        EXPECT_EQ(StrayBodyPixels(*popup, first), 0) << "sample " << sample << ", first at " << first;
        Frames(25);
    }
}

TEST_F(MainMenuRoomTest, MissingOrBrokenRoomLeavesAnEmptyBackground)
{
    struct Case
    {
        const char* label;
        const char* text;
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"broken", "<room name='mainmenu'><Objects><object id='sky' name='sky.png'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UseMainMenuFile(c.text);
        TMainMenu* menu = ReachMainMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_FALSE(menu->room.IsLoaded());
        EXPECT_TRUE(menu->room.Objects().empty());
        Frames(2);
        // The menu's own lilac backdrop shows.
        const Colour back = PixelAt(kHillX, kHillY);
        EXPECT_GT(back.b, back.g) << back.r << "," << back.g << "," << back.b;
        const std::string log = ReadTextFile(mHome.UserFolder() + "/log.txt");
        EXPECT_NE(log.find("room mainmenu.xml could not be loaded"), std::string::npos);
        ExpectWorkingMenu(menu);
        Stop();
    }
}

} // namespace
