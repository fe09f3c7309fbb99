#include "engine/images/ImageData.h"

#include "engine/images/JpegScans.h"
#include "engine/images/PngChunks.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <vector>

namespace {

std::atomic<uint64_t> gPngPixelBytesInflated{0};

uint8_t ByteAt(const std::string& b, size_t at)
{
    return static_cast<uint8_t>(b[at]);
}

uint32_t Big32At(const std::string& b, size_t at)
{
    return static_cast<uint32_t>(ByteAt(b, at)) << 24 | static_cast<uint32_t>(ByteAt(b, at + 1)) << 16 |
           static_cast<uint32_t>(ByteAt(b, at + 2)) << 8 | ByteAt(b, at + 3);
}

// --- PNG ---

// Bits of one pixel; a header the decoder refuses anyway gets the widest.
uint64_t PngPixelBits(int bitDepth, int colourType)
{
    uint64_t channels = 4;
    switch (colourType) {
    case 0: // grey
    case 3: // palette indexes
        channels = 1;
        break;
    case 2: // RGB
        channels = 3;
        break;
    case 4: // grey and alpha
        channels = 2;
        break;
    default:
        break;
    }
    const bool knownDepth = bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    return channels * static_cast<uint64_t>(knownDepth ? bitDepth : 16);
}

// Output of the inflating check, thrown away as it comes.
constexpr size_t kInflateBufferBytes = 64 * 1024;

// One IDAT chunk's data as the handed bytes hold it: `present` of its
// `length` bytes are there.
struct PixelDataPiece
{
    size_t at = 0;
    uint64_t length = 0;
    uint64_t present = 0;
};

PixelDataPiece PieceOf(const std::string& b, const PngChunk& chunk)
{
    const size_t data = chunk.DataAt();
    const uint64_t present = data <= b.size() ? std::min<uint64_t>(chunk.length, b.size() - data) : 0;
    return PixelDataPiece{data, chunk.length, present};
}

// Inflates the pixel data stream the decoder reads, the IDAT chunks from
// the first one up to the first other chunk (the one cut short at the end
// included); true as soon as it gives more than `limit` bytes. Stops too at
// the stream's end, at a fault in it and where the chunks end. A chunk's
// check value is not looked at: the decoder inflates a chunk before checking
// it.
bool PngStreamInflatesPast(const PngChunks& png, uint64_t limit)
{
    const std::string& b = png.Handed();
    const auto& chunks = png.Chunks();
    auto it = chunks.begin();
    while (it != chunks.end() && it->type != PngChunkType("IDAT") && it->type != PngChunkType("IEND"))
        ++it;
    PngChunk cut;
    bool endsCut = png.CutChunk(cut) && cut.type == PngChunkType("IDAT");
    // The next chunk of the stream, if any.
    const auto next = [&](PngChunk& chunk) {
        if (it != chunks.end()) {
            if (it->type != PngChunkType("IDAT"))
                return false;
            chunk = *it++;
            return true;
        }
        if (!endsCut)
            return false;
        chunk = cut;
        endsCut = false; // given once
        return true;
    };
    PngChunk chunk;
    if (!next(chunk))
        return false;
    z_stream z{};
    // The window the stream's header names, as the decoder takes it.
    if (inflateInit2(&z, 0) != Z_OK)
        return false;
    // The stream's check value is the decoder's business (and reading it
    // takes a fifth of the time).
    inflateValidate(&z, 0);
    std::vector<unsigned char> out(kInflateBufferBytes);
    uint64_t given = 0;
    bool past = false;
    bool ended = false;
    do {
        const PixelDataPiece piece = PieceOf(b, chunk);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(b.data() + piece.at));
        z.avail_in = static_cast<uInt>(piece.present);
        int status = Z_OK;
        // Until this chunk's bytes are used up and all they give is out.
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(std::min<uint64_t>(out.size(), limit + 1 - given));
            const uInt room = z.avail_out;
            status = inflate(&z, Z_NO_FLUSH);
            given += room - z.avail_out;
            past = given > limit;
            // Z_BUF_ERROR: nothing more without more input.
            ended = status != Z_OK && status != Z_BUF_ERROR;
        } while (!past && !ended && status == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
        if (piece.length > piece.present)
            break;
    } while (!past && !ended && next(chunk));
    inflateEnd(&z);
    gPngPixelBytesInflated += given;
    return past;
}

} // namespace

std::string PngDataExcess(const PngChunks& png)
{
    const std::string& b = png.Handed();
    // The signature, then the IHDR chunk: length, type and 13 bytes.
    if (!png.IsPng() || b.size() < 33 || b.compare(12, 4, "IHDR") != 0)
        return std::string();
    const uint32_t width = Big32At(b, 16);
    const uint32_t height = Big32At(b, 20);
    // Chunk lengths only; a chunk cut short counts with the bytes it has.
    uint64_t pixelData = 0;
    for (const PngChunk& chunk : png.Chunks()) {
        if (chunk.type == PngChunkType("IDAT"))
            pixelData += chunk.length;
    }
    PngChunk cut;
    if (png.CutChunk(cut) && cut.type == PngChunkType("IDAT"))
        pixelData += PieceOf(b, cut).present;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const uint64_t need = PngPixelDataNeed(width, height, ByteAt(b, 24), ByteAt(b, 25), ByteAt(b, 28));
    if (pixelData > need)
        return std::to_string(pixelData) + " bytes of pixel data, more than a " + size + " image can need (" +
               std::to_string(need) + ")";
    // Within that, deflate gives up to 1,032 bytes a byte: the decoder would
    // inflate whatever follows the rows, to its end.
    const PngRawSize raw = PngRawSizeOf(width, height, ByteAt(b, 24), ByteAt(b, 25), ByteAt(b, 28));
    if (raw.bytes == UINT64_MAX)
        return std::string();
    if (PngStreamInflatesPast(png, raw.bytes))
        return "its pixel data inflates past the " + size + " image's size (" + std::to_string(raw.bytes) +
               " bytes)";
    return std::string();
}

PngRawSize PngRawSizeOf(uint32_t width, uint32_t height, int bitDepth, int colourType, int interlace)
{
    // Past any side a decoder takes: no size at all.
    if (width > (1u << 24) || height > (1u << 24))
        return PngRawSize{UINT64_MAX, UINT64_MAX};
    const uint64_t bits = PngPixelBits(bitDepth, colourType);
    // Passes: first column and row, column and row steps.
    struct Pass
    {
        uint32_t x0, y0, dx, dy;
    };
    static const Pass kWhole[] = {{0, 0, 1, 1}};
    static const Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const Pass* passes = interlace == 1 ? kAdam7 : kWhole;
    const int passCount = interlace == 1 ? 7 : 1;
    PngRawSize raw;
    for (int p = 0; p < passCount; ++p) {
        const Pass& pass = passes[p];
        const uint64_t w = width > pass.x0 ? (width - pass.x0 + pass.dx - 1) / pass.dx : 0;
        const uint64_t h = height > pass.y0 ? (height - pass.y0 + pass.dy - 1) / pass.dy : 0;
        if (w == 0 || h == 0)
            continue;
        raw.bytes += h * (1 + (w * bits + 7) / 8);
        raw.rows += h;
    }
    return raw;
}

uint64_t PngPixelDataNeed(uint32_t width, uint32_t height, int bitDepth, int colourType, int interlace)
{
    const PngRawSize size = PngRawSizeOf(width, height, bitDepth, colourType, interlace);
    // Past any side a decoder takes: nothing is too much.
    if (size.bytes == UINT64_MAX)
        return UINT64_MAX;
    const uint64_t raw = size.bytes;
    // Deflate's most wasteful blocks, as encoders write them:
    // - a stored block costs 5 bytes besides its data (3 header bits padded
    //   to the byte, its length and the length's complement); zlib at level
    //   0 with its least memory stores a few hundred bytes a block (an old
    //   zlib with a 512-byte window stores 250), so 5 bytes for every 256
    //   raw bytes, and one more block at the end;
    // - the fixed codes spend up to 9 bits a byte on literals (and no more
    //   on copies), an eighth more than the raw bytes, and 10 bits a block
    //   on its header and end (within the 5 bytes a 256 bytes above, as
    //   zlib's smallest fixed block holds 127 codes);
    // - a flush after every row (as a writer flushing each row, and each
    //   row of each interlace pass, asks) ends the row's block and adds an
    //   empty stored block: 5 + 5 bytes for a stored row, up to 7 for one in
    //   fixed codes. A writer whose output buffer is a few bytes long (libpng
    //   takes 6) asks zlib to flush again each time the buffer fills, and
    //   each time gets another empty block: up to 5 more; 40 bytes a row;
    // - the stream's header (2 bytes, 4 more with a dictionary's id), its
    //   check value (4) and a final empty block (5) after the last flush.
    // (zlib writes a block in dynamic codes only when it is smaller than
    // both.) The kinds of block are added, not weighed against each other,
    // and 64 bytes spare. Pixel data counts the IDAT chunks' data only.
    return raw + raw / 8 + 5 * (raw / 256 + 1) + 40 * size.rows + 2 + 4 + 4 + 5 + 64;
}

std::string ImageDataExcess(const std::string& bytes)
{
    static const char kPng[] = "\x89PNG\r\n\x1a\n";
    if (bytes.compare(0, 8, kPng, 8) == 0) {
        std::string kept;
        return PngDataExcess(PngChunks(bytes, kept));
    }
    if (bytes.size() >= 3 && ByteAt(bytes, 0) == 0xFF && ByteAt(bytes, 1) == 0xD8 && ByteAt(bytes, 2) == 0xFF)
        return JpegExcess(bytes);
    return std::string();
}

uint64_t PngPixelBytesInflated()
{
    return gPngPixelBytesInflated.load();
}
