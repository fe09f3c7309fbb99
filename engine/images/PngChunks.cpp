#include "engine/images/PngChunks.h"

namespace {

// Signature, then each chunk: length, type, data, check value.
constexpr size_t kSignatureBytes = 8;
constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kChunkFrameBytes = 12;

bool IsPngSignature(const std::string& b)
{
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    return b.compare(0, kSignatureBytes, kSignature, kSignatureBytes) == 0;
}

uint32_t ChunkBig32At(const std::string& b, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 | static_cast<uint8_t>(b[at + 3]);
}

PngChunk ChunkAt(const std::string& b, size_t at)
{
    return PngChunk{at, ChunkBig32At(b, at), ChunkBig32At(b, at + 4)};
}

bool IsLetter(uint32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A chunk the decoder reads only to apply nothing of it to the pixels it
// gives: an ancillary chunk (its type four letters, the first lower case)
// other than the transparency. Critical chunks stay, known or not (an
// unknown one makes the decoder refuse the file), and so does a type that is
// no four letters (refused too).
bool LeftOut(uint32_t type)
{
    for (int shift = 0; shift < 32; shift += 8) {
        if (!IsLetter(type >> shift & 0xFF))
            return false;
    }
    const bool ancillary = (type >> 24 & 0x20) != 0;
    return ancillary && type != PngChunkType("tRNS");
}

} // namespace

bool PngHeaderSize(const std::string& png, int& width, int& height)
{
    // The signature, then the header chunk: length, type, width, height.
    if (png.size() < 24 || !IsPngSignature(png) || png.compare(12, 4, "IHDR") != 0)
        return false;
    width = static_cast<int>(ChunkBig32At(png, 16) & 0x7FFFFFFFu);
    height = static_cast<int>(ChunkBig32At(png, 20) & 0x7FFFFFFFu);
    return true;
}

PngChunks::PngChunks(const std::string& png, std::string& kept) : mHanded(&png)
{
    mIsPng = IsPngSignature(png);
    if (!mIsPng)
        return;
    // Bytes of `png` up to `copied` are in `kept` once a chunk was left out;
    // `shift` is how much earlier each later byte stands in `kept`.
    bool dropping = false;
    size_t copied = 0;
    size_t shift = 0;
    size_t at = kSignatureBytes;
    // Each step passes a whole chunk of at least 12 bytes.
    while (at + kChunkFrameBytes <= png.size()) {
        const PngChunk chunk = ChunkAt(png, at);
        if (chunk.length > png.size() - at - kChunkFrameBytes)
            break; // runs past the end
        const size_t next = static_cast<size_t>(chunk.End());
        if (LeftOut(chunk.type)) {
            if (!dropping) {
                kept.clear();
                kept.reserve(png.size() - (next - at));
                dropping = true;
            }
            kept.append(png, copied, at - copied);
            copied = next;
            shift += next - at;
            ++mChunksLeftOut;
            mBytesLeftOut += next - at;
        } else {
            mChunks.push_back(PngChunk{at - shift, chunk.length, chunk.type});
            if (chunk.type == PngChunkType("IEND")) {
                mEndChunkSeen = true;
                at = next;
                break;
            }
        }
        at = next;
    }
    mRestAt = at - shift;
    if (!dropping)
        return;
    kept.append(png, copied, std::string::npos);
    mHanded = &kept;
}

bool PngChunks::CutChunk(PngChunk& chunk) const
{
    const std::string& b = Handed();
    if (!mIsPng || mEndChunkSeen || mRestAt > b.size() || b.size() - mRestAt < kChunkHeaderBytes)
        return false;
    chunk = ChunkAt(b, mRestAt);
    return true;
}

const std::string& PngWithOnlyPixelChunks(const std::string& png, std::string& kept)
{
    return PngChunks(png, kept).Handed();
}
