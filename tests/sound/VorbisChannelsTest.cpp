// Sounds of 3 to 8 channels play, mixed down to stereo by where Vorbis puts
// each channel: every sample as vorbisfile decodes the file, through the
// mix (the centre and the surrounds at -3 dB, the rear centre at -6 dB, the
// LFE left out, each side scaled so that it never clips), at the file's own
// rate. A chained link of another channel count ends the sound as before;
// a sound of more than 8 channels is refused with a line that says so.
#include "sound/OggStream.h"
#include "sound/OpenALDevice.h"
#include "support/LogLines.h"
#include "support/OggPages.h"
#include "support/TestEnv.h"
#include "support/VorbisEncode.h"
#include "support/VorbisPcm.h"
#include "support/WrittenFiles.h"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
namespace channel_mix {

using Bytes = std::vector<uint8_t>;
using Samples = std::vector<int16_t>;

// -3 dB, and the rear centre's -6 dB.
constexpr double kC = 0.70710678118654752;
constexpr double kH = 0.5;

// Each channel's share of the left and of the right, before each side is
// scaled to add up to 1, in the order the Vorbis I format gives the
// channels of each count.
struct Layout
{
    int channels;
    const char* order;
    std::vector<double> left;
    std::vector<double> right;
};

const Layout kLayouts[] = {
    {3, "L C R", {1, kC, 0}, {0, kC, 1}},
    {4, "FL FR RL RR", {1, 0, kC, 0}, {0, 1, 0, kC}},
    {5, "FL C FR RL RR", {1, kC, 0, kC, 0}, {0, kC, 1, 0, kC}},
    {6, "FL C FR RL RR LFE", {1, kC, 0, kC, 0, 0}, {0, kC, 1, 0, kC, 0}},
    {7, "FL C FR SL SR RC LFE", {1, kC, 0, kC, 0, kH, 0}, {0, kC, 1, 0, kC, kH, 0}},
    {8, "FL C FR SL SR RL RR LFE", {1, kC, 0, kC, 0, kC, 0, 0}, {0, kC, 1, 0, kC, 0, kC, 0}},
};

const Layout& LayoutOf(int channels)
{
    return kLayouts[channels - 3];
}

// Every channel the tone at a level of its own, so that a channel in the
// wrong place or at the wrong level changes the mix.
std::vector<float> Levels(int channels)
{
    std::vector<float> levels;
    for (int c = 0; c < channels; ++c)
        levels.push_back(0.1f + 0.4f * static_cast<float>(c) / static_cast<float>(channels));
    return levels;
}

Samples AsSamples(const std::vector<char>& bytes)
{
    Samples out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                                            static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return out;
}

// Reads to the end (bounded), in blocks of the given size.
template <class ReadFn>
std::vector<char> ReadAll(ReadFn read, int block = 4096)
{
    std::vector<char> out;
    std::vector<char> buffer(static_cast<size_t>(block));
    int errors = 0;
    for (int i = 0; i < kMaxPcmReads && errors < 8; ++i) {
        const long n = read(buffer.data(), block);
        if (n == 0)
            break;
        if (n < 0) {
            ++errors;
            continue;
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    }
    return out;
}

// vorbisfile alone, from the file's first byte: the samples of every
// channel, interleaved.
Samples VorbisfileSamples(const std::string& path, int* channels, long* rate)
{
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) < 0)
        return Samples();
    *channels = ov_info(&file, 0)->channels;
    *rate = ov_info(&file, 0)->rate;
    Samples out;
    if (ov_raw_seek(&file, 0) == 0) {
        int section = 0;
        out = AsSamples(ReadAll([&](char* b, int n) { return ov_read(&file, b, n, 0, 2, 1, &section); }));
    }
    ov_clear(&file);
    return out;
}

// Those samples mixed down to stereo by the layout, each rounded.
Samples MixedDown(const Samples& in, const Layout& layout)
{
    const std::vector<double>* sides[] = {&layout.left, &layout.right};
    double totals[2] = {0, 0};
    for (int side = 0; side < 2; ++side)
        for (double share : *sides[side])
            totals[side] += share;
    Samples out;
    const size_t n = static_cast<size_t>(layout.channels);
    for (size_t frame = 0; frame + n <= in.size(); frame += n)
        for (int side = 0; side < 2; ++side) {
            double sum = 0;
            for (size_t c = 0; c < n; ++c)
                sum += (*sides[side])[c] / totals[side] * in[frame + c];
            out.push_back(static_cast<int16_t>(std::lround(sum)));
        }
    return out;
}

// The two agree sample by sample, but for the last bit of the rounding.
void ExpectSameSamples(const Samples& got, const Samples& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    size_t differ = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (std::abs(got[i] - expected[i]) > 1 && differ++ < 5)
            ADD_FAILURE() << "sample " << i << ": " << got[i] << ", mixed from vorbisfile's " << expected[i];
    EXPECT_EQ(differ, 0u);
}

int Peak(const Samples& samples, int side)
{
    int peak = 0;
    for (size_t i = static_cast<size_t>(side); i < samples.size(); i += 2)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

class VorbisChannelsTest : public WrittenFilesTest
{
};

struct ChannelCase
{
    int channels;
    long rate;
};

// A 440 Hz tone of each count, at a rate of its own: the reader gives it
// as stereo at that rate, every sample vorbisfile's mixed down, after the
// open and after each rewind, in the blocks a refill asks for too.
TEST_F(VorbisChannelsTest, ASoundOf3To8ChannelsPlaysMixedDownToStereo)
{
    const ChannelCase cases[] = {{3, 44100}, {4, 22050}, {5, 32000}, {6, 48000}, {7, 44100}, {8, 16000}};
    for (const ChannelCase& c : cases) {
        const Layout& layout = LayoutOf(c.channels);
        SCOPED_TRACE(std::to_string(c.channels) + " channels: " + layout.order);
        const std::string path =
            Write("tone" + std::to_string(c.channels) + ".ogg", EncodeVorbisTone(c.rate, c.rate / 2, Levels(c.channels)));
        int fileChannels = 0;
        long fileRate = 0;
        const Samples decoded = VorbisfileSamples(path, &fileChannels, &fileRate);
        ASSERT_EQ(fileChannels, c.channels);
        ASSERT_EQ(fileRate, c.rate);
        ASSERT_GE(decoded.size(), static_cast<size_t>(c.channels * c.rate / 2));
        const Samples expected = MixedDown(decoded, layout);

        LogLines log;
        std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
        ASSERT_TRUE(ogg);
        EXPECT_EQ(ogg->Channels(), 2);
        EXPECT_EQ(ogg->Rate(), c.rate);
        const auto read = [&](char* b, int n) { return ogg->Read(b, n); };
        ExpectSameSamples(AsSamples(ReadAll(read)), expected);
        ASSERT_TRUE(ogg->Rewind());
        ExpectSameSamples(AsSamples(ReadAll(read, TAlSoundDevice::kBlockBytes)), expected);
        // A loop starts again with the same samples.
        ASSERT_TRUE(ogg->Rewind());
        ExpectSameSamples(AsSamples(ReadAll(read, 6)), expected);
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        // Both sides are heard, the tone loud.
        EXPECT_GT(Peak(expected, 0), 2000);
        EXPECT_GT(Peak(expected, 1), 2000);
    }
}

// The tone in one channel alone comes out where that channel's speaker
// stands: a left channel on the left only, the centre on both sides alike,
// the LFE nowhere.
TEST_F(VorbisChannelsTest, EachChannelIsHeardWhereItsSpeakerStands)
{
    struct Alone
    {
        int channels;
        int channel;
        const char* speaker;
        bool left;
        bool right;
    };
    const Alone cases[] = {
        {3, 0, "left", true, false},         {3, 1, "centre", true, true},
        {6, 2, "front right", false, true},  {6, 3, "rear left", true, false},
        {6, 5, "LFE", false, false},         {7, 5, "rear centre", true, true},
        {8, 6, "rear right", false, true},   {8, 7, "LFE", false, false},
    };
    for (const Alone& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + c.speaker);
        std::vector<float> levels(static_cast<size_t>(c.channels), 0.0f);
        levels[static_cast<size_t>(c.channel)] = 0.5f;
        const std::string path = Write("alone.ogg", EncodeVorbisTone(22050, 11025, levels));
        std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
        ASSERT_TRUE(ogg);
        const Samples mixed = AsSamples(ReadAll([&](char* b, int n) { return ogg->Read(b, n); }));
        ASSERT_FALSE(mixed.empty());
        EXPECT_EQ(Peak(mixed, 0) > 1000, c.left) << Peak(mixed, 0);
        EXPECT_EQ(Peak(mixed, 1) > 1000, c.right) << Peak(mixed, 1);
        EXPECT_LE(Peak(mixed, 0), 100 + (c.left ? 32767 : 0));
        EXPECT_LE(Peak(mixed, 1), 100 + (c.right ? 32767 : 0));
    }
}

// Every channel at full scale, in phase: the mix reaches full scale and
// never wraps around.
TEST_F(VorbisChannelsTest, TheMixNeverClips)
{
    for (int channels : {3, 5, 8}) {
        SCOPED_TRACE(channels);
        const std::string path =
            Write("loud.ogg", EncodeVorbisTone(22050, 11025, std::vector<float>(static_cast<size_t>(channels), 1.2f)));
        int fileChannels = 0;
        long rate = 0;
        const Samples expected = MixedDown(VorbisfileSamples(path, &fileChannels, &rate), LayoutOf(channels));
        std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
        ASSERT_TRUE(ogg);
        const Samples mixed = AsSamples(ReadAll([&](char* b, int n) { return ogg->Read(b, n); }));
        ExpectSameSamples(mixed, expected);
        EXPECT_GT(Peak(mixed, 0), 30000);
    }
}

// More channels than Vorbis places: refused with a line that says so, never
// taken for a file that is not Ogg Vorbis.
TEST_F(VorbisChannelsTest, MoreThan8ChannelsAreRefusedWithTheirLine)
{
    for (int channels : {9, 16}) {
        SCOPED_TRACE(channels);
        const std::string path = Write("many.ogg", EncodeVorbisTone(22050, 2205, std::vector<float>(static_cast<size_t>(channels), 0.3f)));
        int fileChannels = 0;
        long rate = 0;
        ASSERT_FALSE(VorbisfileSamples(path, &fileChannels, &rate).empty()) << "vorbisfile decodes it";
        LogLines log;
        EXPECT_FALSE(TOggFile::Open(path));
        EXPECT_EQ(log.lines, std::vector<std::string>{"ERROR: \"" + path + "\" has " + std::to_string(channels) +
                                                      " channels; the game plays 1 to 8."});
    }
}

// A chained sound of several channels plays its links of the first link's
// count and rate, and ends where a link of another count begins, with the
// line it always had.
TEST_F(VorbisChannelsTest, AChainedLinkOfAnotherChannelCountEndsTheSound)
{
    const Bytes six = EncodeVorbisTone(44100, 8820, Levels(6));
    const Bytes sixAgain = EncodeVorbisTone(44100, 4410, Levels(6));
    struct ChainCase
    {
        const char* name;
        std::vector<Bytes> links;
        size_t played;
        const char* line; // after the path, "" for none
    };
    const ChainCase cases[] = {
        {"6 channels twice", {six, sixAgain}, 2, ""},
        {"6 channels, then stereo", {six, EncodeVorbisTone(44100, 4410, {0.3f, 0.3f})}, 1,
         ": link 2 is 2 channels at 44100 Hz, not 6 at 44100 Hz like the first; the sound ends there"},
        {"6 channels, then 3", {six, EncodeVorbisTone(44100, 4410, Levels(3))}, 1,
         ": link 2 is 3 channels at 44100 Hz, not 6 at 44100 Hz like the first; the sound ends there"},
        {"6 channels, then 9", {six, sixAgain, EncodeVorbisTone(44100, 4410, Levels(9))}, 2,
         ": link 3 is 9 channels at 44100 Hz, not 6 at 44100 Hz like the first; the sound ends there"},
    };
    int n = 0;
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("chain" + std::to_string(n) + ".ogg", ChainOggLinks(c.links));
        const std::string playedPath =
            Write("played" + std::to_string(n++) + ".ogg",
                  ChainOggLinks(std::vector<Bytes>(c.links.begin(), c.links.begin() + static_cast<long>(c.played))));
        int channels = 0;
        long rate = 0;
        const Samples expected = MixedDown(VorbisfileSamples(playedPath, &channels, &rate), LayoutOf(6));
        LogLines log;
        std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
        ASSERT_TRUE(ogg);
        EXPECT_EQ(ogg->Channels(), 2);
        ExpectSameSamples(AsSamples(ReadAll([&](char* b, int k) { return ogg->Read(b, k); })), expected);
        if (c.line[0] == '\0')
            EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        else
            EXPECT_EQ(log.lines, std::vector<std::string>{"\"" + path + "\"" + c.line});
    }
}

// OpenAL is handed the mix: stereo buffers at the file's rate, holding
// the reader's samples.
TEST_F(VorbisChannelsTest, OpenALGetsTheStereoMixAtTheFilesRate)
{
    TAlSoundDevice* device = TAlSoundDevice::Instance();
    if (!device->HasContext()) {
        TAlSoundDevice::DestroyInstance();
        GTEST_SKIP() << "no OpenAL device";
    }
    for (int channels : {3, 6}) {
        SCOPED_TRACE(channels);
        const long rate = channels == 3 ? 32000 : 48000;
        const std::string path = Write("tone.ogg", EncodeVorbisTone(rate, rate / 10, Levels(channels)));
        int fileChannels = 0;
        long fileRate = 0;
        const Samples expected = MixedDown(VorbisfileSamples(path, &fileChannels, &fileRate), LayoutOf(channels));
        ASSERT_LT(expected.size() * 2, static_cast<size_t>(TAlSoundDevice::kBlockBytes)) << "one block";

        LogLines log;
        const unsigned key = device->OpenStream(path);
        ASSERT_NE(key, 0u);
        const unsigned playback = device->Play(key, false, 1.0f);
        ASSERT_NE(playback, 0u);
        ALint bufferChannels = 0, frequency = 0, size = 0;
        alGetBufferi(key, AL_CHANNELS, &bufferChannels);
        alGetBufferi(key, AL_FREQUENCY, &frequency);
        alGetBufferi(key, AL_SIZE, &size);
        EXPECT_EQ(bufferChannels, 2);
        EXPECT_EQ(frequency, rate);
        EXPECT_EQ(size, static_cast<ALint>(expected.size() * 2));
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        device->FreeStream(key);
    }
    TAlSoundDevice::DestroyInstance();
}

} // namespace channel_mix
} // namespace
