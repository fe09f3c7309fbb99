/*
 * Builds zlib streams by hand and wraps them in PNG files. DeflateBits packs the streams that need
 * Huffman codes; stored blocks are whole bytes and go without it. PngOfStream makes a finished
 * stream an IDAT chunk and hands it to PngOfChunks, which adds signature, header, palette and end.
 * The zlib streams end in an Adler-32 of the uncompressed bytes, while AppendPngChunk puts a CRC
 * over the bytes as stored.
 */
#include "support/PngStreams.h"

#include "support/PngBytes.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace {

// Bits of a deflate stream, first bit lowest.
class DeflateBits
{
public:
    void Put(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            PutBit((value >> i) & 1u);
    }
    // A Huffman code, its first bit the highest.
    void PutCode(uint32_t code, int length)
    {
        // The order is the reverse of Put's: PutCode(2, 2) writes 1 then 0, Put(2, 2) writes 0
        // then 1.
        for (int i = length - 1; i >= 0; --i)
            PutBit((code >> i) & 1u);
    }
    // Many zero bits at once.
    void PutZeros(uint64_t count)
    {
        // The open byte's upper bits are zero already, so counting them as used is enough.
        if (mUsed + count < 8) {
            mUsed += static_cast<int>(count);
            return;
        }
        // Fills the open byte, then appends whole bytes without a loop over bits. With 3 bits used
        // and count 20, 5 bits close the byte and 15 are left: one zero byte, and 7 bits used in
        // the next.
        count -= static_cast<uint64_t>(8 - mUsed);
        mBytes += static_cast<char>(mByte);
        mBytes.append(static_cast<size_t>(count / 8), '\0');
        mByte = 0;
        mUsed = static_cast<int>(count % 8);
    }
    std::string Finish()
    {
        // Pads with zero bits, since the check value that follows starts on a whole byte.
        if (mUsed > 0)
            mBytes += static_cast<char>(mByte);
        mByte = 0;
        mUsed = 0;
        return std::move(mBytes);
    }

private:
    // Between calls mUsed is 0 to 7 and the bits of mByte from mUsed up are zero; this OR and
    // PutZeros both depend on it.
    void PutBit(uint32_t bit)
    {
        mByte |= static_cast<uint8_t>(bit << mUsed);
        if (++mUsed == 8) {
            mBytes += static_cast<char>(mByte);
            mByte = 0;
            mUsed = 0;
        }
    }
    std::string mBytes;
    uint8_t mByte = 0;
    int mUsed = 0;
};

std::string BigEndianWord(uint32_t value)
{
    std::string word(4, '\0');
    PutBigEndian(word, 0, value);
    return word;
}

// Reducing both sums at each byte keeps them far from overflowing 32 bits. No bytes at all give 1.
uint32_t Adler32(const std::string& bytes)
{
    uint32_t a = 1;
    uint32_t b = 0;
    for (const char c : bytes) {
        a = (a + static_cast<uint8_t>(c)) % 65521u;
        b = (b + a) % 65521u;
    }
    return b << 16 | a;
}

// CRC-32 of a chunk's type and data, by table (chunks here run to megabytes).
uint32_t ChunkCrc(const std::string& bytes, size_t from, size_t count)
{
    // Each entry is what eight single-bit steps make of one byte value, so the loop below needs
    // one lookup a byte and gets the same result as PngChunkCrc.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < from + count; ++i)
        crc = table[(crc ^ static_cast<uint8_t>(bytes[i])) & 255u] ^ (crc >> 8);
    return ~crc;
}

// One interlace pass: it takes the pixels at x0, x0 + dx and so on, in the rows y0, y0 + dy and so
// on.
struct Pass
{
    uint32_t x0, y0, dx, dy;
};

const Pass kWhole[] = {{0, 0, 1, 1}};
const Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Samples per pixel; grey (0) and palette indices (3) take the default of one.
int Channels(int colourType)
{
    switch (colourType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

} // namespace

std::string ZlibOfZeros(uint64_t count)
{
    DeflateBits bits;
    bits.Put(1, 1); // the last block
    bits.Put(2, 2); // dynamic codes
    // The counts are written less their minimum: 286 literal and length codes, 1 distance code, 18
    // code length codes.
    bits.Put(286 - 257, 5);
    bits.Put(1 - 1, 5);
    bits.Put(18 - 4, 4);
    // Code length codes, in their order: 18 (runs of zeros) takes 1 bit,
    // lengths 1 and 2 take 2 bits each.
    for (const int symbol : {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1})
        bits.Put(symbol == 18 ? 1 : symbol == 1 || symbol == 2 ? 2 : 0, 3);
    const auto length1 = [&bits] { bits.PutCode(2, 2); };
    const auto length2 = [&bits] { bits.PutCode(3, 2); };
    const auto zeros = [&bits](int run) {
        bits.PutCode(0, 1);
        bits.Put(static_cast<uint32_t>(run - 11), 7);
    };
    // Literal 0 and the end of block take 2 bits, length 258 (symbol 285)
    // takes 1; the one distance code (distance 1) takes 1.
    length2();
    // One run covers 138 symbols at most, so literals 1 to 255 take two (138 + 117). The end of
    // block (256) comes next, then 28 unused lengths, 257 to 284.
    zeros(138);
    zeros(117);
    length2();
    zeros(28);
    length1();
    length1();
    // Codes: 285 is "0", literal 0 is "10", the end "11"; distance 1 "0".
    uint64_t left = count;
    // A copy at distance 1 needs a byte before it, so the first zero is a literal. For count 1000
    // that leaves 999: 3 copies make 774 bytes from 6 zero bits, and 225 literals make the rest.
    if (left > 0) {
        bits.PutCode(2, 2);
        --left;
    }
    bits.PutZeros(2 * (left / 258));
    for (left %= 258; left > 0; --left)
        bits.PutCode(2, 2);
    bits.PutCode(3, 2);
    // Adler-32 of zeros: a = 1, b = count.
    return "\x78\xda" + bits.Finish() + BigEndianWord(static_cast<uint32_t>((count % 65521u) << 16 | 1u));
}

// The third char is the closing zero, which ZlibStored needs to build a string from it.
const char kZlibHeader[3] = "\x78\x01";

std::string DeflateStoredBlock(const std::string& bytes, bool last)
{
    // The length field has 16 bits, so bytes past 65,535 are left out and the caller has to split.
    // The length goes low byte first, then its complement: 5 bytes give 05 00 FA FF.
    const size_t n = std::min<size_t>(bytes.size(), 65535);
    std::string out;
    out += static_cast<char>(last ? 1 : 0); // the header's 3 bits, then up to the byte
    out += static_cast<char>(n & 255u);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(~n & 255u);
    out += static_cast<char>((~n >> 8) & 255u);
    return out.append(bytes, 0, n);
}

std::string ZlibCompressed(const std::string& bytes, int level)
{
    // n goes in as the room there is and comes back as the size used. A failure, such as a level
    // zlib doesn't know, gives an empty string.
    uLongf n = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(n, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), level) != Z_OK)
        return std::string();
    out.resize(n);
    return out;
}

std::string ZlibCheckValue(const std::string& raw)
{
    return BigEndianWord(Adler32(raw));
}

std::string ZlibStored(const std::string& raw, size_t blockBytes)
{
    // A block size of 0 would never move `at` forward.
    blockBytes = std::clamp<size_t>(blockBytes, 1, 65535);
    std::string out = kZlibHeader;
    size_t at = 0;
    // Runs once even for empty input, because a stream needs a last block. 10 bytes in blocks of 4
    // make 4, 4 and 2, the third marked last.
    do {
        const size_t n = std::min(blockBytes, raw.size() - at);
        out += DeflateStoredBlock(raw.substr(at, n), at + n == raw.size());
        at += n;
    } while (at < raw.size());
    return out + ZlibCheckValue(raw);
}

std::string ZlibLiteralsOnly(const std::string& raw)
{
    DeflateBits bits;
    bits.Put(1, 1); // the last block
    bits.Put(1, 2); // fixed codes
    // Fixed codes start at 0x30 for byte 0 and at 0x190 for byte 144: byte 200 becomes 0x190 + 56
    // = 0x1C8 in 9 bits.
    for (const char c : raw) {
        const uint32_t v = static_cast<uint8_t>(c);
        if (v < 144)
            bits.PutCode(0x30 + v, 8);
        else
            bits.PutCode(0x190 + v - 144, 9);
    }
    bits.PutCode(0, 7); // end of block
    return "\x78\x01" + bits.Finish() + BigEndianWord(Adler32(raw));
}

void AppendPngChunk(std::string& png, const char* type, const std::string& data)
{
    // The CRC starts at + 4, past the length, and covers type and data; type has to be four
    // characters long.
    const size_t at = png.size();
    png += BigEndianWord(static_cast<uint32_t>(data.size())) + type + data;
    png += BigEndianWord(ChunkCrc(png, at + 4, 4 + data.size()));
}

std::string PngRawRows(uint32_t w, uint32_t h, int depth, int colourType, int interlace, uint32_t seed)
{
    const uint64_t bits = static_cast<uint64_t>(Channels(colourType)) * static_cast<uint64_t>(depth);
    const bool adam7 = interlace == 1;
    std::string raw;
    const Pass* first = adam7 ? std::begin(kAdam7) : std::begin(kWhole);
    const Pass* last = adam7 ? std::end(kAdam7) : std::end(kWhole);
    for (const Pass* pass = first; pass != last; ++pass) {
        // Rounds up to count a pass's last, partial step. In the second pass (x0 = 4) an image 5
        // wide has (5 - 4 + 7) / 8 = 1 column, one 4 wide has none.
        const uint64_t pw = w > pass->x0 ? (w - pass->x0 + pass->dx - 1) / pass->dx : 0;
        const uint64_t ph = h > pass->y0 ? (h - pass->y0 + pass->dy - 1) / pass->dy : 0;
        // An empty pass has no rows, so not even filter bytes may be written for it.
        if (pw == 0 || ph == 0)
            continue;
        const uint64_t rowBytes = (pw * bits + 7) / 8;
        for (uint64_t y = 0; y < ph; ++y) {
            raw += '\0';
            for (uint64_t x = 0; x < rowBytes; ++x) {
                seed = seed * 1103515245u + 12345u;
                raw += static_cast<char>(144 + (seed >> 16) % 112); // bytes the fixed codes spend 9 bits on
            }
        }
    }
    return raw;
}

std::string PngOfChunks(uint32_t w, uint32_t h, int depth, int colourType, int interlace, const std::string& chunks)
{
    // Bytes 10 and 11, the compression and filter methods, stay 0.
    std::string header(13, '\0');
    PutBigEndian(header, 0, w);
    PutBigEndian(header, 4, h);
    header[8] = static_cast<char>(depth);
    header[9] = static_cast<char>(colourType);
    header[12] = static_cast<char>(interlace);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    AppendPngChunk(png, "IHDR", header);
    if (colourType == 3) {
        std::string palette;
        // Depth 2 gives 4 entries; entry 3 is (3, 252, 21).
        for (int i = 0; i < (1 << depth); ++i)
            palette += std::string{static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i * 7)};
        AppendPngChunk(png, "PLTE", palette);
    }
    png += chunks;
    AppendPngChunk(png, "IEND", std::string());
    return png;
}

std::string PngOfStream(uint32_t w, uint32_t h, int depth, int colourType, int interlace, const std::string& zlib,
                        const std::string& before)
{
    std::string chunks = before;
    AppendPngChunk(chunks, "IDAT", zlib);
    return PngOfChunks(w, h, depth, colourType, interlace, chunks);
}

std::string ClearPng(int width, int height)
{
    // A row is one filter byte and 4 bytes a pixel: 100 x 10 takes 10 * 401 = 4010 zeros. The
    // casts keep the product out of int's range limit.
    const uint64_t rawBytes = static_cast<uint64_t>(height) * (1 + 4 * static_cast<uint64_t>(width));
    return PngOfStream(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 8, 6, 0, ZlibOfZeros(rawBytes));
}

// The larger count wins, so the rows are complete however small dataBytes is. For 16 x 16 and 1020
// bytes, 1000 * 1032 = 1,032,000 zeros outweigh the 1040 of the rows.
std::string RunOnPng(int w, int h, uint64_t dataBytes)
{
    const uint64_t rawBytes = static_cast<uint64_t>(h) * (1 + 4 * static_cast<uint64_t>(w));
    // Four copies of 258 bytes a byte, after some 20 bytes of header and end.
    const uint64_t zeros = std::max(rawBytes, (dataBytes > 20 ? dataBytes - 20 : 0) * 4 * 258);
    return PngOfStream(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 8, 6, 0, ZlibOfZeros(zeros));
}

std::string PngWithPackedText(int chunks, uint64_t eachInflatesTo)
{
    std::string texts;
    const std::string text = ZlibOfZeros(eachInflatesTo);
    // The two zero bytes end the keyword and name compression method 0; the stream itself is made
    // once and shared.
    for (int i = 0; i < chunks; ++i)
        AppendPngChunk(texts, "zTXt", "note" + std::to_string(i) + std::string(2, '\0') + text);
    return PngOfStream(16, 16, 8, 6, 0, ZlibOfZeros(16 * (1 + 4 * 16)), texts);
}
