#include "engine/PngTextChunks.h"

#include <cstdint>
#include <cstring>

namespace {

// Signature, then each chunk: length, type, data, check value.
constexpr size_t kPngSignatureBytes = 8;
constexpr size_t kChunkFrameBytes = 12;

uint64_t ChunkLengthAt(const std::string& b, size_t at)
{
    uint64_t length = 0;
    for (size_t i = 0; i < 4; ++i)
        length = length << 8 | static_cast<uint8_t>(b[at + i]);
    return length;
}

bool IsTextOrProfile(const char* type)
{
    return std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0 ||
           std::memcmp(type, "iTXt", 4) == 0 || std::memcmp(type, "iCCP", 4) == 0;
}

} // namespace

const std::string& PngWithoutTextChunks(const std::string& png, std::string& kept)
{
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (png.compare(0, kPngSignatureBytes, kSignature, kPngSignatureBytes) != 0)
        return png;
    // Bytes up to `copied` are in `kept` once a chunk was left out.
    bool dropped = false;
    size_t copied = 0;
    size_t at = kPngSignatureBytes;
    // Each step passes a whole chunk of at least 12 bytes.
    while (at + kChunkFrameBytes <= png.size()) {
        const uint64_t length = ChunkLengthAt(png, at);
        if (length > png.size() - at - kChunkFrameBytes)
            break; // cut short
        const char* type = png.data() + at + 4;
        const size_t next = at + kChunkFrameBytes + static_cast<size_t>(length);
        if (IsTextOrProfile(type)) {
            if (!dropped) {
                kept.clear();
                kept.reserve(png.size() - (next - at));
                dropped = true;
            }
            kept.append(png, copied, at - copied);
            copied = next;
        }
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        at = next;
    }
    if (!dropped)
        return png;
    kept.append(png, copied, std::string::npos);
    return kept;
}
