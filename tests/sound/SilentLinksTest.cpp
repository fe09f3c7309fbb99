// Links that give no sample (an encoder's output for a sound of no samples,
// or audio the decoder passes over), and links of many streams: a loop reads
// only what plays, a file of no sound plays silence with one line, a link of
// no sound is never called unreadable, and the streams begun in one link are
// bounded. Work is counted in bytes read, never timed.
#include "sound/FileReads.h"
#include "sound/OggStream.h"
#include "support/HangGuard.h"
#include "support/LogLines.h"
#include "support/OggPages.h"
#include "support/TestEnv.h"
#include "support/VorbisEncode.h"
#include "support/VorbisPcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace silent_links {

using Bytes = std::vector<uint8_t>;

std::atomic<int64_t> gBytesRead{0};

void CountRead(int, off_t, size_t bytes)
{
    gBytesRead += static_cast<int64_t>(bytes);
}

// Counts the bytes every sound file read gives while it lives.
class ReadCounter
{
public:
    ReadCounter() { SetFileReadHook(&CountRead); }
    ~ReadCounter() { SetFileReadHook(nullptr); }
    ReadCounter(const ReadCounter&) = delete;
    ReadCounter& operator=(const ReadCounter&) = delete;
    int64_t Take() { return gBytesRead.exchange(0); }
};

// What an encoder writes for a sound of no samples: the headers and one
// packet that decodes to none.
Bytes EmptyEncoding()
{
    return EncodeVorbis(1, 22050, 0.3f, 0);
}

// A second of sound whose audio packets are all marked as headers: its
// pages say it holds samples, but the decoder gives none.
Bytes UnreadableSecond()
{
    Bytes link = EncodeVorbis(1, 22050, 0.3f, 22050);
    MarkAudioAsHeaders(link, 2);
    return link;
}

class SilentLinksTest : public ::testing::Test
{
protected:
    std::string Write(const std::string& name, const Bytes& data)
    {
        const std::string path = home.Path() + "/" + name;
        EXPECT_TRUE(WriteFileBytes(path, data));
        return path;
    }

    TempDataHome home;
};

struct LoopCase
{
    const char* name;
    std::function<Bytes()> silentLink;
    size_t silentLinks;
    // A line is written about them (what the decoder passes over was meant
    // to be heard: "could not be read" is true of the first).
    bool lineAboutThem;
};

// Many links of no sound, then a tone, looping: every pass plays the tone,
// and each pass after the first reads about the tone's bytes alone.
TEST_F(SilentLinksTest, ALoopReadsOnlyWhatPlays)
{
    const Bytes tone = EncodeVorbisTone(22050, 3 * 22050, {0.3f});
    const std::string tonePath = Write("tone.ogg", tone);
    const Pcm heard = FromStartDecode(tonePath);
    ASSERT_GT(heard.bytes, 0);
    const LoopCase cases[] = {
        {"1,000 encodings of no samples, then a tone", EmptyEncoding, 1000, false},
        {"200 links whose audio the decoder passes over, then a tone", UnreadableSecond, 200, true},
    };
    int n = 0;
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HangGuard guard(c.name, std::chrono::minutes(10));
        const Bytes silent = c.silentLink();
        std::vector<Bytes> links(c.silentLinks, silent);
        links.push_back(tone);
        const Bytes file = ChainOggLinks(links);
        const std::string path = Write("loop" + std::to_string(n++) + ".ogg", file);
        LogLines log;
        ReadCounter reads;
        std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
        ASSERT_TRUE(ogg);
        EXPECT_TRUE(GameDecode(*ogg) == heard) << "the first pass";
        reads.Take();
        for (int pass = 2; pass <= 4; ++pass) {
            SCOPED_TRACE("pass " + std::to_string(pass));
            ASSERT_TRUE(ogg->Rewind());
            EXPECT_TRUE(GameDecode(*ogg) == heard);
            const int64_t read = reads.Take();
            // The tone's pages, and what vorbisfile's search for the last
            // page reads again: nothing of the links before it.
            EXPECT_LT(read, 3 * static_cast<int64_t>(tone.size())) << "of a file of " << file.size() << " bytes";
            RecordProperty("bytes_read_per_loop", std::to_string(read));
        }
        EXPECT_EQ(log.Count("could not be read"), c.lineAboutThem ? 1 : 0);
        EXPECT_LE(log.lines.size(), 1u);
    }
}

// oggenc's output for an empty WAV file (the headers and one packet of no
// samples), then a sound: the sound plays, and no line calls the first link
// unreadable: it holds no sound. A file of such links alone plays silence,
// says so once, and a loop reads nothing.
TEST_F(SilentLinksTest, ALinkOfNoSoundIsNotCalledUnreadable)
{
    const Bytes empty = EmptyEncoding();
    ASSERT_FALSE(empty.empty());
    ASSERT_EQ(FromStartDecode(Write("empty.ogg", empty)).bytes, 0);
    const Bytes sound = EncodeVorbis(1, 22050, 0.3f, 22050, 9);
    const Pcm heard = FromStartDecode(Write("sound.ogg", sound));
    ASSERT_GT(heard.bytes, 0);

    {
        const std::string path = Write("then.ogg", ChainOggLinks({empty, sound}));
        LogLines log;
        std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
        ASSERT_TRUE(ogg);
        EXPECT_TRUE(GameDecode(*ogg) == heard);
        ASSERT_TRUE(ogg->Rewind());
        EXPECT_TRUE(GameDecode(*ogg) == heard);
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    }
    {
        const std::string path = Write("nothing.ogg", ChainOggLinks({empty, empty, empty}));
        LogLines log;
        ReadCounter reads;
        std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
        ASSERT_TRUE(ogg);
        EXPECT_EQ(GameDecode(*ogg).bytes, 0);
        reads.Take();
        for (int pass = 0; pass < 3; ++pass) {
            ASSERT_TRUE(ogg->Rewind());
            EXPECT_EQ(GameDecode(*ogg).bytes, 0);
        }
        EXPECT_EQ(reads.Take(), 0) << "a loop of silence reads nothing";
        EXPECT_EQ(log.lines,
                  std::vector<std::string>{"\"" + path + "\": none of its links holds sound; it plays silence"});
    }
}

// The file with the granule position of every page after its headers set to
// 0, as a muxer that writes none leaves it.
Bytes WithoutGranules(Bytes link)
{
    size_t begin = 0;
    int page = 0;
    for (const size_t end : OggPageEnds(link)) {
        // The first page holds the identification header, the second the
        // other two; the audio begins on the third.
        if (page++ >= 2)
            std::fill_n(link.begin() + static_cast<long>(begin) + 6, 8, 0);
        begin = end;
    }
    MendOggChecksums(link);
    return link;
}

// Links whose pages don't say what they hold are heard by what their
// decoding gives, wherever they stand: a link with every granule position 0
// whose packets decode to samples plays, the first one too, and the reader
// plays what vorbisfile plays, sample for sample, with no line; rewound, the
// same again. A link whose pages claim samples and whose audio decodes to
// none is passed over, with one line. A link that decodes to nothing does
// not give the sound its format, whatever link comes before it: the tone
// after it plays.
TEST_F(SilentLinksTest, ALinkIsHeardByWhatItsDecodingGives)
{
    const Bytes sound = EncodeVorbis(2, 44100, 0.3f, 3 * 44100);
    const Bytes noGranules = WithoutGranules(sound);
    const Bytes tone = EncodeVorbisTone(22050, 22050, {0.3f}, 7);
    // Encodings of no samples, in the tone's format and in another.
    const Bytes empty = EncodeVorbis(1, 22050, 0.3f, 0, 8);
    const Bytes emptyStereo = EncodeVorbis(2, 44100, 0.3f, 0, 9);
    const struct
    {
        const char* name;
        std::vector<Bytes> links;
        // vorbisfile hears more than the links without it.
        std::vector<Bytes> without;
        const char* line;
    } cases[] = {
        {"a middle link with every granule position 0", {sound, noGranules, sound}, {sound, sound}, nullptr},
        {"a first link with every granule position 0", {noGranules, sound}, {sound}, nullptr},
        {"a link with every granule position 0 alone", {noGranules}, {}, nullptr},
        {"a middle link of audio that decodes to no sample", {sound, UnreadableSecond(), sound}, {}, 
         "link 2 holds audio that decodes to no sample; it is passed over"},
        {"an encoding of no samples in stereo, then a mono tone", {emptyStereo, tone}, {}, nullptr},
        {"two encodings of no samples, the second in stereo, then a mono tone", {empty, emptyStereo, tone}, {}, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("links" + std::to_string(n++) + ".ogg", ChainOggLinks(c.links));
        const Pcm expected = StraightDecode(path);
        ASSERT_GT(expected.bytes, 0);
        if (!c.without.empty()) {
            const Pcm without = StraightDecode(Write("without.ogg", ChainOggLinks(c.without)));
            ASSERT_GT(expected.bytes, without.bytes);
        }
        LogLines log;
        std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
        ASSERT_TRUE(ogg);
        const Pcm heard = GameDecode(*ogg);
        EXPECT_EQ(heard.bytes, expected.bytes);
        EXPECT_TRUE(heard == expected);
        ASSERT_TRUE(ogg->Rewind());
        EXPECT_TRUE(GameDecode(*ogg) == heard) << "rewound";
        if (c.line)
            EXPECT_EQ(log.lines, std::vector<std::string>{"\"" + path + "\": " + c.line});
        else
            EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    }
}

// The opening page of a stream of that serial number that is not Vorbis
// (another codec's identification header in the place of Vorbis's), whole
// in itself, made from the sound's opening page.
Bytes ForeignOpeningPage(const Bytes& sound, uint32_t serial)
{
    const size_t end = OggPageEnds(sound).at(0);
    Bytes page = WithOggSerial(Bytes(sound.begin(), sound.begin() + static_cast<long>(end)), serial);
    const size_t at = FindVorbisHeader(page, 1);
    std::copy_n("\x80theora", 7, page.begin() + static_cast<long>(at));
    MendOggChecksums(page);
    return page;
}

// Streams begun in one link, each whole in its opening page (their headers
// need gathering no further): a sound has one, a file with a picture beside
// it a few. Past 256 the file is refused before the decoder reads it.
TEST_F(SilentLinksTest, AFileOfMoreThan256StreamsInOneLinkIsRefused)
{
    const Bytes sound = ReadFileBytes(ShippedAsset("sounds/hint.ogg"));
    ASSERT_FALSE(sound.empty());
    const Bytes own = WithOggSerial(sound, 100000);
    const size_t openingPage = OggPageEnds(own).at(0);
    const struct
    {
        int others;
        bool opens;
    } cases[] = {{255, true}, {256, false}, {20000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.others + 1) + " streams");
        Bytes file(own.begin(), own.begin() + static_cast<long>(openingPage));
        for (int i = 0; i < c.others; ++i) {
            const Bytes other = ForeignOpeningPage(sound, static_cast<uint32_t>(i + 1));
            file.insert(file.end(), other.begin(), other.end());
        }
        file.insert(file.end(), own.begin() + static_cast<long>(openingPage), own.end());
        const std::string path = Write("streams" + std::to_string(c.others) + ".ogg", file);
        LogLines log;
        std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
        EXPECT_EQ(ogg != nullptr, c.opens);
        if (ogg) {
            EXPECT_TRUE(GameDecode(*ogg) == FromStartDecode(Write("alone.ogg", sound)));
            EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        } else {
            EXPECT_EQ(log.lines, std::vector<std::string>{"ERROR: \"" + path +
                                                          "\" is not a valid Ogg Vorbis file: too many streams "
                                                          "in one link."});
        }
    }
}

} // namespace silent_links
} // namespace
