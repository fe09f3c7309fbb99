#pragma once
// Writing animation state to a save buffer byte by byte: 32-bit and 16-bit
// integers little-endian, booleans as one byte, floats as value x 1000 rounded to the
// nearest integer.
// Works with any buffer that offers WriteByte(int) and ReadByte().
#include "engine/files/BufferBin.h"

#include <cstdint>
#include <limits>

template <class Buffer>
void SaveInt32(Buffer& buffer, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        buffer.WriteByte(static_cast<int>((bits >> (8 * i)) & 255u));
}

template <class Buffer>
int32_t LoadInt32(Buffer& buffer)
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(static_cast<uint8_t>(buffer.ReadByte())) << (8 * i);
    return static_cast<int32_t>(bits);
}

// The low 16 bits of the value; read back sign-extended.
template <class Buffer>
void SaveInt16(Buffer& buffer, int value)
{
    const uint16_t bits = static_cast<uint16_t>(value);
    buffer.WriteByte(bits & 255u);
    buffer.WriteByte((bits >> 8) & 255u);
}

template <class Buffer>
int LoadInt16(Buffer& buffer)
{
    const uint16_t low = static_cast<uint8_t>(buffer.ReadByte());
    const uint16_t high = static_cast<uint8_t>(buffer.ReadByte());
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

// Floats are stored as thousandths rounded to the nearest, as the save
// buffer stores them, so a value read back is saved again unchanged.
template <class Buffer>
void SaveScaled(Buffer& buffer, float value)
{
    SaveInt32(buffer, FloatToThousandths(value));
}

template <class Buffer>
float LoadScaled(Buffer& buffer)
{
    return static_cast<float>(LoadInt32(buffer)) / 1000.0f;
}

template <class Buffer>
void SaveBool(Buffer& buffer, bool value)
{
    buffer.WriteByte(value ? 1 : 0);
}

template <class Buffer>
bool LoadBool(Buffer& buffer)
{
    return static_cast<uint8_t>(buffer.ReadByte()) != 0;
}

// Upper bound for list lengths read from a save: a longer (corrupt) count
// reads no items instead of running away.
constexpr int32_t kMaxSavedListItems = 1 << 16;
