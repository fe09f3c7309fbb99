#pragma once
// A room of the text, control, switcher and shutter kinds loaded from a small
// file in the assets folder, with a renderer to read the frame back, a
// recorder of what the room reports and a fixed update step.
#include "../SceneRecorder.h"
#include "../SceneTestSupport.h"

#include "engine/files/BufferBin.h"
#include "scene/SceneFactories.h"

#include <memory>
#include <string>
#include <vector>

// A 2 x 2 backdrop object under the kinds tried.
inline const char* const kTinyBackdrop = "<object id='back' x='0' y='0' w='2' h='2'/>\n";

class TextKindsTest : public ::testing::Test
{
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    void SetUp() override
    {
        StartSceneServices();
        ClearGameSpaceCommands();
        SetGameSpaceCommandHandler(&recorder);
        profile.mListener = &recorder;
        SetCurrentUserInfo(&profile);
    }
    void TearDown() override
    {
        rooms.clear();
        SetCurrentUserInfo(nullptr);
        SetGameSpaceCommandHandler(nullptr);
        FreeSceneServices();
    }

    // Loads, activates and shows a room of these objects (images in img/).
    TRoom* Load(const std::string& objects, const std::string& extra = std::string())
    {
        const std::string file = "kinds" + std::to_string(rooms.size()) + ".xml";
        EXPECT_TRUE(WriteAsset(fx, file, RoomXml(objects, "name='hall'", extra)));
        TRoom* room = ShowRecordingRoom(rooms, recorder, file);
        recorder.Take();
        return room;
    }

    static TMouseRecord At(int x, int y)
    {
        TMouseRecord mouse;
        mouse.x = x;
        mouse.y = y;
        mouse.press = 1;
        return mouse;
    }
    // A press and release; answers whether the press was taken.
    static bool Click(TRoom* room, int x, int y)
    {
        const bool taken = room->OnMouseDown(At(x, y));
        room->OnMouseUp(At(x, y));
        return taken;
    }

    // Updates the room for the given time in fixed steps.
    static void Run(TRoom* room, float seconds)
    {
        const int steps = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < steps; ++i)
            room->Update(kDt);
    }

    static std::vector<uint8_t> Save(TRoom* room)
    {
        TBufferBin buffer;
        room->SaveState(buffer);
        return buffer.Data();
    }

    // Loads the saved bytes into a fresh copy of the room and saves it again.
    std::vector<uint8_t> Resave(const std::string& objects, const std::vector<uint8_t>& bytes, TRoom** out = nullptr)
    {
        TRoom* copy = Load(objects);
        TBufferBin buffer;
        for (const uint8_t byte : bytes)
            buffer.WriteByte(byte);
        copy->LoadState(buffer);
        if (out)
            *out = copy;
        return Save(copy);
    }

    Rgba PixelAt(TRoom* room, int x, int y)
    {
        fx.Clear(0, 0, 0);
        room->DrawLayer0();
        fx.ReadBack();
        return fx.At(x, y);
    }

    RenderFixture fx{320, 200};
    SceneRecorder recorder;
    THopaBaseUserInfo profile;
    std::vector<std::unique_ptr<TRoom>> rooms;
};

inline bool SameColour(const Rgba& a, const Rgba& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
