#pragma once
// One walk over a PNG's chunks, by their lengths from the signature to the
// end chunk, giving the bytes its decoder is handed and the chunk list the
// loader's checks read (engine/images/ImageData.h, engine/images/PngCutShort.h).
//
// The decoder is handed only the chunks that can change the pixels it
// gives: the header, the palette, the transparency, the pixel data and the
// end chunk, and every chunk it would refuse the file for (a critical chunk
// it does not know, a type that is no four letters). Every other chunk (a
// suggested palette, a histogram, gamma, chromaticities, colour profile,
// significant bits, background, text, time, Exif, animation frames, private
// and unknown ancillary chunks) is left out wherever it is: the reader
// applies none of them to the pixels, so each would only cost its own
// handling, which for some grows with the chunk (a suggested palette of
// 60 MB is parsed into hundreds of megabytes; compressed text and profiles
// are inflated). Left out, they cost their reading, whatever their size or
// check value, and the picture decodes exactly as it would without them.
// Pixel data chunks parted only by such chunks become one run of pixel
// data, as they are to the decoder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A chunk type as a big-endian number ("IDAT" -> 0x49444154).
constexpr uint32_t PngChunkType(const char (&name)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(name[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 8 | static_cast<uint8_t>(name[3]);
}

// Width and height from the header chunk right after the signature (the
// top bit of each ignored); false when the bytes are no PNG or do not begin
// with a header chunk.
bool PngHeaderSize(const std::string& png, int& width, int& height);

// A chunk of the bytes handed to the decoder: where its length field is,
// its data's length and its type.
struct PngChunk
{
    size_t at = 0;
    uint32_t length = 0;
    uint32_t type = 0;

    size_t DataAt() const { return at + 8; }
    // Just past its check value.
    uint64_t End() const { return static_cast<uint64_t>(at) + 12 + length; }
};

class PngChunks
{
public:
    // Walks `png`. When a chunk is left out, the handed bytes are built in
    // `kept` (which must outlive this), else they are `png` itself; both
    // stay as they are for bytes that are no PNG.
    PngChunks(const std::string& png, std::string& kept);

    bool IsPng() const { return mIsPng; }
    // The bytes the decoder is handed.
    const std::string& Handed() const { return *mHanded; }
    // The whole chunks of the handed bytes, in their order, up to and
    // including the end chunk.
    const std::vector<PngChunk>& Chunks() const { return mChunks; }
    // True when the walk ended at an end chunk; what follows it is handed
    // over as it is and never walked.
    bool EndChunkSeen() const { return mEndChunkSeen; }
    // Where the walk stopped in the handed bytes: past the end chunk, at a
    // chunk that runs past the end of the bytes (or whose header they cut
    // short), or at their end. From there the bytes are handed as they are.
    size_t RestAt() const { return mRestAt; }
    // The header of the chunk at RestAt (when the walk stopped there and the
    // bytes hold its length and type): it runs past the end of the bytes.
    bool CutChunk(PngChunk& chunk) const;
    // What was left out: chunks and their bytes (length, type, data and
    // check value).
    size_t ChunksLeftOut() const { return mChunksLeftOut; }
    uint64_t BytesLeftOut() const { return mBytesLeftOut; }

private:
    const std::string* mHanded;
    bool mIsPng = false;
    std::vector<PngChunk> mChunks;
    bool mEndChunkSeen = false;
    size_t mRestAt = 0;
    size_t mChunksLeftOut = 0;
    uint64_t mBytesLeftOut = 0;
};

// The bytes a PNG's decoder is handed (PngChunks::Handed): `png` itself when
// nothing is left out (or it is no PNG), else `kept`.
const std::string& PngWithOnlyPixelChunks(const std::string& png, std::string& kept);
