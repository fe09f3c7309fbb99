// Random changes of one, two and four bytes in the setup headers of the
// game's own sounds (the page check value written anew, so that every change
// reaches the decoder), from a fixed seed, each opened by the game's reader
// and read to its end: nothing faults or hangs, and every file that opens
// gives the samples vorbisfile alone gives, reading on after its errors.
#include "sound/OggStream.h"
#include "support/HangGuard.h"
#include "support/LogLines.h"
#include "support/OggPages.h"
#include "support/TestEnv.h"
#include "support/VorbisPcm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// The end of the Ogg page that holds byte at (the file's pages walked from
// its start); npos when no page holds it.
size_t PageEnd(const std::vector<uint8_t>& data, size_t at)
{
    size_t page = 0;
    while (page + 27 <= data.size() && data[page] == 'O') {
        const size_t segments = data[page + 26];
        size_t end = page + 27 + segments;
        for (size_t i = 0; i < segments && page + 27 + i < data.size(); ++i)
            end += data[page + 27 + i];
        if (at < end)
            return end;
        page = end;
    }
    return std::string::npos;
}

struct Tally
{
    int refused = 0;
    int silent = 0; // opened, no samples
    int plays = 0;
    int exact = 0; // plays the intact file's samples
};

struct SweepFile
{
    const char* asset;
    int singles;   // changes of one byte
    int multiples; // changes of two bytes, and as many of four
};

class VorbisDamageSweep : public ::testing::TestWithParam<SweepFile>
{
protected:
    TempDataHome home;
};

TEST_P(VorbisDamageSweep, NoChangeFaultsAndWhatOpensPlaysAsVorbisfile)
{
    const SweepFile& file = GetParam();
    HangGuard guard(std::string("sweep of ") + file.asset, std::chrono::minutes(10));
    const std::vector<uint8_t> intact = ReadFileBytes(ShippedAsset(file.asset));
    const size_t setup = FindVorbisHeader(intact, 5);
    ASSERT_NE(setup, std::string::npos);
    const size_t end = PageEnd(intact, setup);
    ASSERT_NE(end, std::string::npos);
    const std::string intactPath = home.Path() + "/intact.ogg";
    ASSERT_TRUE(WriteFileBytes(intactPath, intact));
    const Pcm intactPcm = StraightDecode(intactPath);
    ASSERT_GT(intactPcm.bytes, 0);

    std::mt19937 random(60);
    std::uniform_int_distribution<size_t> where(setup + 7, end - 1); // past the packet type and "vorbis"
    std::uniform_int_distribution<int> by(1, 255);
    Tally tallies[3];
    const int sizes[3] = {1, 2, 4};
    const std::string path = home.Path() + "/damaged.ogg";
    for (int kind = 0; kind < 3; ++kind) {
        const int count = kind == 0 ? file.singles : file.multiples;
        for (int n = 0; n < count; ++n) {
            std::vector<uint8_t> data = intact;
            std::string change;
            for (int k = 0; k < sizes[kind]; ++k) {
                const size_t at = where(random);
                data[at] = static_cast<uint8_t>(data[at] ^ by(random));
                change += " " + std::to_string(at) + "=" + std::to_string(data[at]);
            }
            MendOggChecksums(data);
            ASSERT_TRUE(WriteFileBytes(path, data));
            SCOPED_TRACE(std::string(file.asset) + change);
            Tally& tally = tallies[kind];
            LogLines log;
            std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
            if (!ogg) {
                ++tally.refused;
                continue;
            }
            const Pcm pcm = GameDecode(*ogg);
            ogg.reset();
            EXPECT_TRUE(pcm == StraightDecode(path));
            if (pcm.bytes == 0) {
                ++tally.silent;
                continue;
            }
            ++tally.plays;
            tally.exact += pcm == intactPcm;
        }
    }
    for (int kind = 0; kind < 3; ++kind)
        std::printf("%s, %d changes of %d byte(s): %d refused, %d open silent, %d play (%d exactly as intact)\n",
                    file.asset, kind == 0 ? file.singles : file.multiples, sizes[kind], tallies[kind].refused,
                    tallies[kind].silent, tallies[kind].plays, tallies[kind].exact);
}

INSTANTIATE_TEST_SUITE_P(Shipped, VorbisDamageSweep,
                         ::testing::Values(SweepFile{"music/mainmenu.ogg", 500, 500},
                                           SweepFile{"sounds/hint.ogg", 300, 300},
                                           SweepFile{"sounds/gamename.ogg", 200, 200}));

} // namespace
