// Image files whose header claims a huge size are refused before anything is
// decoded, on every way the engine loads an image: a texture by name, a
// colour and mask pair, a system cursor, a drawn one. So are files that are
// no PNG or JPEG, and files holding more data than their size can need: a
// PNG stream going on past its rows (longer than the image can need, or
// within that but inflating past the rows), a JPEG sending the same scan
// again or whose scans walk its blocks hundreds of times. Each file is
// logged once, however often it is asked for. An image at the bound still
// loads, and so does every valid PNG however wastefully it is compressed, a
// PNG carrying any amount of compressed text (which the decoder is not
// handed), every progressive JPEG real encoders write, and every image the
// game ships; a PNG stream that breaks or ends short of its rows, and a JPEG
// from a scan header the decoder refuses on, are left to the decoder.
#include "support/JpegScans.h"
#include "support/LogLines.h"
#include "support/PngBytes.h"
#include "support/PngStreams.h"
#include "support/RenderFixture.h"

#include "engine/draw/Cursors.h"
#include "engine/images/ImageData.h"
#include "engine/images/ImageFile.h"
#include "engine/images/PngChunks.h"
#include "engine/images/JpegScans.h"
#include "engine/images/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// A good small PNG whose header, with a valid check value, declares w x h.
std::string PngClaiming(int w, int h)
{
    RenderFixture::WritePng("source.png", 2, 2, [](int, int) { return Rgba{1, 2, 3, 255}; });
    std::string bytes = ReadTextFile("assets/source.png");
    PutBigEndian(bytes, 16, static_cast<uint32_t>(w), 4);
    PutBigEndian(bytes, 20, static_cast<uint32_t>(h), 4);
    PutBigEndian(bytes, 29, PngChunkCrc(bytes, 12, 17), 4);
    return bytes;
}

// A good small JPEG whose frame header declares w x h.
std::string JpegClaiming(int w, int h)
{
    RenderFixture::WriteJpg("source.jpg", 2, 2, Rgba{9, 9, 9, 255});
    std::string bytes = ReadTextFile("assets/source.jpg");
    for (size_t at = 2; at + 9 < bytes.size();) {
        const uint8_t marker = static_cast<uint8_t>(bytes[at + 1]);
        if (marker == 0xC0 || marker == 0xC2) {
            PutBigEndian(bytes, at + 5, static_cast<uint32_t>(h), 2);
            PutBigEndian(bytes, at + 7, static_cast<uint32_t>(w), 2);
            return bytes;
        }
        at += 2 + (static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]));
    }
    ADD_FAILURE() << "no frame header in the JPEG";
    return bytes;
}

struct ImageCase
{
    const char* name;
    std::function<std::string()> bytes;
    // What the log line about the file says.
    const char* logged;
    // The decoder is handed the file (and finds it damaged).
    bool decoded = false;
};

class ImageBoundsTest : public ::testing::TestWithParam<ImageCase>
{
};

TEST_P(ImageBoundsTest, RefusedOnEveryLoadPathBeforeDecodingAndLoggedOnce)
{
    RenderFixture fx(4, 4);
    const std::string bytes = GetParam().bytes();
    RenderFixture::WritePng("mask.png", 2, 2, [](int, int) { return Rgba{255, 255, 255, 255}; });
    RenderFixture::WritePng("colour.png", 2, 2, [](int, int) { return Rgba{255, 0, 0, 255}; });

    const std::string imageBound = std::to_string(kMaxImageSide) + "x" + std::to_string(kMaxImageSide);
    const std::string cursorBound = std::to_string(kMaxCursorSide) + "x" + std::to_string(kMaxCursorSide);
    const struct
    {
        const char* name;
        // Loads the image of that name (under assets/); true when it gives one.
        std::function<bool(const std::string&)> loads;
        // The bound a size is refused by on this path.
        const std::string& bound;
        // Good files the path decodes besides (a pair's other image).
        size_t others;
    } paths[] = {
        {"Surface",
         [](const std::string& name) {
             SDL_Surface* s = LoadImageSurface("assets/" + name);
             SDL_FreeSurface(s);
             return s != nullptr;
         },
         imageBound, 0},
        {"Texture", [](const std::string& name) { return static_cast<bool>(LoadTextureCached(name)); }, imageBound, 0},
        {"MaskOfAPair",
         [](const std::string& name) { return static_cast<bool>(LoadMaskedTextureCached("colour.png", name, true)); },
         imageBound, 1},
        {"ColourOfAPair",
         [](const std::string& name) { return static_cast<bool>(LoadMaskedTextureCached(name, "mask.png", true)); },
         imageBound, 1},
        {"SystemCursor",
         [](const std::string& name) {
             SDL_Cursor* c = CreateHardwareCursor(name, 0, 0);
             if (c)
                 SDL_FreeCursor(c);
             return c != nullptr;
         },
         cursorBound, 0},
        {"DrawnCursor",
         [](const std::string& name) {
             WriteTextFile("assets/drawn.xml",
                           "<cursors><cursor name=\"default\" filename=\"" + name + "\"/></cursors>");
             TGameCursors cursors;
             cursors.Load("drawn.xml");
             const TGameCursor* drawn = cursors.Find("default");
             return drawn && drawn->HasImage();
         },
         imageBound, 0},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.name);
        // A file is logged once: each path is given its own.
        const std::string name = std::string("hostile-") + p.name + ".png";
        ASSERT_TRUE(WriteTextFile("assets/" + name, bytes));
        LogLines log;
        const size_t decodedBefore = ImageFilesDecoded();
        EXPECT_FALSE(p.loads(name));
        const size_t decoded = GetParam().decoded ? 1 : 0;
        EXPECT_EQ(ImageFilesDecoded() - decodedBefore, p.others + decoded);
        // Asked for again, it gives nothing at once and without a line.
        EXPECT_FALSE(p.loads(name));
        EXPECT_EQ(ImageFilesDecoded() - decodedBefore, 2 * p.others + decoded);

        // A size past every bound is told with the bound of the path.
        std::string logged = GetParam().logged;
        const size_t bound = logged.find(imageBound);
        if (bound != std::string::npos)
            logged.replace(bound, imageBound.size(), p.bound);
        const std::string about = "image assets/" + name + " ";
        std::vector<std::string> lines;
        for (const std::string& line : log.lines)
            if (line.rfind(about, 0) == 0)
                lines.push_back(line);
        EXPECT_EQ(lines.size(), 1u) << ::testing::PrintToString(log.lines);
        if (!lines.empty()) {
            EXPECT_NE(lines[0].find(logged), std::string::npos) << lines[0];
        }
    }
}

// The cursor of the report: a 64x64 PNG whose data goes on for 204 KB.
constexpr uint64_t kRunOnCursorBytes = 204 << 10;

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageBoundsTest,
    ::testing::Values(
        ImageCase{"PngHuge", [] { return PngClaiming(30000, 30000); }, "refused: 30000x30000 is larger than 8192x8192"},
        ImageCase{"PngTooWide", [] { return PngClaiming(8193, 8193); }, "refused: 8193x8193 is larger than 8192x8192"},
        ImageCase{"PngTooTall", [] { return PngClaiming(2, 65535); }, "refused: 2x65535 is larger than 8192x8192"},
        ImageCase{"JpegTooLarge", [] { return JpegClaiming(9000, 9000); },
                  "refused: 9000x9000 is larger than 8192x8192"},
        ImageCase{"Bitmap",
                  [] {
                      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_ARGB8888);
                      SDL_SaveBMP(s, "assets/source.bmp");
                      SDL_FreeSurface(s);
                      return ReadTextFile("assets/source.bmp");
                  },
                  "refused: not a PNG or JPEG image"},
        ImageCase{"CutHeader", [] { return PngClaiming(2, 2).substr(0, 20); }, "refused: not a PNG or JPEG image"},
        // Cut short before its pixel data: refused before decoding.
        ImageCase{"CutShort", [] { return PngClaiming(2, 2).substr(0, 40); },
                  "can't be decoded: the file ends in a chunk's header before its pixel data"},
        // Whole chunks, damaged pixel data: refused by the decoder.
        ImageCase{"DamagedData",
                  [] {
                      std::string bytes = PngClaiming(2, 2);
                      bytes[bytes.find("IDAT") + 6] ^= 0x55;
                      return bytes;
                  },
                  "can't be decoded", true},
        // A valid 16x16 PNG whose stream goes on with 8 MB of zeros past its
        // rows (gigabytes inflated).
        ImageCase{"PngDataRunningOn8MB", [] { return RunOnPng(16, 16, 8 << 20); },
                  "bytes of pixel data, more than a 16x16 image can need (1914)"},
        ImageCase{"PngCursorDataRunningOn", [] { return RunOnPng(64, 64, kRunOnCursorBytes); },
                  "bytes of pixel data, more than a 64x64 image can need ("},
        // No more data than a 256x256 image can need, but 306 MB of zeros.
        ImageCase{"PngDataRunningOnWithinItsNeed",
                  [] { return RunOnPng(256, 256, PngPixelDataNeed(256, 256, 8, 6, 0) - 64); },
                  "refused: its pixel data inflates past the 256x256 image's size (262400 bytes)"},
        // Each scan after the third walks every block again.
        ImageCase{"JpegRepeatingItsScans", [] { return GreyJpeg(256, 256, true, RepeatedAcScans(1000)); },
                  "refused: scan 3 sends again what an earlier scan sent"},
        // Every bit of every coefficient in a scan of its own, nothing sent
        // twice: each AC scan walks every block of its component again.
        ImageCase{"JpegWalkingItsBlocksInEveryBitScans",
                  [] {
                      const JpegFrame frame = JpegFrameOf(256, 256, 4);
                      return ZeroJpeg(frame, EveryBitScans(frame));
                  },
                  "refused: its 3529 scans walk the image's blocks 883 times, more than 64"},
        ImageCase{"GreyJpegWalkingItsBlocksInEveryBitScans",
                  [] {
                      const JpegFrame frame = JpegFrameOf(200, 120, 1);
                      return ZeroJpeg(frame, EveryBitScans(frame));
                  },
                  "refused: its 883 scans walk the image's blocks 883 times, more than 64"}),
    [](const ::testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

// A 16x16 PNG carrying a hundred text chunks that would inflate to 8 MB each
// while its header is read: the decoder is not handed them, and the file
// loads at the cost of the same image without them.
TEST(ImageBounds, PngPackedTextIsLeftOutAndLoads)
{
    RenderFixture fx(4, 4);
    const std::string plain = PngWithPackedText(0, 0);
    const std::string packed = PngWithPackedText(100, 8000000);
    ASSERT_GT(packed.size(), plain.size() + 100 * 7000);
    std::string kept;
    EXPECT_EQ(PngWithOnlyPixelChunks(packed, kept), plain);
    ASSERT_TRUE(WriteTextFile("assets/plain.png", plain));
    ASSERT_TRUE(WriteTextFile("assets/packed.png", packed));
    uint64_t inflated[2] = {};
    int i = 0;
    for (const char* path : {"assets/plain.png", "assets/packed.png"}) {
        SCOPED_TRACE(path);
        LogLines log;
        const size_t decodedBefore = ImageFilesDecoded();
        const uint64_t inflatedBefore = PngPixelBytesInflated();
        SDL_Surface* s = LoadImageSurface(path);
        inflated[i++] = PngPixelBytesInflated() - inflatedBefore;
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, 16);
        EXPECT_EQ(ImageFilesDecoded(), decodedBefore + 1);
        EXPECT_TRUE(log.lines.empty()) << ::testing::PrintToString(log.lines);
        SDL_FreeSurface(s);
    }
    EXPECT_EQ(inflated[1], inflated[0]);
}

TEST(ImageBounds, ImagesAtTheBoundLoad)
{
    RenderFixture fx(4, 4);
    RenderFixture::WritePng("wide.png", kMaxImageSide, 1, [](int x, int) { return Rgba{uint8_t(x), 0, 0, 255}; });
    RenderFixture::WriteJpg("tall.jpg", 8, kMaxImageSide, Rgba{0, 0, 200, 255});
    TexturePtr wide = LoadTextureCached("wide.png");
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->Width(), kMaxImageSide);
    TexturePtr tall = LoadTextureCached("tall.jpg");
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->Height(), kMaxImageSide);
    int w = 0;
    int h = 0;
    ASSERT_TRUE(ReadImageSize(ReadTextFile("assets/tall.jpg"), w, h));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, kMaxImageSide);
}

// Every PNG format, interlaced or not, from one pixel up, compressed the
// most wasteful ways encoders write: stored blocks of 64 KB and of 16 KB, a
// stored block per row, one 9-bit code per byte. Each loads at its size.
TEST(ImageBounds, EveryPngFormatLoadsHoweverWastefullyCompressed)
{
    RenderFixture fx(4, 4);
    const struct
    {
        int colourType;
        std::vector<int> depths;
    } formats[] = {{0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    const struct
    {
        uint32_t w, h;
    } sizes[] = {{1, 1}, {3, 2}, {33, 17}, {1, 300}, {300, 1}, {9, 9}, {257, 130}};
    int loaded = 0;
    for (const auto& format : formats) {
        for (const int depth : format.depths) {
            for (const int interlace : {0, 1}) {
                for (const auto& size : sizes) {
                    const std::string raw =
                        PngRawRows(size.w, size.h, depth, format.colourType, interlace, size.w * 31 + size.h);
                    const uint64_t bits = static_cast<uint64_t>(depth) * (format.colourType == 2   ? 3
                                                                          : format.colourType == 4 ? 2
                                                                          : format.colourType == 6 ? 4
                                                                                                   : 1);
                    std::vector<std::pair<const char*, std::string>> streams = {
                        {"stored 64 KB", ZlibStored(raw, 65535)},
                        {"stored 16 KB", ZlibStored(raw, 16384)},
                        {"literals", ZlibLiteralsOnly(raw)}};
                    if (interlace == 0)
                        streams.push_back({"stored rows", ZlibStored(raw, 1 + (size.w * bits + 7) / 8)});
                    for (const auto& [encoding, stream] : streams) {
                        SCOPED_TRACE(::testing::Message() << "colour type " << format.colourType << ", depth "
                                                          << depth << ", interlace " << interlace << ", " << size.w
                                                          << "x" << size.h << ", " << encoding);
                        ASSERT_TRUE(WriteTextFile("assets/format.png", PngOfStream(size.w, size.h, depth,
                                                                                   format.colourType, interlace,
                                                                                   stream)));
                        SDL_Surface* s = LoadImageSurface("assets/format.png");
                        ASSERT_NE(s, nullptr);
                        EXPECT_EQ(s->w, static_cast<int>(size.w));
                        EXPECT_EQ(s->h, static_cast<int>(size.h));
                        SDL_FreeSurface(s);
                        ++loaded;
                    }
                }
            }
        }
    }
    EXPECT_EQ(loaded, 15 * 2 * 7 * 3 + 15 * 7);
}

// A 1024x1024 PNG of 4.7 MB, no more data than its size can need, whose
// stream goes on past its rows for 4.8 GB of zeros: the check inflates one
// byte past the rows, and the decoder is not handed the file.
TEST(ImageBounds, LargePngRunningOnWithinItsNeedIsInflatedOnlyToItsSize)
{
    RenderFixture fx(4, 4);
    const std::string bytes = RunOnPng(1024, 1024, 4700000);
    ASSERT_TRUE(WriteTextFile("assets/runon.png", bytes));
    ASSERT_LE(bytes.size(), PngPixelDataNeed(1024, 1024, 8, 6, 0));
    const uint64_t rows = 1024 * (1 + 4 * 1024);
    LogLines log;
    const size_t decodedBefore = ImageFilesDecoded();
    const uint64_t inflatedBefore = PngPixelBytesInflated();
    EXPECT_FALSE(static_cast<bool>(LoadTextureCached("runon.png")));
    EXPECT_EQ(ImageFilesDecoded(), decodedBefore);
    EXPECT_EQ(PngPixelBytesInflated() - inflatedBefore, rows + 1);
    EXPECT_EQ(log.Count("image assets/runon.png refused: its pixel data inflates past the 1024x1024 image's size (" +
                        std::to_string(rows) + " bytes)"),
              1)
        << ::testing::PrintToString(log.lines);
}

// Pixel data streams of a 16x16 PNG put together as the decoder reads them.
// One that ends at the rows loads, however it is cut into chunks and
// whatever follows its end; one that gives a byte more than the rows is
// refused before decoding; one that breaks or ends short of the rows goes
// to the decoder, which reads no further than that and decides as it does
// alone (a wrong check value or damage after the rows it takes when they
// come in a later chunk).
TEST(ImageBounds, PngStreamsNotRunningOnAreLeftToTheDecoder)
{
    RenderFixture fx(4, 4);
    const std::string raw = PngRawRows(16, 16, 8, 6, 0, 5);
    const std::string stream = ZlibStored(raw, 65535);
    // The rows in a block that is not the last.
    const std::string rows = kZlibHeader + DeflateStoredBlock(raw, false);
    const auto idats = [](const std::vector<std::string>& datas) {
        std::string chunks;
        for (const std::string& data : datas)
            AppendPngChunk(chunks, "IDAT", data);
        return chunks;
    };
    std::vector<std::string> pieces;
    for (size_t at = 0; at < stream.size(); at += 7)
        pieces.push_back(stream.substr(at, 7));
    std::string text;
    AppendPngChunk(text, "tEXt", std::string("Comment") + '\0' + "after the pixel data");
    const std::string pastInALaterChunk = ZlibStored(raw + std::string(100, '\0'), 65535);
    enum class Outcome { Loads, Refused, DecoderDecides };
    const struct
    {
        const char* name;
        std::string chunks;
        Outcome outcome;
    } cases[] = {
        {"EndsAtItsRows", idats({stream}), Outcome::Loads},
        {"TrailingBytesAfterItsEnd", idats({stream + "trailing bytes"}), Outcome::Loads},
        {"SecondStreamAfterItsEnd", idats({stream, ZlibOfZeros(200000)}), Outcome::Loads},
        {"InChunksOf7Bytes", idats(pieces), Outcome::Loads},
        {"FlushesAfterItsRows",
         idats({rows + DeflateStoredBlock("", false) + DeflateStoredBlock("", false) + DeflateStoredBlock("", true) +
                ZlibCheckValue(raw)}),
         Outcome::Loads},
        {"RunningOnAfterAnotherChunk", idats({stream}) + text + idats({ZlibOfZeros(200000)}), Outcome::Loads},
        {"ShortOfItsRows", idats({ZlibStored(raw.substr(0, raw.size() - 65), 65535)}), Outcome::DecoderDecides},
        {"EndMissing", idats({rows + DeflateStoredBlock("", false)}), Outcome::DecoderDecides},
        {"WrongCheckValue", idats({rows + DeflateStoredBlock("", true) + std::string(4, '\0')}),
         Outcome::DecoderDecides},
        {"WrongCheckValueInALaterChunk", idats({rows + DeflateStoredBlock("", true), std::string(4, '\0')}),
         Outcome::DecoderDecides},
        // A block of the type no block has.
        {"DamagedAfterItsRows", idats({rows + "\x07"}), Outcome::DecoderDecides},
        {"DamagedAfterItsRowsInALaterChunk", idats({rows, "\x07"}), Outcome::DecoderDecides},
        {"OneBytePastItsRows", idats({ZlibStored(raw + '\0', 65535)}), Outcome::Refused},
        {"PastItsRowsInALaterChunk",
         idats({pastInALaterChunk.substr(0, rows.size()), pastInALaterChunk.substr(rows.size())}),
         Outcome::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = PngOfChunks(16, 16, 8, 6, 0, c.chunks);
        const std::string path = std::string("assets/stream-") + c.name + ".png";
        ASSERT_TRUE(WriteTextFile(path, bytes));
        LogLines log;
        const size_t decodedBefore = ImageFilesDecoded();
        const uint64_t inflatedBefore = PngPixelBytesInflated();
        SDL_Surface* s = LoadImageSurface(path);
        const uint64_t inflated = PngPixelBytesInflated() - inflatedBefore;
        const int refusals = log.Count("image " + path + " refused: its pixel data inflates past the 16x16 image's "
                                       "size (1040 bytes)");
        if (c.outcome == Outcome::Refused) {
            EXPECT_EQ(s, nullptr);
            EXPECT_EQ(ImageFilesDecoded(), decodedBefore);
            EXPECT_EQ(inflated, raw.size() + 1);
            EXPECT_EQ(refusals, 1) << ::testing::PrintToString(log.lines);
        } else {
            EXPECT_EQ(ImageFilesDecoded(), decodedBefore + 1);
            EXPECT_LE(inflated, raw.size());
            EXPECT_EQ(log.Count("refused"), 0) << ::testing::PrintToString(log.lines);
            // What the decoder gives the same bytes by itself.
            SDL_Surface* alone = IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())),
                                                  1, "PNG");
            EXPECT_EQ(s != nullptr, alone != nullptr);
            if (c.outcome == Outcome::Loads) {
                EXPECT_NE(s, nullptr);
            }
            if (s && alone) {
                EXPECT_EQ(s->w, alone->w);
                EXPECT_EQ(s->h, alone->h);
            }
            SDL_FreeSurface(alone);
        }
        SDL_FreeSurface(s);
    }
}

TEST(ImageBounds, ProgressiveAndSequentialJpegsLoad)
{
    RenderFixture fx(4, 4);
    for (const bool progressive : {true, false}) {
        SCOPED_TRACE(progressive);
        const std::vector<JpegScan> script = progressive ? ValidProgression() : std::vector<JpegScan>{{0, 63, 0, 0}};
        ASSERT_TRUE(WriteTextFile("assets/scans.jpg", GreyJpeg(72, 40, progressive, script)));
        SDL_Surface* s = LoadImageSurface("assets/scans.jpg");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, 72);
        EXPECT_EQ(s->h, 40);
        SDL_FreeSurface(s);
    }
}

// Progressive JPEGs real encoders write (tests/fixtures/engine/jpeg: every
// sampling, grey, CMYK, restart markers, arithmetic coding, scripts of a few
// dozen scans) load through the loader, none refused, with the pixels of
// their sequential twins.
TEST(ImageBounds, ProgressiveJpegsOfRealEncodersLoadAsTheirSequentialTwins)
{
    RenderFixture fx(4, 4);
    const struct
    {
        const char* progressive;
        const char* sequential;
    } cases[] = {
        {"s420-progressive", "s420-sequential"},
        {"s422-progressive", "s422-sequential"},
        {"s444-progressive", "s444-sequential"},
        {"s411-progressive", "s411-sequential"},
        {"grey-progressive", "grey-sequential"},
        {"s420-restart-progressive", "s420-sequential"},
        {"s420-arithmetic-progressive", "s420-sequential"},
        {"s420-script38-progressive", "s420-sequential"},
        {"grey-script25-progressive", "grey-sequential"},
        {"cmyk-progressive", "cmyk-sequential"},
    };
    const auto load = [](const std::string& name) {
        SDL_Surface* decoded = LoadImageSurface(FixturePath("engine/jpeg/" + name + ".jpg"));
        SDL_Surface* argb = decoded ? SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        SDL_FreeSurface(decoded);
        return argb;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progressive);
        LogLines log;
        SDL_Surface* progressive = load(c.progressive);
        SDL_Surface* sequential = load(c.sequential);
        ASSERT_NE(progressive, nullptr) << ::testing::PrintToString(log.lines);
        ASSERT_NE(sequential, nullptr) << ::testing::PrintToString(log.lines);
        EXPECT_EQ(log.Count("refused"), 0) << ::testing::PrintToString(log.lines);
        EXPECT_EQ(progressive->w, 61);
        EXPECT_EQ(progressive->h, 37);
        ASSERT_EQ(progressive->w, sequential->w);
        ASSERT_EQ(progressive->h, sequential->h);
        int differing = 0;
        for (int y = 0; y < progressive->h; ++y) {
            const auto* a = static_cast<const uint8_t*>(progressive->pixels) + y * progressive->pitch;
            const auto* b = static_cast<const uint8_t*>(sequential->pixels) + y * sequential->pitch;
            differing += std::memcmp(a, b, static_cast<size_t>(progressive->w) * 4) != 0;
        }
        EXPECT_EQ(differing, 0) << "rows differing";
        SDL_FreeSurface(progressive);
        SDL_FreeSurface(sequential);
    }
}

// What a JPEG's scans send, found as the decoder finds its markers.
TEST(ImageBounds, JpegScansThatSendAgainWhatWasSentAreFound)
{
    const auto insertBefore = [](std::string jpeg, int scan, const std::string& bytes) {
        size_t at = 0;
        for (int i = 0; i < scan; ++i)
            at = jpeg.find("\xff\xda", at + 1);
        return at == std::string::npos ? std::string() : jpeg.insert(at, bytes);
    };
    const std::string repeated = GreyJpeg(64, 64, true, RepeatedAcScans(2));
    // The header of the AC scan and its data, as the body of an APP1 segment.
    const std::string acScan = GreyJpeg(64, 64, true, {{1, 63, 0, 0}});
    const size_t sos = acScan.find("\xff\xda");
    const std::string hidden = acScan.substr(sos, acScan.size() - 2 - sos);
    const std::string app1 = std::string("\xff\xe1", 2) + static_cast<char>((hidden.size() + 2) >> 8) +
                             static_cast<char>((hidden.size() + 2) & 255u) + hidden;
    const struct
    {
        const char* name;
        std::string bytes;
        const char* excess; // empty when nothing is sent twice
    } cases[] = {
        {"ValidProgression", GreyJpeg(64, 64, true, ValidProgression()), ""},
        {"AcScanTwice", repeated, "scan 3 sends again what an earlier scan sent"},
        {"RefinementTwice", GreyJpeg(64, 64, true, {{0, 0, 0, 1}, {1, 63, 0, 1}, {1, 63, 1, 0}, {1, 63, 1, 0}}),
         "scan 4 sends again what an earlier scan sent"},
        {"BandInsideARefinedOne", GreyJpeg(64, 64, true, {{0, 0, 0, 0}, {1, 63, 0, 1}, {1, 63, 1, 0}, {5, 10, 0, 0}}),
         "scan 4 sends again what an earlier scan sent"},
        {"DcTwice", GreyJpeg(64, 64, true, {{0, 0, 0, 0}, {0, 0, 0, 0}}),
         "scan 2 sends again what an earlier scan sent"},
        {"SequentialOnce", GreyJpeg(64, 64, false, {{0, 63, 0, 0}}), ""},
        {"SequentialTwice", GreyJpeg(64, 64, false, {{0, 63, 0, 0}, {0, 63, 0, 0}}),
         "scan 2 sends again what an earlier scan sent"},
        // The decoder passes over stray bytes to the next marker.
        {"RepeatAfterStrayBytes", insertBefore(repeated, 3, "stray bytes before the scan"),
         "scan 3 sends again what an earlier scan sent"},
        // A segment's body is skipped whole, whatever it holds.
        {"ScanInsideASegment", insertBefore(GreyJpeg(64, 64, true, ValidProgression()), 1, app1), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        EXPECT_EQ(ImageDataExcess(c.bytes), c.excess);
    }
}

// Progressive files of every bit of every coefficient in a scan of its own
// (none sent twice), at the largest size: four components in 3,529 scans
// (about 1 MB) and one in 883 (about 240 KB). The decoder would walk the
// image's blocks 883 times; the files are refused before it is handed them.
TEST(ImageBounds, JpegsWalkingTheirBlocksHundredsOfTimesAreRefusedBeforeDecoding)
{
    RenderFixture fx(4, 4);
    const struct
    {
        const char* name;
        int components;
        const char* logged;
    } cases[] = {
        {"FourComponents", 4, "its 3529 scans walk the image's blocks 883 times, more than 64"},
        {"Grey", 1, "its 883 scans walk the image's blocks 883 times, more than 64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JpegFrame frame = JpegFrameOf(kMaxImageSide, kMaxImageSide, c.components);
        const std::string bytes = ZeroJpeg(frame, EveryBitScans(frame));
        const std::string path = std::string("assets/every-bit-") + c.name + ".jpg";
        ASSERT_TRUE(WriteTextFile(path, bytes));
        LogLines log;
        const size_t decodedBefore = ImageFilesDecoded();
        SDL_Surface* s = LoadImageSurface(path);
        EXPECT_EQ(s, nullptr);
        SDL_FreeSurface(s);
        EXPECT_EQ(ImageFilesDecoded(), decodedBefore);
        EXPECT_EQ(log.Count("image " + path + " refused: " + c.logged), 1) << ::testing::PrintToString(log.lines);
    }
}

// The scan walk stops at the first header the decoder refuses: the decoder
// reads nothing past it, so scans after it count nothing (here 2,646 more
// that would walk the blocks 883 times) and are not looked at. The loader
// hands such a file to the decoder, which refuses it.
TEST(ImageBounds, JpegScanWalkStopsAtTheFirstHeaderTheDecoderRefuses)
{
    RenderFixture fx(4, 4);
    const JpegFrame frame = JpegFrameOf(64, 64, 3);
    const std::string dc = JpegScanOf(frame, {0, 0, 0, 0});
    std::string everyAcBit;
    const std::vector<JpegScan> scans = EveryBitScans(frame);
    for (size_t i = 1; i < scans.size(); ++i)
        everyAcBit += JpegScanOf(frame, scans[i]);
    // A scan header of these component ids and parameters (Ah, Al packed).
    const auto sos = [](const std::vector<int>& ids, int ss, int se, int ahal, const std::string& extra = "") {
        std::string body(1, static_cast<char>(ids.size()));
        for (const int id : ids)
            body += std::string{static_cast<char>(id), '\0'};
        return JpegSegment(0xDA, body + static_cast<char>(ss) + static_cast<char>(se) + static_cast<char>(ahal) +
                                     extra);
    };
    const auto startOf = [](JpegFrame f) { return JpegStart(f); };
    const auto withSampling = [&frame](int sampling) {
        JpegFrame f = frame;
        f.components[1].h = sampling;
        return f;
    };
    const auto withMarker = [&frame](int marker) {
        JpegFrame f = frame;
        f.marker = marker;
        return f;
    };
    std::string noFrame = JpegStart(frame);
    const size_t sof = noFrame.find("\xff\xc2");
    const std::string frameHeader = noFrame.substr(sof, 4 + 3 * 3 + 6);
    noFrame.erase(sof, frameHeader.size());
    std::string badHeaders;
    for (int i = 0; i < 5000; ++i)
        badHeaders += sos({9}, 1, 63, 0) + std::string(20, '\0');
    const struct
    {
        const char* name;
        std::string bytes;
        int headersRead; // scan headers the walk looked at
        int scans;       // of which the decoder takes
        // What the loader says of it: the decoder refuses it, or the loader
        // finds no frame before the scans.
        const char* logged = "can't be decoded";
    } cases[] = {
        {"ComponentNotInTheFrame", startOf(frame) + dc + sos({9}, 1, 63, 0) + everyAcBit, 2, 1},
        {"ThousandsNamingAComponentNotInTheFrame", startOf(frame) + dc + badHeaders + everyAcBit, 2, 1},
        {"ComponentTwice", startOf(frame) + dc + sos({1, 1}, 0, 0, 0x10) + everyAcBit, 2, 1},
        {"NoComponent", startOf(frame) + dc + sos({}, 1, 63, 0) + everyAcBit, 2, 1},
        {"FiveComponents", startOf(frame) + dc + sos({1, 2, 3, 1, 2}, 0, 0, 0x10) + everyAcBit, 2, 1},
        {"LengthNotSixAndTwoAComponent", startOf(frame) + dc + sos({1}, 1, 63, 0, "x") + everyAcBit, 2, 1},
        {"DcScanReachingIntoAc", startOf(frame) + dc + sos({1}, 0, 5, 0) + everyAcBit, 2, 1},
        {"AcBandBackwards", startOf(frame) + dc + sos({1}, 10, 5, 0) + everyAcBit, 2, 1},
        {"AcBandPast63", startOf(frame) + dc + sos({1}, 1, 64, 0) + everyAcBit, 2, 1},
        {"AcScanOfTwoComponents", startOf(frame) + dc + sos({1, 2}, 1, 63, 0) + everyAcBit, 2, 1},
        {"RefinementSkippingBits", startOf(frame) + dc + sos({1}, 1, 63, 0x31) + everyAcBit, 2, 1},
        {"AlPast13", startOf(frame) + dc + sos({1}, 1, 63, 0x0E) + everyAcBit, 2, 1},
        {"ScanBeforeTheFrame", noFrame + dc + frameHeader + dc + everyAcBit, 1, 0,
         "refused: not a PNG or JPEG image"},
        {"SecondFrame", startOf(frame) + dc + frameHeader + everyAcBit, 1, 1},
        {"SecondStart", startOf(frame) + dc + "\xff\xd8" + everyAcBit, 1, 1},
        {"SamplingFactorZero", startOf(withSampling(0)) + dc + everyAcBit, 0, 0},
        {"SamplingFactorFive", startOf(withSampling(5)) + dc + everyAcBit, 0, 0},
        {"LosslessFrame", startOf(withMarker(0xC3)) + dc + everyAcBit, 0, 0},
        {"HierarchicalFrame", startOf(withMarker(0xC6)) + dc + everyAcBit, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JpegScanWalk walk = WalkJpegScans(c.bytes);
        EXPECT_TRUE(walk.refusedHeader);
        EXPECT_EQ(walk.headersRead, c.headersRead);
        EXPECT_EQ(walk.scans, c.scans);
        EXPECT_EQ(ImageDataExcess(c.bytes), "");
        const std::string path = std::string("assets/stops-") + c.name + ".jpg";
        ASSERT_TRUE(WriteTextFile(path, c.bytes));
        LogLines log;
        const size_t decodedBefore = ImageFilesDecoded();
        SDL_Surface* s = LoadImageSurface(path);
        EXPECT_EQ(s, nullptr);
        SDL_FreeSurface(s);
        const bool decoded = std::string(c.logged) == "can't be decoded";
        EXPECT_EQ(ImageFilesDecoded(), decodedBefore + (decoded ? 1 : 0));
        EXPECT_EQ(log.Count("image " + path + " " + c.logged), 1) << ::testing::PrintToString(log.lines);
    }
    // The same scans after a valid DC scan are counted, and refused.
    const std::string valid = startOf(frame) + dc + everyAcBit;
    const JpegScanWalk walk = WalkJpegScans(valid);
    EXPECT_FALSE(walk.refusedHeader);
    EXPECT_EQ(walk.headersRead, 1 + 3 * 882);
    EXPECT_EQ(walk.scans, 1 + 3 * 882);
    EXPECT_EQ(walk.blocksWalked, 883 * walk.imageBlocks);
    EXPECT_EQ(ImageDataExcess(valid), "its 2647 scans walk the image's blocks 883 times, more than 64");
}

// Every image the game ships loads, none refused.
TEST(ImageBounds, EveryShippedImageLoads)
{
    RenderFixture fx(4, 4);
    LogLines log;
    int images = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(RZ_SOURCE_DIR) + "/assets")) {
        const std::string path = entry.path().string();
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".png" && ext != ".jpg"))
            continue;
        SCOPED_TRACE(path);
        SDL_Surface* s = LoadImageSurface(path);
        EXPECT_NE(s, nullptr);
        SDL_FreeSurface(s);
        ++images;
    }
    EXPECT_GT(images, 600);
    EXPECT_EQ(log.Count("refused"), 0) << ::testing::PrintToString(log.lines);
}

} // namespace
