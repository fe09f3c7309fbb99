// The main menu's background room in the running game: drawn under the
// menu from the first frames, updated every frame, quiet about the menu's
// music, and harmless when "mainmenu.xml" is missing or broken.
#include "engine/Renderer.h"
#include "game/RoadSupport.h"
#include "game/screens/OptionsWindow.h"
#include "gui/Button.h"
#include "scene/Object.h"
#include "sound/OpenALDevice.h"
#include "sound/SoundManager.h"

#include <SDL.h>

#include <filesystem>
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
