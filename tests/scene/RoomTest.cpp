// The room the main menu embeds, and the scene factories' lifetime.
#include "scene/Room.h"
#include "scene/SceneFactories.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// One row of the load table: a file in the user folder and whether loading it must leave the room
// loaded.
struct RoomLoadCase
{
    const char* name;
    const char* file;
    bool loaded;
};

const char* const kRoomXml = "<?xml version=\"1.0\"?>\n<room name=\"mainmenu\"/>\n";

TEST(Room, LoadKeepsTheNameOnlyWhenTheDocumentOpens)
{
    TempDataHome home;
    ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/room.xml", kRoomXml));
    // The tag is never closed, so this file exists but does not parse, a different failure from
    // the missing one.
    ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/broken.xml", "<room"));
    const RoomLoadCase cases[] = {
        {"Present", "room.xml", true},
        {"Missing", "nothere.xml", false},
        {"Broken", "broken.xml", false},
    };
    for (const RoomLoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh room for each case, so a name or loaded state from the case before can't satisfy
        // the checks.
        TRoom room;
        EXPECT_FALSE(room.IsLoaded());
        const std::string path = std::string("user:") + c.file;
        room.LoadFile(path);
        EXPECT_EQ(room.IsLoaded(), c.loaded);
        EXPECT_EQ(room.FileName(), c.loaded ? path : std::string());
    }
}

TEST(Room, ActivatesOnce)
{
    TempDataHome home;
    ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/room.xml", kRoomXml));
    TRoom room;
    room.LoadFile("user:room.xml");
    EXPECT_FALSE(room.IsActivated());
    room.Activate(0);
    EXPECT_TRUE(room.IsActivated());
    // A second call with no Deactivate between must leave the room active, not toggle it off.
    room.Activate(0);
    EXPECT_TRUE(room.IsActivated());
}

// Rooms and listeners are deleted through their bases (the sanitizer catches
// a base without a virtual destructor).
TEST(Room, DeletedThroughEitherBase)
{
    std::unique_ptr<TGameSpace> space = std::make_unique<TRoom>();
    // No file was loaded, so the update must cope with an empty room.
    space->Update(0.016f);
    space.reset();
    std::unique_ptr<TShowPocketEffectorListener> listener = std::make_unique<TRoom>();
    listener->OnShowPocket(nullptr);
    listener.reset();
    // Menu overrides nothing, so the call below runs the base's own handler, with null. Its string
    // member needs destroying, which deletion through the base must reach.
    struct Menu : TEffectorListener
    {
        std::string name = "menu";
    };
    std::unique_ptr<TEffectorListener> effectorListener = std::make_unique<Menu>();
    effectorListener->OnEffectorChannelFinished(nullptr, 1);
}

TEST(SceneFactories, CreatedOnceAndFreedEmpty)
{
    CreateSceneFactories();
    ASSERT_NE(gObjectFactory, nullptr);
    ASSERT_NE(gRoomFactory, nullptr);
    ASSERT_NE(gEffectorsFactory, nullptr);
    // Kept to compare: a second create must leave the existing factory in place, or pointers
    // already taken to it would go stale.
    TBaseObjectFactory* objects = gObjectFactory;
    CreateSceneFactories();
    EXPECT_EQ(gObjectFactory, objects);
    FreeSceneFactories();
    EXPECT_EQ(gObjectFactory, nullptr);
    EXPECT_EQ(gRoomFactory, nullptr);
    EXPECT_EQ(gEffectorsFactory, nullptr);
    // Freeing again, with the globals already null, must do no harm.
    FreeSceneFactories();
}

} // namespace
