#pragma once
// Editing a PNG file's bytes in place: the check value of a chunk and
// big-endian numbers, so a test can make a header claim what it likes.
#include <cstddef>
#include <cstdint>
#include <string>

// CRC-32 of a PNG chunk (reflected, polynomial 0xEDB88320) over count bytes
// from from: the chunk's type and data.
inline uint32_t PngChunkCrc(const std::string& bytes, size_t from, size_t count)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < from + count; ++i) {
        crc ^= static_cast<uint8_t>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes value's low size bytes, most significant first.
inline void PutBigEndian(std::string& bytes, size_t at, uint32_t value, int size = 4)
{
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * (size - 1 - i))) & 255u);
}
