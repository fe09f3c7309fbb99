// The main menu's images are on the preload list, decoded on workers at
// start-up. The first frame must be the one the game drew when every image
// was loaded where its window asked for it: the same start with an empty
// preload list.
#include "app/GameHost.h"
#include "engine/app/EngineGlobals.h"
#include "engine/app/MainLoop.h"
#include "engine/images/Renderer.h"
#include "game/screens/MainMenu.h"
#include "gui/ResourceList.h"
#include "gui/WindowManager.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A working folder whose assets/ is the game's, but with its own
// resources.xml.
class StartupFolder
{
public:
    explicit StartupFolder(const std::string& resources)
    {
        mOld = fs::current_path();
        mDir = fs::path(mHome.Path()) / "run";
        const fs::path source = fs::path(RZ_SOURCE_DIR) / "assets";
        fs::create_directories(mDir / "assets");
        for (const auto& entry : fs::directory_iterator(source)) {
            const fs::path name = entry.path().filename();
            if (name != "branding" && name != "resources.xml")
                fs::create_symlink(entry.path(), mDir / "assets" / name);
        }
        WriteTextFile((mDir / "assets" / "resources.xml").string(), resources);
        fs::current_path(mDir);
    }
    ~StartupFolder() { fs::current_path(mOld); }

private:
    TempDataHome mHome;
    fs::path mOld;
    fs::path mDir;
};

struct FirstFrame
{
    std::vector<uint32_t> pixels;
    size_t preloaded = 0;
    bool backdropShared = false;
};

// Starts the game, draws its first frame and reads it back.
FirstFrame StartAndReadFirstFrame(const std::string& resources)
{
    StartupFolder folder(resources);
    FirstFrame frame;
    StartOptions options;
    options.keepWorkingDirectory = true;
    options.randomSeed = 1;
    EXPECT_TRUE(StartProgram(options));
    SetFixedFrameStep(16);
    RunFrame();
    EXPECT_NE(dynamic_cast<TMainMenu*>(TMyWindowManager::Instance()->GetTopScreen()), nullptr);
    SDL_Renderer* renderer = GetSDLRenderer();
    int w = 0, h = 0;
    EXPECT_EQ(SDL_GetRendererOutputSize(renderer, &w, &h), 0);
    frame.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    SDL_RenderSetViewport(renderer, nullptr);
    SDL_RenderSetScale(renderer, 1.0f, 1.0f);
    EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.pixels.data(), w * 4), 0);
    for (uint32_t& p : frame.pixels)
        p &= 0xFFFFFFu;

    if (const ResourceList* list = GetResourceList()) {
        frame.preloaded = list->Entries().size();
        const StaticImage* backdrop = list->FindImage("gui/screenback");
        const auto* menu = dynamic_cast<TMainMenu*>(TMyWindowManager::Instance()->GetTopScreen());
        frame.backdropShared = backdrop && menu && menu->background.texture == backdrop->texture;
    }
    SetFixedFrameStep(0);
    ShutdownProgram();
    Globals().mQuit = false;
    return frame;
}

TEST(StartupFrame, PreloadedMainMenuDrawsTheSameFirstFrame)
{
    const FirstFrame plain = StartAndReadFirstFrame("<resources></resources>");
    const FirstFrame shipped = StartAndReadFirstFrame(ReadTextFile(std::string(RZ_SOURCE_DIR) + "/assets/resources.xml"));
    EXPECT_EQ(plain.preloaded, 0u);
    EXPECT_GE(shipped.preloaded, 4u);
    EXPECT_TRUE(shipped.backdropShared);
    ASSERT_EQ(plain.pixels.size(), shipped.pixels.size());
    ASSERT_FALSE(plain.pixels.empty());
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < plain.pixels.size(); ++i)
        if (plain.pixels[i] != shipped.pixels[i] && differing++ == 0)
            first = i;
    EXPECT_EQ(differing, 0u) << "first at pixel " << first;
    // The frame shows something: the backdrop is not one colour.
    size_t distinct = 0;
    for (size_t i = 1; i < plain.pixels.size() && distinct < 2; ++i)
        distinct += plain.pixels[i] != plain.pixels[0];
    EXPECT_GE(distinct, 1u);
}

} // namespace
