#include "support/DamagedImages.h"

#include "support/RenderFixture.h"
#include "support/TestEnv.h"

#include <cstdint>

namespace {

// CRC-32 of a PNG chunk (reflected, polynomial 0xEDB88320).
uint32_t ChunkCrc(const std::string& bytes, size_t from, size_t count)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < from + count; ++i) {
        crc ^= static_cast<uint8_t>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * (3 - i)));
}

} // namespace

std::string PngDeclaringSize(int w, int h)
{
    RenderFixture::WritePng("declaring-source.png", 2, 2, [](int, int) { return Rgba{1, 2, 3, 255}; });
    std::string bytes = ReadTextFile("assets/declaring-source.png");
    if (bytes.size() < 33)
        return bytes;
    PutBigEndian32(bytes, 16, static_cast<uint32_t>(w));
    PutBigEndian32(bytes, 20, static_cast<uint32_t>(h));
    PutBigEndian32(bytes, 29, ChunkCrc(bytes, 12, 17));
    return bytes;
}
