// Sound files of one link whose pages a copy or an edit wrote again, out of
// order or numbered anew (no end-of-stream mark before them): the reader
// plays them as vorbisfile alone plays the same file, to the end, and says
// nothing of a link.
#include "sound/OggStream.h"
#include "support/HangGuard.h"
#include "support/LogLines.h"
#include "support/OggPages.h"
#include "support/TestEnv.h"
#include "support/VorbisEncode.h"
#include "support/VorbisPcm.h"
#include "support/WrittenFiles.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace pages_met_again {

using Bytes = std::vector<uint8_t>;

// A file's pages, each as its bytes.
std::vector<Bytes> Pages(const Bytes& file)
{
    std::vector<Bytes> pages;
    size_t start = 0;
    for (size_t end : OggPageEnds(file)) {
        pages.emplace_back(file.begin() + static_cast<long>(start), file.begin() + static_cast<long>(end));
        start = end;
    }
    return pages;
}

Bytes Join(const std::vector<Bytes>& pages)
{
    Bytes out;
    for (const Bytes& page : pages)
        out.insert(out.end(), page.begin(), page.end());
    return out;
}

int64_t Granule(const Bytes& page)
{
    int64_t granule = 0;
    for (int i = 7; i >= 0; --i)
        granule = granule << 8 | page.at(6 + static_cast<size_t>(i));
    return granule;
}

// Its granule position is -1.
bool EndsNoPacket(const Bytes& page)
{
    return std::all_of(page.begin() + 6, page.begin() + 14, [](uint8_t b) { return b == 0xFF; });
}

// The place of the first page that ends an audio packet.
size_t FirstAudioPage(const std::vector<Bytes>& pages)
{
    for (size_t i = 0; i < pages.size(); ++i)
        if (Granule(pages[i]) > 0)
            return i;
    return pages.size();
}

// The place of a page given from the first audio page on, or counted from
// the end when negative.
size_t PageAt(const std::vector<Bytes>& pages, long at)
{
    return at >= 0 ? FirstAudioPage(pages) + static_cast<size_t>(at) : pages.size() - static_cast<size_t>(-at);
}

using Fault = std::function<Bytes(const Bytes&)>;

// Page at (see PageAt) written a second time right after itself.
Fault PageWrittenTwice(long at)
{
    return [at](const Bytes& file) {
        std::vector<Bytes> pages = Pages(file);
        const size_t i = PageAt(pages, at);
        pages.insert(pages.begin() + static_cast<long>(i) + 1, pages.at(i));
        return Join(pages);
    };
}

// The pages at (see PageAt) and after it in each other's place.
Fault PagesSwapped(long at)
{
    return [at](const Bytes& file) {
        std::vector<Bytes> pages = Pages(file);
        const size_t i = PageAt(pages, at);
        std::swap(pages.at(i), pages.at(i + 1));
        return Join(pages);
    };
}

// count pages from at (from the first audio page) written again after them.
Fault SectionRepeated(size_t at, size_t count)
{
    return [at, count](const Bytes& file) {
        std::vector<Bytes> pages = Pages(file);
        const long i = static_cast<long>(FirstAudioPage(pages) + at);
        const std::vector<Bytes> section(pages.begin() + i, pages.begin() + i + static_cast<long>(count));
        pages.insert(pages.begin() + i + static_cast<long>(count), section.begin(), section.end());
        return Join(pages);
    };
}

// A block of 4 kB written twice, as a copy that went wrong writes it: the
// block begins inside the audio page at (from the first audio page) or the
// first one after it that the block can hold whole after it. (Where no page
// fits in 4 kB the block repeats no whole page: of each page that it cuts,
// one copy is broken, and the file plays as before.)
Bytes BlockWrittenTwice(const Bytes& file)
{
    const std::vector<Bytes> pages = Pages(file);
    size_t start = 0;
    size_t i = 0;
    for (; i + 2 < pages.size(); ++i) {
        start += pages[i].size();
        if (i > FirstAudioPage(pages) + 3 && pages[i + 1].size() < 4096 - 16)
            break;
    }
    if (i + 2 >= pages.size())
        return file;
    // The end of page i, as the block's middle.
    start -= std::min<size_t>(pages[i].size() / 2, 4096 - pages[i + 1].size());
    Bytes out(file.begin(), file.begin() + static_cast<long>(start + 4096));
    out.insert(out.end(), file.begin() + static_cast<long>(start), file.end());
    return out;
}

// The header pages written a second time after themselves.
Bytes HeaderPagesWrittenTwice(const Bytes& file)
{
    std::vector<Bytes> pages = Pages(file);
    const long audio = static_cast<long>(FirstAudioPage(pages));
    pages.insert(pages.begin() + audio, pages.begin() + 1, pages.begin() + audio);
    return Join(pages);
}

// The audio pages numbered from 0 again, after the headers' pages.
Bytes AudioNumberedFromZero(const Bytes& file)
{
    const std::vector<Bytes> pages = Pages(file);
    const size_t audio = FirstAudioPage(pages);
    size_t from = 0;
    for (size_t i = 0; i < audio; ++i)
        from += pages[i].size();
    return WithOggPageNumbersOffset(file, static_cast<uint32_t>(-static_cast<int64_t>(audio)), from);
}

struct Source
{
    const char* name;
    Bytes file;
};

struct FaultCase
{
    const char* name;
    Fault fault;
};

class VorbisPagesMetAgainTest : public WrittenFilesTest
{
};

TEST_F(VorbisPagesMetAgainTest, PlaysAsVorbisfileAlonePlaysIt)
{
    const HangGuard guard("pages met again", std::chrono::minutes(10));
    // As libvorbisenc's example encoder and oggenc write them (pages of
    // about 4 kB), and in smaller pages as other muxers write them.
    const Source sources[] = {{"mono 8 s", EncodeVorbis(1, 22050, 0.3f, 8 * 22050, 7)},
                              {"mainmenu.ogg", ReadFileBytes(ShippedAsset("music/mainmenu.ogg"))},
                              {"mono 8 s in pages of 1.5 kB", EncodeVorbis(1, 22050, 0.3f, 8 * 22050, 7, 0, 0, 1536)}};
    const FaultCase faults[] = {
        {"the first audio page written twice", PageWrittenTwice(0)},
        {"a page amid the audio written twice", PageWrittenTwice(5)},
        {"the last but one page written twice", PageWrittenTwice(-2)},
        {"the last page written twice", PageWrittenTwice(-1)},
        {"the first two audio pages swapped", PagesSwapped(0)},
        {"two pages amid the audio swapped", PagesSwapped(6)},
        {"the last two pages swapped", PagesSwapped(-2)},
        {"three pages repeated", SectionRepeated(3, 3)},
        {"a 4 kB block written twice", BlockWrittenTwice},
        {"the header pages written twice", HeaderPagesWrittenTwice},
        {"the audio pages numbered from 0 after the headers", AudioNumberedFromZero},
    };
    int n = 0;
    for (const Source& source : sources) {
        ASSERT_GT(Pages(source.file).size(), 10u) << source.name;
        for (const FaultCase& fault : faults) {
            SCOPED_TRACE(std::string(source.name) + ", " + fault.name);
            const Bytes file = fault.fault(source.file);
            if (file == source.file) {
                EXPECT_NE(source.file.size(), sources[2].file.size()) << "the small pages fit in a block";
                continue;
            }
            const std::string path = Write("met" + std::to_string(n++) + ".ogg", file);
            const Pcm expected = StraightDecode(path);
            // Nearly all of the sound, whatever vorbisfile's read errors.
            ASSERT_GT(expected.bytes, StraightDecode(Write("intact.ogg", source.file)).bytes * 9 / 10);
            LogLines log;
            std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
            ASSERT_TRUE(ogg);
            const Pcm pcm = GameDecode(*ogg);
            EXPECT_EQ(pcm.bytes, expected.bytes);
            EXPECT_TRUE(pcm == expected);
            ASSERT_TRUE(ogg->Rewind());
            EXPECT_TRUE(GameDecode(*ogg) == StraightDecode(path, true));
            EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        }
    }
}

// A chain of two links in small pages, as a muxer writes them: the page
// before a link's end-of-stream page ends no packet (its granule position
// is -1). That page put after the end-of-stream page is the link going on,
// in the first link as in the last: both links play, as vorbisfile alone
// plays them, and nothing is said of a link.
TEST_F(VorbisPagesMetAgainTest, TheSmallPageChainWithALinksLastTwoPagesSwappedPlaysBothLinks)
{
    const HangGuard guard("small pages swapped", std::chrono::minutes(5));
    // One lacing value a page: a packet longer than 255 bytes goes on over
    // two pages or more. The last packet is made that long (the decoder
    // reads no further than the audio it holds).
    std::vector<OggPacketCopy> packets = OggPackets(EncodeVorbis(1, 22050, 0.3f, 22050, 7));
    ASSERT_GT(packets.size(), 5u);
    if (packets.back().bytes.size() < 300)
        packets.back().bytes.resize(300, 0);
    const Bytes link = PackOggInSmallPages(packets, 7, 1);
    ASSERT_TRUE(EndsNoPacket(Pages(link).at(Pages(link).size() - 2)));
    const Bytes chain = ChainOggLinks({link, link});
    const size_t firstLinkPages = Pages(link).size();
    const struct
    {
        const char* name;
        size_t swapped; // the place of the first of the two pages in the chain
    } cases[] = {{"the first link's", firstLinkPages - 2}, {"the last link's", 2 * firstLinkPages - 2}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> pages = Pages(chain);
        std::swap(pages.at(c.swapped), pages.at(c.swapped + 1));
        const std::string path = Write("swapped" + std::to_string(n++) + ".ogg", Join(pages));
        const Pcm expected = StraightDecode(path);
        ASSERT_GT(expected.bytes, StraightDecode(Write("one.ogg", link)).bytes * 19 / 10) << "both links";
        LogLines log;
        std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
        ASSERT_TRUE(ogg);
        EXPECT_TRUE(GameDecode(*ogg) == expected);
        ASSERT_TRUE(ogg->Rewind());
        EXPECT_TRUE(GameDecode(*ogg) == expected);
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    }
}

} // namespace pages_met_again
} // namespace
