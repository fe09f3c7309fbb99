// A PNG's decoder is handed only the chunks that can change the pixels it
// gives. Megabytes of any other chunk, before, among or after the pixel
// data, are left out: the bytes handed over are the file without them, and
// the picture is exactly what the decoder gives for the whole file (size,
// format, palette, colour key and every pixel byte). Chunks the decoder
// refuses a file for stay, so such a file stays refused.
#include "support/LogLines.h"
#include "support/PngBytes.h"
#include "support/PngStreams.h"
#include "support/RenderFixture.h"
#include "support/SurfaceContents.h"

#include "engine/images/ImageData.h"
#include "engine/images/ImageFile.h"
#include "engine/images/PngChunks.h"
#include "engine/images/PngCutShort.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace png_chunks_test {

constexpr size_t kBigChunkBytes = size_t(2) << 20;

std::string Big32(uint32_t value)
{
    std::string bytes(4, '\0');
    PutBigEndian(bytes, 0, value);
    return bytes;
}

std::string Chunk(const char* type, const std::string& data)
{
    std::string chunk;
    AppendPngChunk(chunk, type, data);
    return chunk;
}

// What IMG_Load gives for these bytes, all of it.
std::string DecodedByImgLoad(const std::string& png)
{
    SDL_Surface* s = IMG_LoadTyped_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1, "PNG");
    const std::string all = SurfaceContents(s);
    SDL_FreeSurface(s);
    return all;
}

// What the game's loader gives for the file at path.
std::string LoadedByTheGame(const std::string& path)
{
    SDL_Surface* s = LoadImageSurface(path);
    const std::string all = SurfaceContents(s);
    SDL_FreeSurface(s);
    return all;
}

// A test picture: its header and palette, what goes ahead of its pixel
// data, the pixel data, and the end chunk, so chunks can be put between.
struct Picture
{
    std::string head;    // signature and header chunk
    std::string palette; // palette chunk, if any
    std::string before;  // transparency, if any
    std::string pixels;  // IDAT chunks
    std::string end = Chunk("IEND", "");

    std::string Whole() const { return head + palette + before + pixels + end; }
};

Picture PictureOf(uint32_t w, uint32_t h, int depth, int colourType, int interlace, const std::string& transparency)
{
    const std::string plain = PngOfChunks(w, h, depth, colourType, interlace, "");
    Picture p;
    p.head = plain.substr(0, 33);
    p.palette = plain.substr(33, plain.size() - 33 - 12);
    if (!transparency.empty())
        p.before = Chunk("tRNS", transparency);
    const std::string stream = ZlibCompressed(PngRawRows(w, h, depth, colourType, interlace, 11), 6);
    // Two pixel data chunks, so chunks can go between them too.
    p.pixels = Chunk("IDAT", stream.substr(0, stream.size() / 2)) + Chunk("IDAT", stream.substr(stream.size() / 2));
    return p;
}

std::vector<std::pair<std::string, Picture>> TestPictures()
{
    std::string alphas;
    for (int i = 0; i < 16; ++i)
        alphas += static_cast<char>(i * 17); // translucent: expanded to RGBA
    return {
        {"Palette4", PictureOf(37, 23, 4, 3, 0, alphas)},
        {"PaletteOneClear", PictureOf(19, 7, 8, 3, 0, std::string("\xff\x00\xff", 3))}, // a colour key
        {"Rgb16Interlaced", PictureOf(29, 17, 16, 2, 1, std::string(6, '\x12'))},
        {"Grey2", PictureOf(33, 9, 2, 0, 0, "")},
        {"GreyAlpha8", PictureOf(13, 11, 8, 4, 0, "")},
    };
}

// Chunks no decoding applies to the pixels IMG_Load gives: their data as
// the chunk would hold it, megabytes of it where the kind allows.
struct LeftOutChunk
{
    const char* type;
    std::string data;
};

std::vector<LeftOutChunk> BigChunks()
{
    const std::string big(kBigChunkBytes, '\x5a');
    std::string palette = std::string("suggested") + '\0' + '\x08';
    for (size_t i = 0; palette.size() + 6 <= kBigChunkBytes; ++i)
        palette += {static_cast<char>(i), static_cast<char>(i >> 8), static_cast<char>(i * 3), '\xff', '\0', '\x01'};
    return {
        {"sPLT", palette},
        {"hIST", big},
        {"sBIT", big},
        {"gAMA", big},
        {"cHRM", big},
        {"sRGB", big},
        {"pHYs", big},
        {"tIME", big},
        {"bKGD", big},
        {"eXIf", "MM" + std::string("\0*", 2) + big},
        {"tEXt", "Comment" + std::string(1, '\0') + big},
        {"zTXt", "Comment" + std::string(2, '\0') + ZlibCompressed(big, 1)},
        {"iCCP", "icc" + std::string(2, '\0') + ZlibCompressed(big, 1)},
        {"acTL", big},
        {"fcTL", big},
        {"fdAT", big},
        {"rzPv", big}, // a private chunk
        {"unKn", big}, // an ancillary chunk no decoder knows
        // Small and valid: what they say is never applied either.
        {"gAMA", Big32(100000)},
        {"sBIT", std::string("\x03\x03\x03\x03", 4)},
        {"bKGD", std::string("\x00\x03\x00\x70\x00\x20", 6)},
        {"cHRM", Big32(31270) + Big32(32900) + Big32(64000) + Big32(33000) + Big32(30000) + Big32(60000) +
                     Big32(15000) + Big32(6000)},
        {"sRGB", std::string(1, '\x01')},
    };
}

enum class Place { AfterTheHeader, BeforeThePixels, AmongThePixels, AfterThePixels };

std::string WithChunk(const Picture& p, Place place, const std::string& chunk)
{
    const size_t half = p.pixels.find("IDAT", 8) - 4; // the second pixel data chunk
    switch (place) {
    case Place::AfterTheHeader:
        return p.head + chunk + p.palette + p.before + p.pixels + p.end;
    case Place::BeforeThePixels:
        return p.head + p.palette + p.before + chunk + p.pixels + p.end;
    case Place::AmongThePixels:
        return p.head + p.palette + p.before + p.pixels.substr(0, half) + chunk + p.pixels.substr(half) + p.end;
    case Place::AfterThePixels:
        break;
    }
    return p.head + p.palette + p.before + p.pixels + chunk + p.end;
}

// Every chunk kind, megabytes of it or small and valid, right after the
// header, ahead of the pixel data or after it: the decoder is handed the
// file without it, and the picture is exactly IMG_Load's of the whole file.
// (Among the pixel data chunks it joins them: PixelDataChunksPartedByOthers.)
TEST(PngChunks, ChunksThatMakeNoPixelsAreLeftOutAndThePictureIsImgLoads)
{
    RenderFixture fx(4, 4);
    const std::vector<LeftOutChunk> chunks = BigChunks();
    int compared = 0;
    for (const auto& [name, picture] : TestPictures()) {
        const std::string plain = picture.Whole();
        const std::string expected = DecodedByImgLoad(plain);
        ASSERT_FALSE(expected.empty()) << name;
        for (const LeftOutChunk& c : chunks) {
            const std::string chunk = Chunk(c.type, c.data);
            for (const Place place : {Place::AfterTheHeader, Place::BeforeThePixels, Place::AfterThePixels}) {
                SCOPED_TRACE(name + " " + c.type + " of " + std::to_string(c.data.size()) + " bytes at place " +
                             std::to_string(static_cast<int>(place)));
                const std::string file = WithChunk(picture, place, chunk);
                std::string kept;
                const PngChunks walk(file, kept);
                EXPECT_TRUE(walk.Handed() == plain);
                EXPECT_EQ(walk.ChunksLeftOut(), 1u);
                EXPECT_EQ(walk.BytesLeftOut(), chunk.size());
                // The decoder, handed the whole file, gives the same.
                EXPECT_TRUE(DecodedByImgLoad(file) == expected);
                ASSERT_TRUE(WriteTextFile("assets/chunk.png", file));
                LogLines log;
                EXPECT_TRUE(LoadedByTheGame("assets/chunk.png") == expected);
                EXPECT_TRUE(log.lines.empty()) << ::testing::PrintToString(log.lines);
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 5 * 23 * 3);
}

// A suggested palette of 60 MB right after the header, which the decoder
// would parse into hundreds of megabytes: it is never handed over.
TEST(PngChunks, SixtyMegabytesOfSuggestedPaletteAreNeverHandedOver)
{
    RenderFixture fx(4, 4);
    const Picture picture = PictureOf(64, 48, 8, 3, 0, std::string("\x00\x80", 2));
    const std::string plain = picture.Whole();
    // Entries of 16-bit samples, 10 bytes each, as many as 60 MB hold.
    std::string palette = std::string("huge") + '\0' + '\x10';
    palette.resize(palette.size() + ((60u << 20) - palette.size()) / 10 * 10, '\x07');
    const std::string file = WithChunk(picture, Place::AfterTheHeader, Chunk("sPLT", palette));
    ASSERT_GT(file.size(), size_t(60) << 20);
    std::string kept;
    const PngChunks walk(file, kept);
    EXPECT_EQ(walk.Handed().size(), plain.size());
    EXPECT_TRUE(walk.Handed() == plain);
    EXPECT_LT(kept.capacity(), size_t(1) << 20);
    ASSERT_TRUE(WriteTextFile("assets/suggested.png", file));
    LogLines log;
    const std::string loaded = LoadedByTheGame("assets/suggested.png");
    EXPECT_FALSE(loaded.empty());
    EXPECT_TRUE(loaded == DecodedByImgLoad(plain));
    EXPECT_TRUE(log.lines.empty()) << ::testing::PrintToString(log.lines);
}

// What the decoder refuses a file for stays in what it is handed, so such a
// file stays refused; a damaged chunk that is left out costs nothing; pixel
// data chunks parted by left-out chunks are one run of pixel data.
TEST(PngChunks, ChunksTheDecoderRefusesStayAndDamageInLeftOutChunksCostsNothing)
{
    RenderFixture fx(4, 4);
    const Picture p = PictureOf(21, 14, 8, 3, 0, std::string("\x00\x40\xff\x80", 4));
    const std::string plain = p.Whole();
    const std::string unknownCritical = Chunk("RZUN", "what no decoder knows");
    const std::string notLetters = Chunk("ab1d", "data");
    std::string badCheck = Chunk("sPLT", std::string("s") + '\0' + '\x08' + std::string(600, 'x'));
    badCheck[badCheck.size() - 1] ^= 0x40;
    std::string badTransparency = p.before;
    badTransparency[badTransparency.size() - 1] ^= 0x40;
    std::string badPalette = p.palette;
    badPalette[badPalette.size() - 2] ^= 0x01;
    std::string badHeader = p.head;
    badHeader[badHeader.size() - 1] ^= 0x01;
    const struct
    {
        const char* name;
        std::string file;
        std::string handed;
        bool imgLoadsPicture; // the picture is IMG_Load's of the file
        bool loads;
    } cases[] = {
        {"UnknownCriticalChunk", WithChunk(p, Place::BeforeThePixels, unknownCritical),
         WithChunk(p, Place::BeforeThePixels, unknownCritical), true, false},
        {"TypeOfNoLetters", WithChunk(p, Place::AfterTheHeader, notLetters),
         WithChunk(p, Place::AfterTheHeader, notLetters), true, false},
        // After the pixel data the decoder reads nothing.
        {"UnknownCriticalChunkAfterThePixels", WithChunk(p, Place::AfterThePixels, unknownCritical),
         WithChunk(p, Place::AfterThePixels, unknownCritical), true, true},
        {"LeftOutChunkOfBadCheckValue", WithChunk(p, Place::BeforeThePixels, badCheck), plain, true, true},
        // The decoder drops a transparency of bad check value: handed as it is.
        {"TransparencyOfBadCheckValue", p.head + p.palette + badTransparency + p.pixels + p.end,
         p.head + p.palette + badTransparency + p.pixels + p.end, true, true},
        {"PaletteOfBadCheckValue", p.head + badPalette + p.before + p.pixels + p.end,
         p.head + badPalette + p.before + p.pixels + p.end, true, false},
        // Refused by the decoder as the file is (its first chunk of pixel
        // data holds only half the rows); one run of pixel data without it.
        {"PixelDataChunksPartedByOthers", WithChunk(p, Place::AmongThePixels, badCheck), plain, false, true},
        // Left-out chunks around a damaged header.
        {"AfterAHeaderOfBadCheckValue",
         badHeader + Chunk("tIME", "1234567") + p.palette + p.before + p.pixels + p.end,
         badHeader + p.palette + p.before + p.pixels + p.end, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string kept;
        const PngChunks walk(c.file, kept);
        EXPECT_TRUE(walk.Handed() == c.handed);
        const std::string path = std::string("assets/kept-") + c.name + ".png";
        ASSERT_TRUE(WriteTextFile(path, c.file));
        LogLines log;
        const std::string loaded = LoadedByTheGame(path);
        EXPECT_EQ(!loaded.empty(), c.loads);
        EXPECT_EQ(log.lines.size(), c.loads ? 0u : 1u) << ::testing::PrintToString(log.lines);
        EXPECT_TRUE(loaded == DecodedByImgLoad(c.handed));
        if (c.imgLoadsPicture) {
            EXPECT_TRUE(loaded == DecodedByImgLoad(c.file));
        }
    }
}

// The walk's chunk list and where it stops, in the bytes handed over.
TEST(PngChunks, TheWalkListsTheHandedChunksAndWhereItStopped)
{
    const Picture p = PictureOf(5, 5, 8, 3, 0, std::string("\x10", 1));
    const std::string text = Chunk("tEXt", std::string("a") + '\0' + "b");
    const std::string file = p.head + text + p.palette + p.before + text + p.pixels + text + p.end + "after";
    std::string kept;
    const PngChunks walk(file, kept);
    ASSERT_TRUE(walk.IsPng());
    const std::string& handed = walk.Handed();
    EXPECT_TRUE(handed == p.Whole() + "after");
    std::vector<std::string> types;
    size_t at = 8;
    for (const PngChunk& chunk : walk.Chunks()) {
        types.push_back(handed.substr(chunk.at + 4, 4));
        EXPECT_EQ(chunk.at, at);
        EXPECT_EQ(chunk.type, (static_cast<uint32_t>(static_cast<uint8_t>(handed[chunk.at + 4])) << 24 |
                               static_cast<uint32_t>(static_cast<uint8_t>(handed[chunk.at + 5])) << 16 |
                               static_cast<uint32_t>(static_cast<uint8_t>(handed[chunk.at + 6])) << 8 |
                               static_cast<uint8_t>(handed[chunk.at + 7])));
        at = static_cast<size_t>(chunk.End());
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "PLTE", "tRNS", "IDAT", "IDAT", "IEND"}));
    EXPECT_TRUE(walk.EndChunkSeen());
    EXPECT_EQ(walk.RestAt(), p.Whole().size());
    EXPECT_EQ(walk.ChunksLeftOut(), 3u);
    PngChunk cut;
    EXPECT_FALSE(walk.CutChunk(cut));

    // Cut short inside the first pixel data chunk: the walk stops there.
    const std::string shortFile = p.head + text + p.palette + p.pixels.substr(0, 20);
    std::string shortKept;
    const PngChunks shortWalk(shortFile, shortKept);
    EXPECT_TRUE(shortWalk.Handed() == p.head + p.palette + p.pixels.substr(0, 20));
    EXPECT_FALSE(shortWalk.EndChunkSeen());
    EXPECT_EQ(shortWalk.RestAt(), (p.head + p.palette).size());
    ASSERT_TRUE(shortWalk.CutChunk(cut));
    EXPECT_EQ(cut.type, PngChunkType("IDAT"));
    EXPECT_EQ(cut.at, shortWalk.RestAt());

    // Cut short in the last pixel data chunk's check value: its data is
    // whole, and the data checks read it once.
    const std::string checkCut = p.head + p.palette + p.pixels.substr(0, p.pixels.size() - 2);
    std::string checkCutKept;
    const PngChunks checkCutWalk(checkCut, checkCutKept);
    ASSERT_TRUE(checkCutWalk.CutChunk(cut));
    EXPECT_EQ(cut.type, PngChunkType("IDAT"));
    EXPECT_EQ(cut.DataAt() + cut.length, checkCut.size() - 2);
    EXPECT_EQ(PngDataExcess(checkCutWalk), "");
    EXPECT_EQ(PngCutShortBeforeItsPixels(checkCutWalk), "its IDAT chunk runs past the end of the file");

    // Not a PNG: nothing walked, handed as it is.
    const std::string gif = "GIF89a" + text;
    std::string unused;
    const PngChunks none(gif, unused);
    EXPECT_FALSE(none.IsPng());
    EXPECT_EQ(&none.Handed(), &gif);
    EXPECT_TRUE(none.Chunks().empty());
}

} // namespace png_chunks_test
