#include "engine/PngCutShort.h"

#include <cstdint>
#include <cstring>

namespace {

// Length, type; then the data and a 4-byte check value.
constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kChunkCheckBytes = 4;

// The chunk type as it stands, a byte that is no letter as [xx] in hex.
std::string ChunkTypeText(const std::string& png, size_t at)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < 4; ++i) {
        const uint8_t c = static_cast<uint8_t>(png[at + i]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            text += static_cast<char>(c);
        } else {
            text += '[';
            text += kHex[c >> 4];
            text += kHex[c & 15];
            text += ']';
        }
    }
    return text;
}

} // namespace

std::string PngCutShortBeforeItsPixels(const std::string& png)
{
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (png.compare(0, 8, kSignature, 8) != 0)
        return std::string();
    bool pixelDataSeen = false;
    size_t at = 8;
    while (at < png.size()) {
        if (png.size() - at < kChunkHeaderBytes) {
            if (pixelDataSeen)
                return std::string();
            return "the file ends in a chunk's header before its pixel data";
        }
        const bool pixelData = std::memcmp(png.data() + at + 4, "IDAT", 4) == 0;
        if (pixelDataSeen && !pixelData)
            return std::string();
        uint64_t length = 0;
        for (size_t i = 0; i < 4; ++i)
            length = length << 8 | static_cast<uint8_t>(png[at + i]);
        const uint64_t end = at + kChunkHeaderBytes + length + kChunkCheckBytes;
        if (end > png.size())
            return "its " + ChunkTypeText(png, at + 4) + " chunk runs past the end of the file";
        // An end chunk before any pixel data ends the decoder's reading.
        if (std::memcmp(png.data() + at + 4, "IEND", 4) == 0)
            return std::string();
        pixelDataSeen = pixelDataSeen || pixelData;
        at = static_cast<size_t>(end);
    }
    return pixelDataSeen ? std::string() : "the file ends before its pixel data";
}
