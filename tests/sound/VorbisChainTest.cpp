// Chained Ogg Vorbis files as they come from joining sound files with cat,
// from converters and from downloads that stopped early: every link that
// can be heard is heard, in order, each decoded with its own headers, as
// vorbisfile decodes that link's file alone; a loop starts again from the
// first link; and every line about a link is true.
#include "sound/OggStream.h"
#include "support/HangGuard.h"
#include "support/LogLines.h"
#include "support/OggPages.h"
#include "support/TestEnv.h"
#include "support/VorbisEncode.h"
#include "support/VorbisPcm.h"
#include "support/WrittenFiles.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <string>
#include <vector>

namespace {
namespace joined_links {

using Bytes = std::vector<uint8_t>;

Bytes Cat(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes Head(const Bytes& data, size_t bytes)
{
    return Bytes(data.begin(), data.begin() + static_cast<long>(std::min(bytes, data.size())));
}

Bytes Tail(const Bytes& data, size_t from)
{
    return Bytes(data.begin() + static_cast<long>(std::min(from, data.size())), data.end());
}

// The link's file with its packets changed by edit, written again as a
// stream of that serial number with headerPackets header packets.
template <class Edit>
Bytes Repacked(const Bytes& link, uint32_t serial, size_t headerPackets, Edit edit)
{
    std::vector<OggPacketCopy> packets = OggPackets(link);
    edit(packets);
    return PackOgg(packets, serial, headerPackets);
}

// The opening page of a stream of that serial number that is not Vorbis
// (another codec's identification header in the place of Vorbis's), made
// from the file's opening page.
Bytes ForeignOpeningPage(const Bytes& file, uint32_t serial)
{
    Bytes page = Head(WithOggSerial(file, serial), OggPageEnds(file).at(0));
    const size_t at = FindVorbisHeader(page, 1);
    std::copy_n("\x80theora", 7, page.begin() + static_cast<long>(at));
    MendOggChecksums(page);
    return page;
}

// The link's headers alone, as a converter writes a sound of no samples.
Bytes HeadersAlone(const Bytes& link, uint32_t serial)
{
    return Repacked(link, serial, 3, [](std::vector<OggPacketCopy>& p) {
        p.resize(3);
        p[2].last = true;
    });
}

// The sounds the cases are made of.
struct Material
{
    Bytes hint = ReadFileBytes(ShippedAsset("sounds/hint.ogg"));
    Bytes gamename = ReadFileBytes(ShippedAsset("sounds/gamename.ogg"));
    Bytes mainmenu = ReadFileBytes(ShippedAsset("music/mainmenu.ogg"));
    Bytes music1b = ReadFileBytes(ShippedAsset("music/music1b.ogg"));
    // Seconds of sound over many pages, each format its own.
    Bytes mono = EncodeVorbis(1, 22050, 0.3f, 3 * 22050, 7);
    Bytes stereo = EncodeVorbis(2, 44100, 0.3f, 44100, 7);
    Bytes monoOther = EncodeVorbis(1, 22050, 0.6f, 22050, 8);
    // A music track's length: 8 s of mono, 3 s of stereo.
    Bytes longMono = EncodeVorbis(1, 22050, 0.3f, 8 * 22050, 7);
    Bytes longStereo = EncodeVorbis(2, 44100, 0.3f, 3 * 44100, 7);
};

// The file with one byte of its first page (the identification header)
// changed and the page's check value left as it was: the page is dropped.
Bytes WithOpeningPageDamaged(Bytes link)
{
    const size_t at = FindVorbisHeader(link, 1);
    link.at(at + 12) ^= 0x40;
    return link;
}

struct ChainCase
{
    std::string name;
    Bytes file;
    // The link files whose sound is heard, one after the other.
    std::vector<Bytes> heard;
    // The log line after the file's quoted path; none when empty.
    std::string line;
};

std::vector<ChainCase> ChainCases(const Material& m)
{
    std::vector<ChainCase> cases;
    const std::string ends = "; the sound ends there";
    // Two links of one serial number.
    cases.push_back({"one serial number, mono 22050 Hz, then stereo 44100 Hz",
                     Cat({m.mono, m.stereo}),
                     {m.mono},
                     ": link 2 is 2 channels at 44100 Hz, not 1 at 22050 Hz like the first" + ends});
    cases.push_back({"cat hint.ogg hint.ogg", Cat({m.hint, m.hint}), {m.hint, m.hint}, ""});
    cases.push_back({"one serial number, two encodings of one format",
                     Cat({m.mono, WithOggSerial(m.monoOther, 7)}),
                     {m.mono, m.monoOther},
                     ""});
    // A serial number that comes back later in the chain.
    cases.push_back({"cat hint.ogg gamename.ogg hint.ogg",
                     Cat({m.hint, m.gamename, m.hint}),
                     {m.hint, m.gamename, m.hint},
                     ""});
    cases.push_back({"cat mainmenu.ogg music1b.ogg mainmenu.ogg",
                     Cat({m.mainmenu, m.music1b, m.mainmenu}),
                     {m.mainmenu, m.music1b, m.mainmenu},
                     ""});
    cases.push_back({"stereo between two links of one serial number",
                     Cat({m.mono, WithOggSerial(m.stereo, 9), m.mono}),
                     {m.mono},
                     ": link 2 is 2 channels at 44100 Hz, not 1 at 22050 Hz like the first" + ends});

    // A later link whole in its pages, not in its packets.
    auto drop = [](size_t packet) {
        return [packet](std::vector<OggPacketCopy>& p) { p.erase(p.begin() + static_cast<long>(packet)); };
    };
    cases.push_back({"a second link without its comment header",
                     Cat({m.mono, Repacked(m.monoOther, 8, 2, drop(1)), m.hint}),
                     {m.mono},
                     ": link 2 lacks its comment header" + ends});
    cases.push_back({"a second link without its setup header",
                     Cat({m.mono, Repacked(m.monoOther, 8, 2, drop(2)), m.hint}),
                     {m.mono},
                     ": link 2 lacks its setup header" + ends});
    cases.push_back({"a third link whose setup header is cut to half its length",
                     Cat({m.hint, m.gamename,
                          Repacked(m.monoOther, 8, 3,
                                   [](std::vector<OggPacketCopy>& p) { p[2].bytes.resize(p[2].bytes.size() / 2); }),
                          m.hint}),
                     {m.hint, m.gamename},
                     ": link 3 has headers the decoder can't read" + ends});
    // A sound of no samples, as a converter writes it: passed over.
    cases.push_back({"headers alone between two links",
                     Cat({m.mono, HeadersAlone(m.monoOther, 8), m.hint}),
                     {m.mono, m.hint},
                     ""});
    cases.push_back({"headers alone before the first link with audio",
                     Cat({HeadersAlone(m.monoOther, 8), m.mono, m.hint}),
                     {m.mono, m.hint},
                     ""});
    cases.push_back({"headers alone of another format before the first link with audio",
                     Cat({HeadersAlone(m.stereo, 9), m.mono, m.hint}),
                     {m.mono, m.hint},
                     ""});
    // The line names a link by its place in the file, a link passed over
    // counted.
    const std::string thirdIsStereo = ": link 3 is 2 channels at 44100 Hz, not 1 at 22050 Hz like the first" + ends;
    cases.push_back({"headers alone, then stereo, after the first link",
                     Cat({m.mono, HeadersAlone(m.monoOther, 8), WithOggSerial(m.stereo, 9)}),
                     {m.mono},
                     thirdIsStereo});
    cases.push_back({"headers alone of stereo, mono, then stereo",
                     Cat({HeadersAlone(m.stereo, 9), m.mono, WithOggSerial(m.stereo, 10)}),
                     {m.mono},
                     thirdIsStereo});
    // ... also where a later link ends the sound.
    const Bytes otherCodec = ForeignOpeningPage(m.hint, 41);
    const Bytes cutAfterFirstPage = Head(WithOggSerial(m.monoOther, 4), OggPageEnds(m.monoOther).at(0));
    cases.push_back({"headers alone of stereo, mono, then another codec",
                     Cat({HeadersAlone(m.stereo, 9), m.mono, otherCodec}),
                     {m.mono},
                     ": link 3 holds no Vorbis sound" + ends});
    cases.push_back({"headers alone of stereo, mono, then a link cut after its first page",
                     Cat({HeadersAlone(m.stereo, 9), m.mono, cutAfterFirstPage}),
                     {m.mono},
                     ": link 3 is cut short in its headers" + ends});
    cases.push_back({"mono, headers alone, stereo, then another codec",
                     Cat({m.mono, HeadersAlone(m.monoOther, 8), WithOggSerial(m.stereo, 9), otherCodec}),
                     {m.mono},
                     thirdIsStereo});
    cases.push_back({"mono, headers alone twice, mono, stereo, then another codec",
                     Cat({m.mono, HeadersAlone(m.monoOther, 8), HeadersAlone(m.monoOther, 10),
                          WithOggSerial(m.monoOther, 11), WithOggSerial(m.stereo, 12), otherCodec}),
                     {m.mono, m.monoOther},
                     ": link 5 is 2 channels at 44100 Hz, not 1 at 22050 Hz like the first" + ends});
    cases.push_back({"an encoding of no samples between two links",
                     Cat({m.mono, EncodeVorbis(1, 22050, 0.3f, 0, 8), m.hint}),
                     {m.mono, m.hint},
                     ""});
    // Downloads that stopped early, another file joined after them.
    const std::vector<size_t> otherPages = OggPageEnds(m.monoOther);
    cases.push_back({"a link cut after its headers, then another",
                     Cat({m.mono, Head(m.monoOther, otherPages.at(1)), m.hint}),
                     {m.mono, m.hint},
                     ""});
    cases.push_back({"a link cut inside its first audio page, then another",
                     Cat({m.mono, Head(m.monoOther, (otherPages.at(1) + otherPages.at(2)) / 2), m.hint}),
                     {m.mono, m.hint},
                     ""});

    // A page cut short (its header promises more than follows) before a
    // shorter last link.
    const std::vector<size_t> menuPages = OggPageEnds(m.mainmenu);
    size_t bigPage = 2;
    for (size_t i = 2; i + 1 < menuPages.size(); ++i)
        if (menuPages[i] - menuPages[i - 1] > menuPages[bigPage] - menuPages[bigPage - 1])
            bigPage = i;
    const Bytes cutPage = Head(Tail(m.mainmenu, menuPages[bigPage - 1]), 27 + 40);
    cases.push_back({"a page cut short before a shorter last link", Cat({m.mono, cutPage, m.hint}),
                     {m.mono, m.hint},
                     ""});
    cases.push_back({"a page cut short before a shorter last link and 40 zeros",
                     Cat({m.mono, cutPage, m.hint, Bytes(40, 0)}),
                     {m.mono, m.hint},
                     ""});

    // An unfinished stream beside the first link's, its serial number reused
    // by the third link's whole Vorbis stream.
    const Bytes first = WithOggSerial(m.mono, 1);
    const size_t firstPage = OggPageEnds(first).at(0);
    const Bytes unfinished = Head(WithOggSerial(m.stereo, 2), OggPageEnds(m.stereo).at(0));
    cases.push_back({"an unfinished stream beside link 1 whose serial number link 3 reuses",
                     Cat({Head(first, firstPage), unfinished, Tail(first, firstPage), WithOggSerial(m.gamename, 3),
                          WithOggSerial(m.hint, 2)}),
                     {m.mono, m.gamename, m.hint},
                     ""});
    // A page of a serial number no stream of its link began with, amid the
    // first link's pages.
    const std::vector<size_t> monoPages = OggPageEnds(m.mono);
    const std::vector<size_t> hintPages = OggPageEnds(m.hint);
    const Bytes stray = WithOggSerial(Tail(m.hint, hintPages.at(1)), 99);
    cases.push_back({"a stray page amid a link",
                     Cat({Head(m.mono, monoPages.at(3)), stray, Tail(m.mono, monoPages.at(3)), m.hint}),
                     {m.mono, m.hint},
                     ""});
    // A later link whose pages are not numbered from 0.
    for (const uint32_t first : {1u, 1000u, 0x7FFFFFFBu})
        cases.push_back({"a second link numbered from " + std::to_string(first),
                         Cat({m.mono, WithOggPageNumbersOffset(WithOggSerial(m.monoOther, 8), first), m.hint}),
                         {m.mono, m.monoOther, m.hint},
                         ""});
    cases.push_back({"a link cut after its opening page, its serial number reused by the next",
                     Cat({m.mono, Head(WithOggSerial(m.monoOther, 4), otherPages.at(0)), WithOggSerial(m.hint, 4)}),
                     {m.mono},
                     ": link 2 is cut short in its headers" + ends});

    // A link whose opening page was lost: nothing but its page numbers and
    // its headers where audio belongs tell that it is not the link before
    // it going on.
    const std::string noOpening = ": link 2 is missing its opening page" + ends;
    cases.push_back({"one serial number, the stereo link's opening page damaged",
                     Cat({m.longMono, WithOpeningPageDamaged(m.longStereo)}),
                     {m.longMono},
                     noOpening});
    cases.push_back({"one serial number, a link of one format after it",
                     Cat({m.mono, WithOpeningPageDamaged(WithOggSerial(m.monoOther, 7)), m.hint}),
                     {m.mono},
                     noOpening});
    cases.push_back({"a link of another serial number whose opening page was lost",
                     Cat({m.mono, WithOpeningPageDamaged(m.monoOther), m.hint}),
                     {m.mono, m.hint},
                     ""});
    cases.push_back({"its opening and comment pages lost",
                     Cat({m.mono, Tail(WithOggSerial(m.monoOther, 7), otherPages.at(1)), m.hint}),
                     {m.mono},
                     noOpening});

    // A link cut short (no end-of-stream page: a download that stopped, a
    // copy cut off), then a link of its serial number that lost its opening
    // page, joined with cat: the second link's header packets, where the
    // first one's audio would go on, tell where it begins.
    const std::vector<size_t> longPages = OggPageEnds(m.longMono);
    const std::vector<size_t> stereoPages = OggPageEnds(m.longStereo);
    const Bytes cutMono = Head(m.longMono, longPages.at(5));
    const Bytes otherWithoutOpening = Tail(WithOggSerial(m.monoOther, 7), otherPages.at(0));
    const Bytes stereoWithoutOpening = Tail(m.longStereo, stereoPages.at(0));
    cases.push_back({"a link cut short, then one of one format without its opening page",
                     Cat({cutMono, otherWithoutOpening, m.hint}),
                     {cutMono},
                     noOpening});
    cases.push_back({"a link cut short, then one of another format without its opening page",
                     Cat({cutMono, stereoWithoutOpening}),
                     {cutMono},
                     noOpening});
    cases.push_back({"a link cut inside a page, then one of another format without its opening page",
                     Cat({Head(m.longMono, longPages.at(5) + 300), stereoWithoutOpening}),
                     {cutMono},
                     noOpening});
    // A bad sector (512 bytes of zeros) across the join of two links of one
    // serial number: the first one's last pages and the second one's
    // opening page are lost.
    for (const auto& [second, format] : {std::make_pair(WithOggSerial(m.monoOther, 7), "one format"),
                                         std::make_pair(m.longStereo, "another format")}) {
        Bytes joined = Cat({m.longMono, second});
        const size_t sectorEnd = m.longMono.size() + OggPageEnds(second).at(0);
        EXPECT_LT(sectorEnd - 512, longPages.back()) << "the sector cuts the first link's last page";
        std::fill(joined.begin() + static_cast<long>(sectorEnd - 512), joined.begin() + static_cast<long>(sectorEnd), 0);
        size_t kept = 0;
        while (kept + 1 < longPages.size() && longPages[kept + 1] <= sectorEnd - 512)
            ++kept;
        cases.push_back({std::string("a bad sector across the join of two links of one serial number, ") + format,
                         joined,
                         {Head(m.longMono, longPages.at(kept))},
                         noOpening});
    }

    // A first link that begins with a page of another kind of stream (a
    // picture's, whose stream ends there).
    const Bytes foreign = ForeignOpeningPage(m.hint, 41);
    cases.push_back({"another stream's opening page before the first link's",
                     Cat({foreign, m.mono, m.monoOther, m.hint}),
                     {m.mono, m.monoOther, m.hint},
                     ""});
    cases.push_back({"another stream's opening page before a short first link",
                     Cat({foreign, WithOggSerial(m.hint, 5), m.mono, m.hint}),
                     {m.hint, m.mono, m.hint},
                     ""});
    return cases;
}

class VorbisChainTest : public WrittenFilesTest
{
protected:
    // vorbisfile's decode of each link's file alone, joined in order.
    Pcm Joined(const std::vector<Bytes>& links)
    {
        Pcm pcm;
        int n = 0;
        for (const Bytes& link : links) {
            const std::string path = Write("link" + std::to_string(n++) + ".ogg", link);
            OggVorbis_File file;
            EXPECT_EQ(ov_fopen(path.c_str(), &file), 0);
            int section = 0;
            for (int i = 0; i < kMaxPcmReads; ++i) {
                char buffer[4096];
                const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
                if (got == 0)
                    break;
                EXPECT_GT(got, 0) << "the link file alone decodes without an error";
                if (got > 0)
                    pcm.Add(buffer, got);
            }
            ov_clear(&file);
        }
        return pcm;
    }
};

// The reader's samples to the end; a read error (a link decoded with
// another's headers, a join that goes wrong) fails the case.
Pcm DecodeWithoutErrors(TOggFile& ogg)
{
    return DecodeAll([&ogg](char* buffer, int size) {
        const long got = ogg.Read(buffer, size);
        EXPECT_GE(got, 0) << "a read error";
        return got;
    });
}

// Plays the case's file: twice from the start, and once more after a rewind
// from the middle.
void PlaysAsJoined(const ChainCase& c, const std::string& path, const Pcm& expected)
{
    const HangGuard guard(c.name, std::chrono::minutes(5));
    LogLines log;
    std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
    ASSERT_TRUE(ogg);
    EXPECT_EQ(ogg->Channels(), 1);
    EXPECT_EQ(ogg->Rate(), 22050);
    const Pcm pcm = DecodeWithoutErrors(*ogg);
    EXPECT_EQ(pcm.bytes, expected.bytes);
    EXPECT_TRUE(pcm == expected);
    char more[4096];
    EXPECT_EQ(ogg->Read(more, sizeof more), 0) << "the end holds";
    // A loop starts again at the first link.
    ASSERT_TRUE(ogg->Rewind());
    EXPECT_TRUE(DecodeWithoutErrors(*ogg) == expected);
    // ... also from the middle of the sound.
    ASSERT_TRUE(ogg->Rewind());
    for (long read = 0; read < expected.bytes / 2;) {
        const long got = ogg->Read(more, sizeof more);
        ASSERT_GT(got, 0);
        read += got;
    }
    ASSERT_TRUE(ogg->Rewind());
    EXPECT_TRUE(DecodeWithoutErrors(*ogg) == expected);
    const std::vector<std::string> lines =
        c.line.empty() ? std::vector<std::string>() : std::vector<std::string>{"\"" + path + "\"" + c.line};
    EXPECT_EQ(log.lines, lines);
}

TEST_F(VorbisChainTest, EveryLinkThatCanBeHeardIsHeardInOrder)
{
    const Material m;
    ASSERT_FALSE(m.hint.empty());
    ASSERT_FALSE(m.mainmenu.empty());
    ASSERT_FALSE(m.mono.empty());
    int n = 0;
    for (const ChainCase& c : ChainCases(m)) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("chain" + std::to_string(n++) + ".ogg", c.file);
        const Pcm expected = Joined(c.heard);
        EXPECT_GT(expected.bytes, 0);
        PlaysAsJoined(c, path, expected);
    }
}

// Streams that begin at once, each still to gather its headers: a sound
// file has one, a file with a picture stream beside it a few. Past 64 the
// file is refused before the decoder reads it.
TEST_F(VorbisChainTest, AFileOfMoreThan64StreamsBegunAtOnceIsRefused)
{
    const Bytes sound = ReadFileBytes(ShippedAsset("sounds/hint.ogg"));
    ASSERT_FALSE(sound.empty());
    const size_t openingPage = OggPageEnds(sound).at(0);
    const struct
    {
        int others;
        bool opens;
    } cases[] = {{63, true}, {64, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.others + 1) + " streams");
        // The sound's own stream first, then the others' opening pages (of
        // Vorbis streams whose headers never go on), then the sound's pages.
        Bytes file = Head(WithOggSerial(sound, 1000), openingPage);
        for (int i = 0; i < c.others; ++i) {
            const Bytes other = Head(WithOggSerial(sound, static_cast<uint32_t>(i + 1)), openingPage);
            file.insert(file.end(), other.begin(), other.end());
        }
        const Bytes rest = Tail(WithOggSerial(sound, 1000), openingPage);
        file.insert(file.end(), rest.begin(), rest.end());
        const std::string path = Write("streams" + std::to_string(c.others) + ".ogg", file);
        LogLines log;
        std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
        EXPECT_EQ(ogg != nullptr, c.opens);
        if (ogg) {
            EXPECT_TRUE(DecodeWithoutErrors(*ogg) == Joined({sound}));
            EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        } else {
            EXPECT_EQ(log.lines, std::vector<std::string>{"ERROR: \"" + path +
                                                          "\" is not a valid Ogg Vorbis file: too many streams "
                                                          "starting at once."});
        }
    }
}

} // namespace joined_links
} // namespace
