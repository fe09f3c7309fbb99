#pragma once
// The puzzle kinds' tests: a recording room loaded from an XML text written
// into a render fixture's assets, small coloured images, and helpers that
// press, drag, advance and save the room's objects.
#include "../SceneRecorder.h"
#include "../SceneTestSupport.h"

#include "engine/files/BufferBin.h"
#include "scene/GameSpaceCommand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PuzzleKinds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneServices();
        ClearGameSpaceCommands();
        SetGameSpaceCommandHandler(&recorder);
        profile.mListener = &recorder;
        SetCurrentUserInfo(&profile);
        WriteSolidPng("img/red.png", 20, 20, Rgba{255, 0, 0, 255});
        WriteSolidPng("img/green.png", 20, 20, Rgba{0, 255, 0, 255});
        WriteSolidPng("img/blue.png", 20, 20, Rgba{0, 0, 255, 255});
        WriteSolidPng("img/strip.png", 32, 96, Rgba{200, 200, 0, 255});
    }

    void TearDown() override
    {
        rooms.clear();
        GlobalToolList().clear();
        UsedToolList().clear();
        SetCurrentUserInfo(nullptr);
        SetGameSpaceCommandHandler(nullptr);
        FreeSceneServices();
    }

    // A shown room holding the object elements; the reports of loading and
    // showing are dropped.
    TRoom* Load(const std::string& objects, const std::string& extra = std::string())
    {
        const std::string file = "rooms/p" + std::to_string(rooms.size()) + ".xml";
        EXPECT_TRUE(WriteAsset(fx, file, RoomXml(objects, "name=\"hall\"", extra)));
        TRoom* room = ShowRecordingRoom(rooms, recorder, file);
        recorder.Take();
        return room;
    }

    static TMouseRecord At(int x, int y, TTool* tool = nullptr, int press = 1)
    {
        TMouseRecord m;
        m.x = x;
        m.y = y;
        m.press = press;
        m.tool = tool;
        return m;
    }

    static bool Down(TRoom* room, int x, int y, TTool* tool = nullptr) { return room->OnMouseDown(At(x, y, tool)); }
    static void Move(TRoom* room, int x, int y) { room->OnMouseMove(At(x, y)); }
    static void Up(TRoom* room, int x, int y) { room->OnMouseUp(At(x, y)); }
    static bool Click(TRoom* room, int x, int y, TTool* tool = nullptr)
    {
        const bool taken = Down(room, x, y, tool);
        Up(room, x, y);
        return taken;
    }
    // Advances the room by whole 1/100 s steps.
    static void Run(TRoom* room, float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 100.0f + 0.5f); ++i)
            room->Update(0.01f);
    }

    TTool* AddTool(const std::string& name)
    {
        GlobalToolList().push_back(std::make_unique<TTool>());
        TTool* tool = GlobalToolList().back().get();
        tool->mName = name;
        tool->mCollected = tool->mPartCount;
        return tool;
    }

    template <class Kind> static Kind* Find(TRoom* room, const std::string& id)
    {
        return dynamic_cast<Kind*>(room->FindObjectById(id));
    }

    static std::vector<uint8_t> Save(TRoom* room)
    {
        TBufferBin buffer;
        for (const auto& object : room->Objects())
            object->SaveState(buffer);
        return buffer.Data();
    }

    static void Restore(TRoom* room, const std::vector<uint8_t>& bytes)
    {
        TBufferBin buffer;
        for (uint8_t byte : bytes)
            buffer.WriteByte(byte);
        for (const auto& object : room->Objects())
            object->LoadState(buffer);
    }

    // Saves the room, loads the state into a fresh copy of it and saves that:
    // the two states must be the same bytes.
    void ExpectSaveLoadSave(TRoom* room, const std::string& objects)
    {
        const std::vector<uint8_t> first = Save(room);
        TRoom* copy = Load(objects);
        Restore(copy, first);
        EXPECT_EQ(Save(copy), first);
    }

    RenderFixture fx{64, 64};
    SceneRecorder recorder;
    THopaBaseUserInfo profile;
    std::vector<std::unique_ptr<TRoom>> rooms;
};
