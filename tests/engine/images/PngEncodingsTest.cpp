// Valid PNGs as real encoders write them load through the game's image
// loader with the pixels of the same image compressed the plain way: zlib at
// level 0 with a flush after every row (each row a stored block of its own,
// then the flush's empty one), also through a 6-byte output buffer, zlib
// with its smallest memory, the fixed
// codes flushed row by row, pixel data cut into IDAT chunks anywhere, and
// hundreds of kilobytes to megabytes of compressed text and colour profile
// chunks around the pixels, which the decoder is never handed: they cost
// nothing, and a damaged chunk structure around them is left as it is.
#include "support/LogLines.h"
#include "support/PngStreams.h"
#include "support/RenderFixture.h"

#include "engine/images/ImageData.h"
#include "engine/images/ImageFile.h"
#include "engine/images/PngChunks.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

struct PngImage
{
    std::string name;
    uint32_t w, h;
    int depth, colourType, interlace;
    // Carries the large text and colour profile chunks too.
    bool withText = false;
};

// Bytes of each raw row, pass by pass, as PngRawRows lays them out.
std::vector<size_t> RowSizes(const PngImage& im)
{
    const int channels = im.colourType == 2 ? 3 : im.colourType == 4 ? 2 : im.colourType == 6 ? 4 : 1;
    const uint64_t bits = static_cast<uint64_t>(channels * im.depth);
    struct Pass
    {
        uint32_t x0, y0, dx, dy;
    };
    const std::vector<Pass> passes =
        im.interlace == 1
            ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                {0, 1, 1, 2}}
            : std::vector<Pass>{{0, 0, 1, 1}};
    std::vector<size_t> rows;
    for (const Pass& p : passes) {
        const uint64_t pw = im.w > p.x0 ? (im.w - p.x0 + p.dx - 1) / p.dx : 0;
        const uint64_t ph = im.h > p.y0 ? (im.h - p.y0 + p.dy - 1) / p.dy : 0;
        if (pw == 0 || ph == 0)
            continue;
        rows.insert(rows.end(), static_cast<size_t>(ph), static_cast<size_t>(1 + (pw * bits + 7) / 8));
    }
    return rows;
}

// How zlib's deflate is set up and flushed.
struct Deflater
{
    int level = Z_DEFAULT_COMPRESSION;
    int windowBits = 15;
    int memLevel = 8;
    int strategy = Z_DEFAULT_STRATEGY;
    // Given after every row; Z_NO_FLUSH: the rows in one go.
    int flush = Z_NO_FLUSH;
    // Output room handed to deflate at a time.
    size_t outRoom = 64 * 1024;
};

// The raw rows compressed by zlib's deflate as set, row by row.
std::string Deflate(const std::string& raw, const std::vector<size_t>& rows, const Deflater& d)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, d.level, Z_DEFLATED, d.windowBits, d.memLevel, d.strategy), Z_OK);
    std::string out;
    std::vector<unsigned char> room(d.outRoom);
    const auto run = [&](const char* in, size_t n, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        z.avail_in = static_cast<uInt>(n);
        int status = Z_OK;
        do {
            z.next_out = room.data();
            z.avail_out = static_cast<uInt>(room.size());
            status = deflate(&z, flush);
            out.append(reinterpret_cast<const char*>(room.data()), room.size() - z.avail_out);
        } while (status == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
    };
    size_t at = 0;
    for (const size_t row : rows) {
        run(raw.data() + at, row, d.flush);
        at += row;
    }
    run(raw.data() + at, raw.size() - at, Z_FINISH);
    deflateEnd(&z);
    return out;
}

std::string Idats(const std::string& stream, const std::function<size_t(size_t)>& nextSize)
{
    std::string chunks;
    for (size_t at = 0; at < stream.size();) {
        const size_t n = std::min(nextSize(at), stream.size() - at);
        AppendPngChunk(chunks, "IDAT", stream.substr(at, n));
        at += n;
    }
    return chunks;
}

std::string OneIdat(const std::string& stream)
{
    std::string chunk;
    AppendPngChunk(chunk, "IDAT", stream);
    return chunk;
}

// Varied bytes that deflate can't shrink, stored as they are.
std::string Incompressible(size_t n, uint32_t seed)
{
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

std::string ZlibDefault(const std::string& bytes)
{
    return ZlibCompressed(bytes, Z_DEFAULT_COMPRESSION);
}

// Text and colour profile chunks of about `packedBytes` compressed bytes
// each: a zTXt, a compressed iTXt and an iCCP.
std::string PackedExtras(size_t packedBytes)
{
    static std::map<size_t, std::string> made;
    std::string& chunks = made[packedBytes];
    if (!chunks.empty())
        return chunks;
    const std::string text = ZlibDefault(Incompressible(packedBytes, 7));
    AppendPngChunk(chunks, "zTXt", std::string("Comment") + '\0' + '\0' + text);
    AppendPngChunk(chunks, "iTXt", std::string("Description") + '\0' + '\1' + '\0' + "en" + '\0' + '\0' + text);
    AppendPngChunk(chunks, "iCCP", std::string("profile") + '\0' + '\0' + text);
    return chunks;
}

std::string PlainText()
{
    std::string chunk;
    AppendPngChunk(chunk, "tEXt", std::string("Software") + '\0' + "a paint program");
    return chunk;
}

struct PngEncoding
{
    const char* name;
    // The chunks between the header (and palette) and the end.
    std::function<std::string(const std::string& raw, const std::vector<size_t>& rows)> chunks;
    bool textOnly = false; // only for the images that carry text
};

std::vector<PngEncoding> PngEncodingsTable()
{
    const auto deflated = [](Deflater d) {
        return [d](const std::string& raw, const std::vector<size_t>& rows) { return OneIdat(Deflate(raw, rows, d)); };
    };
    const auto storedFlushed = [](const std::string& raw, const std::vector<size_t>& rows) {
        Deflater d;
        d.level = 0;
        d.flush = Z_FULL_FLUSH;
        return Deflate(raw, rows, d);
    };
    Deflater storedFull;
    storedFull.level = 0;
    storedFull.flush = Z_FULL_FLUSH;
    Deflater storedSync = storedFull;
    storedSync.flush = Z_SYNC_FLUSH;
    Deflater smallest;
    smallest.level = 0;
    smallest.memLevel = 1;
    smallest.windowBits = 9;
    smallest.outRoom = 97;
    Deflater smallestFlushed = smallest;
    smallestFlushed.flush = Z_SYNC_FLUSH;
    Deflater fixedFlushed;
    fixedFlushed.strategy = Z_FIXED;
    fixedFlushed.flush = Z_SYNC_FLUSH;
    Deflater fixedFull = fixedFlushed;
    fixedFull.level = 1;
    fixedFull.flush = Z_FULL_FLUSH;
    // Through the smallest output buffer libpng takes, flushing again each
    // time it fills.
    Deflater storedTinyBuffer = storedSync;
    storedTinyBuffer.outRoom = 6;
    Deflater fixedTinyBuffer = fixedFlushed;
    fixedTinyBuffer.outRoom = 6;
    Deflater partial;
    partial.level = 0;
    partial.flush = Z_PARTIAL_FLUSH;
    return {
        {"StoredFullFlushEachRow", deflated(storedFull)},
        {"StoredSyncFlushEachRow", deflated(storedSync)},
        {"StoredPartialFlushEachRow", deflated(partial)},
        {"StoredSmallestMemory", deflated(smallest)},
        {"StoredSmallestMemoryFlushEachRow", deflated(smallestFlushed)},
        {"FixedCodesSyncFlushEachRow", deflated(fixedFlushed)},
        {"FixedCodesFullFlushEachRow", deflated(fixedFull)},
        {"StoredFlushEachRowThrough6ByteBuffer", deflated(storedTinyBuffer)},
        {"FixedCodesFlushEachRowThrough6ByteBuffer", deflated(fixedTinyBuffer)},
        {"IdatsOfOneByte",
         [storedFlushed](const std::string& raw, const std::vector<size_t>& rows) {
             return Idats(storedFlushed(raw, rows), [](size_t) { return size_t(1); });
         }},
        {"IdatsOfRandomSizes",
         [storedFlushed](const std::string& raw, const std::vector<size_t>& rows) {
             uint32_t seed = 99;
             return Idats(storedFlushed(raw, rows), [&seed](size_t) {
                 seed = seed * 1103515245u + 12345u;
                 return size_t(1 + (seed >> 16) % 3000);
             });
         }},
        {"PackedTextOf270KBEachAround",
         [storedFlushed](const std::string& raw, const std::vector<size_t>& rows) {
             return PackedExtras(270 * 1024) + OneIdat(storedFlushed(raw, rows)) + PlainText();
         },
         true},
        {"PackedTextOf3MBBefore",
         [](const std::string& raw, const std::vector<size_t>&) {
             return PackedExtras(3 << 20) + OneIdat(ZlibDefault(raw));
         },
         true},
    };
}

std::vector<PngImage> PngImagesTable()
{
    std::vector<PngImage> images = {
        {"Rgba6x1000", 6, 1000, 8, 6, 0, true},
        {"Rgb1x2000", 1, 2000, 8, 2, 0, true},
        {"Rgb2x4000", 2, 4000, 8, 2, 0},
        {"Rgba4x2000", 4, 2000, 8, 6, 0},
        {"Rgba6x1000Interlaced", 6, 1000, 8, 6, 1, true},
        {"Palette8x1000", 8, 1000, 8, 3, 0, true},
        {"Palette3x700Depth2Interlaced", 3, 700, 2, 3, 1},
        {"GreyAlpha4x1000", 4, 1000, 8, 4, 0},
        {"GreyAlpha5x900Depth16Interlaced", 5, 900, 16, 4, 1},
        {"Rgb48x300Depth16", 48, 300, 16, 2, 0},
    };
    for (const int depth : {1, 2, 4, 8, 16})
        for (uint32_t w = 1; w <= 16; ++w)
            images.push_back({"Grey" + std::to_string(w) + "x600Depth" + std::to_string(depth), w, 600, depth, 0,
                              w % 5 == 0 ? 1 : 0});
    return images;
}

// Every image in every encoding loads through the game's loader, without a
// line in the log, with the pixels the plain file gives.
TEST(PngEncodings, EveryEncodingLoadsWithThePlainFilesPixels)
{
    RenderFixture fx(4, 4);
    const std::vector<PngEncoding> encodings = PngEncodingsTable();
    int loaded = 0;
    for (const PngImage& im : PngImagesTable()) {
        SCOPED_TRACE(im.name);
        const std::string raw = PngRawRows(im.w, im.h, im.depth, im.colourType, im.interlace, im.w * 131 + im.h);
        const std::vector<size_t> rows = RowSizes(im);
        const auto fileOf = [&](const std::string& chunks) {
            return PngOfChunks(im.w, im.h, im.depth, im.colourType, im.interlace, chunks);
        };
        ASSERT_TRUE(WriteTextFile("assets/plain.png", fileOf(OneIdat(ZlibDefault(raw)))));
        SDL_Surface* plain = LoadImageSurface("assets/plain.png");
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->w, static_cast<int>(im.w));
        EXPECT_EQ(plain->h, static_cast<int>(im.h));
        const std::vector<uint32_t> expected = RgbaPixelsOf(plain);
        SDL_FreeSurface(plain);
        for (const PngEncoding& e : encodings) {
            if (e.textOnly && !im.withText)
                continue;
            SCOPED_TRACE(e.name);
            const std::string path = "assets/" + im.name + "-" + e.name + ".png";
            ASSERT_TRUE(WriteTextFile(path, fileOf(e.chunks(raw, rows))));
            LogLines log;
            SDL_Surface* s = LoadImageSurface(path);
            EXPECT_NE(s, nullptr) << ::testing::PrintToString(log.lines);
            if (s) {
                EXPECT_EQ(RgbaPixelsOf(s), expected);
            }
            SDL_FreeSurface(s);
            EXPECT_TRUE(log.lines.empty()) << ::testing::PrintToString(log.lines);
            ++loaded;
        }
    }
    EXPECT_EQ(loaded, 90 * 11 + 4 * 2);
}

// Megabytes of compressed text and colour profiles cost nothing: the bytes
// the decoder is handed are those of the file without them, byte for byte,
// and the check inflates as many pixel bytes as for that file.
TEST(PngEncodings, MegabytesOfPackedTextCostWhatTheFileWithoutThemCosts)
{
    RenderFixture fx(4, 4);
    const PngImage im{"Rgba6x1000", 6, 1000, 8, 6, 0};
    const std::string raw = PngRawRows(im.w, im.h, im.depth, im.colourType, im.interlace, 5);
    const std::string pixels = OneIdat(ZlibDefault(raw));
    const std::string plain = PngOfChunks(im.w, im.h, im.depth, im.colourType, im.interlace, pixels);
    const std::string packed = PngOfChunks(im.w, im.h, im.depth, im.colourType, im.interlace,
                                           PackedExtras(3 << 20) + pixels + PlainText() + PackedExtras(270 * 1024));
    ASSERT_GT(packed.size(), size_t(9) << 20);

    std::string kept;
    EXPECT_EQ(PngWithOnlyPixelChunks(packed, kept), plain);
    std::string unused;
    EXPECT_EQ(&PngWithOnlyPixelChunks(plain, unused), &plain); // nothing to leave out: not copied
    EXPECT_TRUE(unused.empty());

    ASSERT_TRUE(WriteTextFile("assets/plain.png", plain));
    ASSERT_TRUE(WriteTextFile("assets/packed.png", packed));
    std::vector<uint32_t> pixelsOf[2];
    uint64_t inflated[2] = {};
    int i = 0;
    for (const char* path : {"assets/plain.png", "assets/packed.png"}) {
        SCOPED_TRACE(path);
        LogLines log;
        const size_t decodedBefore = ImageFilesDecoded();
        const uint64_t inflatedBefore = PngPixelBytesInflated();
        SDL_Surface* s = LoadImageSurface(path);
        inflated[i] = PngPixelBytesInflated() - inflatedBefore;
        ASSERT_NE(s, nullptr);
        pixelsOf[i++] = RgbaPixelsOf(s);
        SDL_FreeSurface(s);
        EXPECT_EQ(ImageFilesDecoded(), decodedBefore + 1);
        EXPECT_TRUE(log.lines.empty()) << ::testing::PrintToString(log.lines);
    }
    EXPECT_EQ(inflated[0], raw.size());
    EXPECT_EQ(inflated[1], inflated[0]);
    EXPECT_EQ(pixelsOf[1], pixelsOf[0]);
}

// Text chunks are left out wherever they are in a whole chunk structure;
// where the structure is damaged the rest is kept as it is, and the file
// fares as the decoder makes of what it is handed.
TEST(PngEncodings, DamagedChunkStructuresAreLeftToTheDecoder)
{
    RenderFixture fx(4, 4);
    const std::string whole = PngOfChunks(4, 4, 8, 6, 0, OneIdat(ZlibDefault(PngRawRows(4, 4, 8, 6, 0, 3))));
    const std::string head = whole.substr(0, 33); // signature and header
    const std::string idat = whole.substr(33, whole.size() - 33 - 12);
    const std::string end = whole.substr(whole.size() - 12);
    const std::string stream = idat.substr(8, idat.size() - 12);
    const std::string split = OneIdat(stream.substr(0, 10)) + OneIdat(stream.substr(10));
    const std::string text = PlainText();
    std::string ztxt;
    AppendPngChunk(ztxt, "zTXt", std::string("Comment") + '\0' + '\0' + ZlibDefault(std::string(5000, 'a')));
    std::string profile;
    AppendPngChunk(profile, "iCCP", std::string("icc") + '\0' + '\0' + ZlibDefault(std::string(3000, 'b')));
    const std::string cutText = ztxt.substr(0, ztxt.size() - 5);
    const std::string cutProfile = profile.substr(0, profile.size() - 3);
    // A chunk claiming 4 GB.
    const std::string huge = std::string("\xff\xff\xff\xfftEXt", 8) + "Comment";
    const struct
    {
        const char* name;
        std::string bytes;
        std::string decoded; // what the decoder is handed
    } cases[] = {
        {"NoTextChunks", whole, whole},
        {"TextEverywhere", head + ztxt + profile + idat + text + ztxt + end, whole},
        {"TextBetweenIdats", head + split.substr(0, 22) + text + split.substr(22) + end, head + split + end},
        {"TextCutShortAtTheEnd", head + idat + cutText, head + idat + cutText},
        {"TextBeforeAChunkCutShort", head + text + idat + cutProfile, head + idat + cutProfile},
        {"LengthPastTheFile", head + idat + huge + end, head + idat + huge + end},
        {"TextAfterTheEnd", whole + text, whole + text},
        {"FrameCutShort", head + text + idat.substr(0, 11), head + idat.substr(0, 11)},
        {"SignatureOnly", whole.substr(0, 8), whole.substr(0, 8)},
        {"Empty", "", ""},
        {"NotAPng", "GIF89a" + text, "GIF89a" + text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string kept;
        const std::string& decoded = PngWithOnlyPixelChunks(c.bytes, kept);
        EXPECT_EQ(decoded, c.decoded);
        if (c.decoded == c.bytes) {
            EXPECT_EQ(&decoded, &c.bytes);
        }
        const std::string path = std::string("assets/chunks-") + c.name + ".png";
        ASSERT_TRUE(WriteTextFile(path, c.bytes));
        LogLines log;
        SDL_Surface* s = LoadImageSurface(path);
        SDL_Surface* alone =
            IMG_LoadTyped_RW(SDL_RWFromConstMem(c.decoded.data(), static_cast<int>(c.decoded.size())), 1, "PNG");
        EXPECT_EQ(s != nullptr, alone != nullptr);
        if (s && alone) {
            EXPECT_EQ(RgbaPixelsOf(s), RgbaPixelsOf(alone));
        }
        SDL_FreeSurface(alone);
        SDL_FreeSurface(s);
    }
}

} // namespace
