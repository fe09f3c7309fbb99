#include "engine/images/PngCutShort.h"

#include <cstdint>

namespace {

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

std::string PngCutShortBeforeItsPixels(const PngChunks& png)
{
    if (!png.IsPng())
        return std::string();
    const std::string& bytes = png.Handed();
    bool pixelDataSeen = false;
    for (const PngChunk& chunk : png.Chunks()) {
        const bool pixelData = chunk.type == PngChunkType("IDAT");
        if (pixelDataSeen && !pixelData)
            return std::string();
        // An end chunk before any pixel data ends the decoder's reading.
        if (chunk.type == PngChunkType("IEND"))
            return std::string();
        pixelDataSeen = pixelDataSeen || pixelData;
    }
    // Whole chunks up to here; what follows runs past the end, if anything.
    if (png.RestAt() >= bytes.size())
        return pixelDataSeen ? std::string() : "the file ends before its pixel data";
    PngChunk cut;
    if (!png.CutChunk(cut))
        return pixelDataSeen ? std::string() : "the file ends in a chunk's header before its pixel data";
    if (pixelDataSeen && cut.type != PngChunkType("IDAT"))
        return std::string();
    return "its " + ChunkTypeText(bytes, cut.at + 4) + " chunk runs past the end of the file";
}
