// PNGs cut short, or whose chunk lengths claim more than the file holds,
// through the game's image loader. The decoder used to read on past the end
// of such a file as if data were there: a chunk before the pixel data cut
// after its header made it skip that same chunk for ever at full speed
// (writing a warning each time). A file damaged before its pixel data is
// whole is refused at once with one line; one whose pixel data is whole
// loads with the pixels of the intact file. Every load runs under a bound of
// minutes that only a hang reaches; reaching it ends the program.
#include "support/HangGuard.h"
#include "support/LogLines.h"
#include "support/PngBytes.h"
#include "support/PngStreams.h"
#include "support/RenderFixture.h"

#include "engine/images/ImageFile.h"
#include "engine/images/ImageStream.h"
#include "engine/images/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every load takes a fraction of a second; only a hang reaches this.
constexpr std::chrono::minutes kHangBound{3};

std::string Zlib(const std::string& bytes)
{
    return ZlibCompressed(bytes, Z_BEST_COMPRESSION);
}

std::string Big32(uint32_t value)
{
    std::string bytes(4, '\0');
    PutBigEndian(bytes, 0, value);
    return bytes;
}

struct TestImage
{
    const char* name;
    int depth, colourType, interlace;
};

constexpr uint32_t kSide = 16;

const TestImage kImages[] = {
    {"Palette", 8, 3, 0},
    {"Rgb", 8, 2, 0},
    {"Grey16Interlaced", 16, 0, 1},
};

// An ancillary chunk kind with data valid for the image; those that must
// come before a palette go there.
struct ChunkKind
{
    const char* type;
    bool beforePalette;
    std::function<std::string(const TestImage&)> data;
};

std::vector<ChunkKind> AncillaryKinds()
{
    const auto same = [](std::string bytes) { return [bytes](const TestImage&) { return bytes; }; };
    std::string chrm;
    for (const uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u})
        chrm += Big32(v);
    return {
        {"tEXt", false, same(std::string("Comment\0cut short", 17))},
        {"zTXt", false, same(std::string("Comment\0\0", 9) + Zlib("a longer comment, packed"))},
        {"gAMA", true, same(Big32(45455))},
        {"cHRM", true, same(chrm)},
        {"sRGB", true, same(std::string(1, '\0'))},
        {"pHYs", false, same(Big32(2835) + Big32(2835) + '\1')},
        {"bKGD", false,
         [](const TestImage& im) {
             return im.colourType == 3 ? std::string(1, '\1') : im.colourType == 2 ? std::string("\0\1\0\2\0\3", 6)
                                                                                    : std::string("\0\7", 2);
         }},
        {"tIME", false, same(std::string("\x07\xea\x0c\x10\x0a\x00\x00", 7))},
        {"tRNS", false,
         [](const TestImage& im) {
             if (im.colourType == 3) {
                 std::string alpha;
                 for (int i = 0; i < 200; ++i)
                     alpha += static_cast<char>(i * 37);
                 return alpha;
             }
             return im.colourType == 2 ? std::string("\0\1\0\2\0\3", 6) : std::string("\0\7", 2);
         }},
    };
}

// A file and where its chunk of interest starts.
struct Layout
{
    std::string bytes;
    size_t chunkAt = 0;
};

// The image's file: header, the chunks before the palette, the palette,
// the chunks after it, the pixel data in two IDAT chunks, the chunks after
// them and the end. `mark` names the chunk of interest: "PLTE", "IDAT" (the
// second), "IEND" or the type of the one extra chunk, put before or after
// the pixel data.
Layout FileOf(const TestImage& im, const ChunkKind* extra, bool extraBefore, const std::string& mark)
{
    const std::string raw = PngRawRows(kSide, kSide, im.depth, im.colourType, im.interlace, 77);
    const std::string stream = Zlib(raw);
    Layout out;
    std::string& png = out.bytes;
    png.assign("\x89PNG\r\n\x1a\n", 8);
    AppendPngChunk(png, "IHDR",
                   Big32(kSide) + Big32(kSide) + static_cast<char>(im.depth) + static_cast<char>(im.colourType) +
                       '\0' + '\0' + static_cast<char>(im.interlace));
    const auto put = [&](const char* type, const std::string& data) {
        if (mark == type)
            out.chunkAt = png.size();
        AppendPngChunk(png, type, data);
    };
    const auto putExtra = [&](bool before, bool beforePalette) {
        if (extra && extraBefore == before && (!before || extra->beforePalette == beforePalette))
            put(extra->type, extra->data(im));
    };
    putExtra(true, true);
    if (im.colourType == 3) {
        std::string palette;
        for (int i = 0; i < 256; ++i)
            palette += std::string{static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i * 7)};
        put("PLTE", palette);
    }
    putExtra(true, false);
    AppendPngChunk(png, "IDAT", stream.substr(0, stream.size() / 2));
    put("IDAT", stream.substr(stream.size() / 2));
    putExtra(false, false);
    put("IEND", std::string());
    return out;
}

uint32_t LengthAt(const std::string& png, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(png[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(png[at + 2])) << 8 | static_cast<uint8_t>(png[at + 3]);
}

// A way to damage the chunk at `at`; empty when it does not apply.
struct Damage
{
    const char* name;
    std::function<std::string(const std::string& png, size_t at)> apply;
};

std::vector<Damage> Damages()
{
    const auto withLength = [](std::function<uint32_t(uint32_t)> change) {
        return [change](const std::string& png, size_t at) {
            std::string bytes = png;
            PutBigEndian(bytes, at, change(LengthAt(png, at)));
            return bytes;
        };
    };
    return {
        {"CutAfterItsHeader", [](const std::string& png, size_t at) { return png.substr(0, at + 8); }},
        {"CutInItsData",
         [](const std::string& png, size_t at) {
             const uint32_t length = LengthAt(png, at);
             return length < 2 ? std::string() : png.substr(0, at + 8 + length / 2);
         }},
        {"CutInItsCheckValue",
         [](const std::string& png, size_t at) { return png.substr(0, at + 8 + LengthAt(png, at) + 2); }},
        {"LengthOneTooLong", withLength([](uint32_t length) { return length + 1; })},
        {"LengthTopByteOne", withLength([](uint32_t length) { return length | 0x01000000u; })},
        {"LengthOf2GB", withLength([](uint32_t) { return 0x7FFFFFF0u; })},
    };
}

// The lines about the file: "image <path> ...".
std::vector<std::string> LinesAbout(const LogLines& log, const std::string& path)
{
    std::vector<std::string> lines;
    for (const std::string& line : log.lines)
        if (line.rfind("image " + path + " ", 0) == 0)
            lines.push_back(line);
    return lines;
}

// Loads the file at path under the hang watch; the pixels, empty when
// nothing loaded, and the lines about it.
struct Loaded
{
    bool loaded = false;
    std::vector<uint32_t> pixels;
    std::vector<std::string> lines;
};

Loaded LoadWatched(const std::string& path)
{
    LogLines log;
    Loaded out;
    {
        HangGuard watch("loading " + path, kHangBound);
        SDL_Surface* s = LoadImageSurface(path);
        out.loaded = s != nullptr;
        if (s)
            out.pixels = RgbaPixelsOf(s);
        SDL_FreeSurface(s);
    }
    out.lines = LinesAbout(log, path);
    return out;
}

// One damaged file: refused with one line naming it when the damage is
// before the end of the pixel data, else loading with the intact pixels.
void ExpectLoadOf(const std::string& path, const std::string& bytes, bool pixelDataWhole,
                  const std::vector<uint32_t>& intact)
{
    ASSERT_TRUE(WriteTextFile(path, bytes));
    const Loaded got = LoadWatched(path);
    if (pixelDataWhole) {
        EXPECT_TRUE(got.loaded) << ::testing::PrintToString(got.lines);
        EXPECT_EQ(got.pixels, intact);
        EXPECT_TRUE(got.lines.empty()) << ::testing::PrintToString(got.lines);
    } else {
        EXPECT_FALSE(got.loaded);
        ASSERT_EQ(got.lines.size(), 1u) << ::testing::PrintToString(got.lines);
        EXPECT_EQ(got.lines[0].rfind("image " + path + " can't be decoded: ", 0), 0u) << got.lines[0];
    }
}

// Every chunk the decoder reads before the pixels, the pixel data itself
// and the chunks after it, each damaged every way, in palette, RGB and
// 16-bit interlaced grey images.
TEST(PngCutShort, DamageBeforeThePixelDataIsRefusedAtOnceAndAfterItLoads)
{
    RenderFixture fx(4, 4);
    const std::vector<ChunkKind> kinds = AncillaryKinds();
    const std::vector<Damage> damages = Damages();
    int refused = 0;
    int loaded = 0;
    for (const TestImage& im : kImages) {
        SCOPED_TRACE(im.name);
        // Where the chunk is, whether the decoder needs what comes after it
        // for the pixels, and the file.
        struct Placed
        {
            std::string name;
            bool beforePixelsEnd;
            Layout file;
        };
        std::vector<Placed> placed;
        for (const ChunkKind& kind : kinds) {
            placed.push_back({std::string(kind.type) + "BeforeThePixels", true, FileOf(im, &kind, true, kind.type)});
            placed.push_back({std::string(kind.type) + "AfterThePixels", false, FileOf(im, &kind, false, kind.type)});
        }
        if (im.colourType == 3)
            placed.push_back({"PLTE", true, FileOf(im, nullptr, false, "PLTE")});
        placed.push_back({"SecondIDAT", true, FileOf(im, nullptr, false, "IDAT")});
        placed.push_back({"IEND", false, FileOf(im, nullptr, false, "IEND")});
        for (const Placed& p : placed) {
            SCOPED_TRACE(p.name);
            const std::string stem = std::string("assets/") + im.name + "-" + p.name;
            ASSERT_TRUE(WriteTextFile(stem + ".png", p.file.bytes));
            const Loaded intact = LoadWatched(stem + ".png");
            ASSERT_TRUE(intact.loaded) << ::testing::PrintToString(intact.lines);
            ASSERT_EQ(intact.pixels.size(), size_t(kSide * kSide));
            for (const Damage& d : damages) {
                const std::string bytes = d.apply(p.file.bytes, p.file.chunkAt);
                if (bytes.empty())
                    continue;
                SCOPED_TRACE(d.name);
                ExpectLoadOf(stem + "-" + d.name + ".png", bytes, !p.beforePixelsEnd, intact.pixels);
                ++(p.beforePixelsEnd ? refused : loaded);
            }
        }
    }
    // Every kind, place and damage was tried: six damages of nine kinds in
    // three images, but for a cut in the data of one byte (sRGB, and the
    // palette image's bKGD), before and after the pixels; the palette and
    // the second IDAT; the end chunk (no data to cut in).
    const int eachPlace = 3 * 9 * 6 - 3 - 1;
    EXPECT_EQ(refused, eachPlace + 6 + 3 * 6);
    EXPECT_EQ(loaded, eachPlace + 3 * 5);
}

// A shipped picture whose palette has a tRNS chunk before its pixels.
std::string ShippedPictureWithTransparency()
{
    std::string bytes = ReadTextFile(std::string(RZ_SOURCE_DIR) + "/assets/pictures/penguinprev.png");
    EXPECT_FALSE(bytes.empty());
    return bytes;
}

size_t FirstChunk(const std::string& png, const char* type)
{
    for (size_t at = 8; at + 8 <= png.size(); at += 12 + LengthAt(png, at))
        if (png.compare(at + 4, 4, type) == 0)
            return at;
    ADD_FAILURE() << "no " << type << " chunk";
    return 8;
}

TEST(PngCutShort, AShippedPictureDamagedInItsTransparencyIsRefusedAtOnce)
{
    RenderFixture fx(4, 4);
    const std::string picture = ShippedPictureWithTransparency();
    const size_t trns = FirstChunk(picture, "tRNS");
    ASSERT_LT(trns, FirstChunk(picture, "IDAT"));
    ASSERT_TRUE(WriteTextFile("assets/picture.png", picture));
    const Loaded intact = LoadWatched("assets/picture.png");
    ASSERT_TRUE(intact.loaded);
    for (const Damage& d : Damages()) {
        const std::string bytes = d.apply(picture, trns);
        if (bytes.empty())
            continue;
        SCOPED_TRACE(d.name);
        ExpectLoadOf(std::string("assets/picture-") + d.name + ".png", bytes, false, intact.pixels);
    }
    // Cut in its last IDAT's check value, and after it: the same as ever.
    const size_t end = FirstChunk(picture, "IEND");
    ExpectLoadOf("assets/picture-cut-in-pixels.png", picture.substr(0, end - 2), false, intact.pixels);
    ExpectLoadOf("assets/picture-cut-in-end.png", picture.substr(0, end + 6), true, intact.pixels);
}

// The game's path: image files decoded ahead of time on workers, then
// taken as textures. The one damaged before its pixels gives no texture
// and one line; the one cut after its pixels gives its texture.
TEST(PngCutShort, TexturesDecodedAheadOfTimeFareTheSame)
{
    RenderFixture fx(4, 4);
    const std::string picture = ShippedPictureWithTransparency();
    const size_t trns = FirstChunk(picture, "tRNS");
    const size_t end = FirstChunk(picture, "IEND");
    const struct
    {
        const char* name;
        std::string bytes;
        bool loads;
    } files[] = {
        {"cut-in-trns.png", picture.substr(0, trns + 8), false},
        {"long-trns.png", Damages()[4].apply(picture, trns), false},
        {"cut-in-end.png", picture.substr(0, end + 6), true},
        {"whole.png", picture, true},
    };
    std::vector<std::string> names;
    for (const auto& f : files) {
        ASSERT_TRUE(WriteTextFile(std::string("assets/") + f.name, f.bytes));
        names.push_back(f.name);
    }
    LogLines log;
    {
        HangGuard watch("decoding textures ahead of time", kHangBound);
        TImageLoadScope scope;
        const std::unique_ptr<TImagePrefetch> prefetch = PrefetchTextureFiles(names);
        for (const auto& f : files) {
            SCOPED_TRACE(f.name);
            const TexturePtr texture = LoadTextureCached(f.name);
            EXPECT_EQ(static_cast<bool>(texture), f.loads);
            if (texture) {
                EXPECT_GT(texture->Width(), 0);
            }
            const std::vector<std::string> lines = LinesAbout(log, std::string("assets/") + f.name);
            if (f.loads) {
                EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
            } else {
                ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(log.lines);
                EXPECT_NE(lines[0].find(" can't be decoded: "), std::string::npos) << lines[0];
            }
        }
    }
}

// The stream alone, under the decoder, without the loader's checks: a PNG
// whose text chunk is cut after its header is given up at once (the
// decoder finds zeros past the end, never its last read again); a partial
// read keeps the file's bytes and counts what it read; a JPEG cut short,
// which its reader ends by itself, decodes as over SDL's own stream.
TEST(PngCutShort, TheDecodersStreamNeverGivesStaleBytesPastTheEnd)
{
    RenderFixture fx(4, 4);
    const TestImage& im = kImages[0];
    const ChunkKind text = AncillaryKinds()[0];
    const Layout file = FileOf(im, &text, true, "tEXt");
    for (const Damage& d : Damages()) {
        const std::string bytes = d.apply(file.bytes, file.chunkAt);
        // A text chunk claiming 2 GB would be allocated (the loader never
        // hands the decoder one: PngCutShort.h).
        if (bytes.empty() || std::string(d.name) == "LengthOf2GB")
            continue;
        SCOPED_TRACE(d.name);
        HangGuard watch(std::string("decoding a PNG damaged by ") + d.name, kHangBound);
        SDL_Surface* s = IMG_LoadTyped_RW(ImageStream(bytes), 1, "PNG");
        EXPECT_EQ(s, nullptr);
        SDL_FreeSurface(s);
    }

    const std::string ten = "0123456789";
    SDL_RWops* rw = ImageStream(ten);
    ASSERT_NE(rw, nullptr);
    char words[3][4];
    std::memset(words, 'x', sizeof words);
    EXPECT_EQ(SDL_RWread(rw, words, 4, 3), 2u);
    EXPECT_EQ(std::string(&words[0][0], 12), std::string("0123456789") + '\0' + '\0');
    std::memset(words, 'x', sizeof words);
    EXPECT_EQ(SDL_RWread(rw, words, 1, 4), 0u);
    EXPECT_EQ(std::string(&words[0][0], 4), std::string(4, '\0'));
    SDL_RWclose(rw);

    RenderFixture::WriteJpg("whole.jpg", 64, 48, Rgba{200, 40, 90, 255});
    const std::string jpeg = ReadTextFile("assets/whole.jpg");
    ASSERT_GT(jpeg.size(), 200u);
    int decoded = 0;
    for (size_t size = jpeg.size(); size > 100; size = size * 3 / 4) {
        SCOPED_TRACE(size);
        const std::string cut = jpeg.substr(0, size);
        SDL_Surface* plain = IMG_LoadTyped_RW(SDL_RWFromConstMem(cut.data(), static_cast<int>(cut.size())), 1, "JPG");
        SDL_Surface* ours = IMG_LoadTyped_RW(ImageStream(cut), 1, "JPG");
        EXPECT_EQ(ours != nullptr, plain != nullptr);
        if (ours && plain) {
            EXPECT_EQ(RgbaPixelsOf(ours), RgbaPixelsOf(plain));
            ++decoded;
        }
        SDL_FreeSurface(plain);
        SDL_FreeSurface(ours);
    }
    EXPECT_GE(decoded, 1);
}

} // namespace
