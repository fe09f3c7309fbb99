// The shipped rooms that use the decoration kinds: the sample rooms and the
// main menu's room load whole, every object is built and finds its images,
// descriptions and paths, and they run without complaint.
#include "engine/files/Log.h"
#include "engine/draw/StaticImage.h"
#include "engine/motion/TrajectoryLibrary.h"
#include "scene/Object.h"
#include "scene/Room.h"
#include "scene/SceneFactories.h"
#include "support/RenderFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every object that names an image found it.
void ExpectImagesFound(const TObject& object)
{
    if (!object.mTextureName.empty()) {
        EXPECT_TRUE(object.Image() && object.Image()->GetTexture()) << object.name << ": " << object.mTextureName;
    }
    for (const auto& child : object.Children())
        ExpectImagesFound(*child);
}

std::vector<std::string> ShippedRooms()
{
    std::vector<std::string> rooms{"mainmenu.xml"};
    for (const auto& entry : fs::directory_iterator(fs::path(RZ_SOURCE_DIR) / "assets/rooms/samples/decor"))
        if (entry.path().extension() == ".xml")
            rooms.push_back("rooms/samples/decor/" + entry.path().filename().string());
    return rooms;
}

TEST(DecorSampleRooms, LoadWholeAndRunQuietly)
{
    RenderFixture fx(64, 64);
    fs::remove_all(fx.WorkFolder() + "/assets");
    fs::create_directory_symlink(fs::path(RZ_SOURCE_DIR) / "assets", fx.WorkFolder() + "/assets");
    CreateSceneFactories();
    // The named paths, as the game reads them at start-up.
    ASSERT_TRUE(GetTrajectoryLibrary()->Load("trajectories.dat"));
    const std::vector<std::string> rooms = ShippedRooms();
    EXPECT_GE(rooms.size(), 9u);
    for (const std::string& file : rooms) {
        SCOPED_TRACE(file);
        TLog::Destroy();
        TLog::Instance()->UserFolderReady();
        std::srand(3);
        TRoom room;
        room.LoadFile(file);
        ASSERT_TRUE(room.IsLoaded());
        room.Activate(0);
        room.mShown = true;
        room.Show();
        for (int i = 0; i < 300; ++i)
            room.Update(1.0f / 60.0f);
        room.DrawLayer0();
        for (const auto& object : room.Objects())
            ExpectImagesFound(*object);
        TLog::Destroy();
        const std::string log = ReadTextFile(fx.Home().UserFolder() + "/log.txt");
        for (const char* complaint : {"not found", "can't be read", "not available", "no trajectory", "no points"})
            EXPECT_EQ(log.find(complaint), std::string::npos) << log;
    }
    TLog::Destroy();
    FreeSceneFactories();
    FreeTrajectoryLibrary();
}

} // namespace
