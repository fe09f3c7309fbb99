// An image decoded on the main thread answers to a quit: a decoder still
// reading some seconds after the quit was asked for gives up at its next
// read, quietly and with nothing, while an image whose decoding ends soon
// after the quit still loads whole (what was on its way is there for the
// quit). The decoder here reads a PNG of thousands of one-byte IDAT chunks,
// and each of its reads is made slow, so the quit's patience runs out
// however fast the machine is.
#include "engine/images/ImageFile.h"
#include "engine/files/Log.h"
#include "support/QuitAtFirstStep.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string Chunk(const char* type, const std::string& data)
{
    std::string out;
    const uint32_t n = static_cast<uint32_t>(data.size());
    out += static_cast<char>(n >> 24);
    out += static_cast<char>(n >> 16);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n);
    const std::string body = std::string(type, 4) + data;
    out += body;
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    out += static_cast<char>(crc >> 24);
    out += static_cast<char>(crc >> 16);
    out += static_cast<char>(crc >> 8);
    out += static_cast<char>(crc);
    return out;
}

// A grey side x side PNG whose stored (uncompressed) pixel data is split
// into IDAT chunks of idatBytes each.
std::string GreyPng(int side, size_t idatBytes)
{
    std::string raw;
    for (int y = 0; y < side; ++y) {
        raw += '\0';
        for (int x = 0; x < side; ++x)
            raw += static_cast<char>((x * 7 + y * 3) & 0xFF);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
                        reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 0),
              Z_OK);
    packed.resize(packedSize);
    const std::string ihdr = {0, 0, 0, static_cast<char>(side), 0, 0, 0, static_cast<char>(side), 8, 0, 0, 0, 0};
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr);
    for (size_t at = 0; at < packed.size(); at += idatBytes)
        png += Chunk("IDAT", packed.substr(at, idatBytes));
    return png + Chunk("IEND", "");
}

struct PatienceCase
{
    const char* name;
    int side;
    size_t idatBytes;
    int msPerRead;
    bool loads;
};

class QuitPatienceTest : public ::testing::TestWithParam<PatienceCase>
{
protected:
    void SetUp() override { ASSERT_TRUE(mQuit.Start()) << SDL_GetError(); }
    TempDataHome mHome;
    // The first read asks for the quit; then every read takes at least a
    // few milliseconds.
    QuitAtFirstStep mQuit;
};

const PatienceCase kPatienceCases[] = {
    // About 12,000 reads, 4 ms each: the decoder reads on for far longer
    // than the patience after the quit.
    {"ADecoderStillReadingLongAfterTheQuitGivesUp", 64, 1, 4, false},
    // A few dozen reads: done before the quit's patience could run out.
    {"AnImageDecodedSoonAfterTheQuitLoadsWhole", 64, 256, 4, true},
};

TEST_P(QuitPatienceTest, MainThreadDecoding)
{
    const PatienceCase& c = GetParam();
    const std::string path = mHome.Path() + "/slow.png";
    ASSERT_TRUE(WriteTextFile(path, GreyPng(c.side, c.idatBytes)));
    mQuit.Arm(c.msPerRead);
    std::vector<std::string> lines;
    SDL_Surface* surface = nullptr;
    {
        TLogCapture capture(lines);
        surface = LoadImageSurface(path);
    }
    mQuit.Disarm();
    EXPECT_TRUE(mQuit.Pushed()) << "the decoding took no step";
    EXPECT_EQ(surface != nullptr, c.loads);
    if (surface) {
        EXPECT_EQ(surface->w, c.side);
        EXPECT_EQ(surface->h, c.side);
    }
    // A decoding given up for a quit says nothing of its file (it may be
    // fine): the log only says once that loads were given up.
    const std::vector<std::string> givenUp = {"quit: loads still under way are given up"};
    EXPECT_EQ(lines, c.loads ? std::vector<std::string>() : givenUp);
    SDL_FreeSurface(surface);
}

INSTANTIATE_TEST_SUITE_P(Quit, QuitPatienceTest, ::testing::ValuesIn(kPatienceCases),
                         [](const ::testing::TestParamInfo<PatienceCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
