#pragma once
// Shared pieces of the item kind tests: the room's saved state as bytes,
// a fixed-step clock and the object lookup.
#include "../SceneRecorder.h"

#include "engine/files/BufferBin.h"

#include <cstdint>
#include <string>
#include <vector>

class ItemKinds : public SceneInteraction
{
protected:
    // A power of two: run times add up exactly.
    static constexpr float kStep = 0.0625f;

    // Steps the room by kStep for the given seconds.
    static void Run(TRoom* room, float seconds)
    {
        const int steps = static_cast<int>(seconds / kStep + 0.5f);
        for (int i = 0; i < steps; ++i)
            room->Update(kStep);
    }

    static std::vector<uint8_t> SaveBytes(TRoom* room)
    {
        TBufferBin buffer;
        room->SaveState(buffer);
        return buffer.Data();
    }

    static void LoadBytes(TRoom* room, const std::vector<uint8_t>& bytes)
    {
        TBufferBin buffer;
        for (uint8_t b : bytes)
            buffer.WriteByte(b);
        room->LoadState(buffer);
    }

    template <class Kind> static Kind* Find(TRoom* room, const std::string& id)
    {
        return dynamic_cast<Kind*>(room->FindObjectById(id));
    }

    // How many recorded lines equal the line.
    static int Count(const std::vector<std::string>& lines, const std::string& line)
    {
        int n = 0;
        for (const std::string& l : lines)
            n += l == line ? 1 : 0;
        return n;
    }
};
