#pragma once
// A room of decoration kinds loaded from XML text into a headless renderer,
// its reports recorded, driven at a fixed step.
#include "../SceneRecorder.h"
#include "../SceneTestSupport.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"
#include "scene/GameSpace.h"

#include <memory>
#include <string>
#include <vector>

// Runs the room for seconds in steps of dt.
inline void RunRoom(TRoom* room, float seconds, float dt = 1.0f / 64.0f)
{
    const int steps = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < steps; ++i)
        room->Update(dt);
}

inline TMouseRecord MouseAt(int x, int y)
{
    TMouseRecord m;
    m.x = x;
    m.y = y;
    m.press = 1;
    return m;
}

class DecorRoom : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneServices();
        ClearGameSpaceCommands();
        TLog::Destroy();
        TLog::Instance()->UserFolderReady();
    }
    void TearDown() override
    {
        rooms.clear();
        FreeSceneServices();
        TLog::Destroy();
    }

    // A room whose "Objects" element holds the objects, loaded and shown.
    TRoom* Load(const std::string& objects)
    {
        const std::string file = "rooms/decor" + std::to_string(rooms.size()) + ".xml";
        EXPECT_TRUE(WriteAsset(fx, file, RoomXml(objects, "name='decor'")));
        TRoom* room = ShowRecordingRoom(rooms, recorder, file);
        return room;
    }

    template <class Kind = TObject>
    Kind* Find(TRoom* room, const std::string& id)
    {
        Kind* object = dynamic_cast<Kind*>(room->FindObjectById(id));
        EXPECT_NE(object, nullptr) << id;
        return object;
    }

    static void Run(TRoom* room, float seconds, float dt) { RunRoom(room, seconds, dt); }

    std::string LogText()
    {
        TLog::Destroy();
        const std::string text = ReadTextFile(fx.Home().UserFolder() + "/log.txt");
        TLog::Instance()->UserFolderReady();
        seen += text;
        return seen;
    }

    RenderFixture fx{64, 64};
    SceneRecorder recorder;
    std::vector<std::unique_ptr<TRoom>> rooms;
    std::string seen;
};
