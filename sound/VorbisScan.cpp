#include "sound/VorbisScan.h"

#include "engine/work/WorkStop.h"
#include "sound/FileReads.h"
#include "sound/VorbisDecoderCheck.h"
#include "sound/VorbisSetup.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

// The scan's own parts (named: the scan's state between slices holds them).
namespace vorbis_scan {

// The comment header of a stream may hold megabytes of text that nothing
// here needs: once read (when it was gathered whole), the check is handed
// this one in its place (no vendor, no comments), which libvorbis reads as
// well as any.
const std::vector<unsigned char> kEmptyCommentHeader = {0x03, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 0, 0, 0, 0, 1};

bool IsVorbisHeader(const unsigned char* packet, long bytes, int type)
{
    return bytes >= 7 && packet[0] == type && std::memcmp(packet + 1, "vorbis", 6) == 0;
}

bool IsCommentHeader(const ogg_packet& packet)
{
    return IsVorbisHeader(packet.packet, packet.bytes, 0x03);
}

// Whether the page begins a stream's headers of its own: a beginning page
// whose first packet starts on it and is neither a Vorbis comment nor a
// setup header (which a damaged header page marked as a beginning carries
// on).
bool OpensHeaders(const ogg_page& page)
{
    if (!ogg_page_bos(&page) || ogg_page_continued(&page))
        return false;
    return !IsVorbisHeader(page.body, page.body_len, 0x03) && !IsVorbisHeader(page.body, page.body_len, 0x05);
}

// Whether a page of a stream whose headers are all in begins a Vorbis
// header packet: an audio packet's first bit is 0, a header's 1.
bool BeginsHeaderPacket(const ogg_page& page)
{
    if (ogg_page_continued(&page))
        return false;
    for (int type : {0x01, 0x03, 0x05})
        if (IsVorbisHeader(page.body, page.body_len, type))
            return true;
    return false;
}

// Whether a packet that begins on the page is a Vorbis header packet
// (identification, comment or setup), wherever on the page it begins.
bool CarriesHeaderPacket(const ogg_page& page)
{
    if (page.header_len < 27)
        return false;
    const int segments = page.header[26];
    if (page.header_len < 27 + segments)
        return false;
    bool begins = !ogg_page_continued(&page);
    long at = 0;
    for (int i = 0; i < segments;) {
        // The packet's bytes on this page: its segments up to one below 255.
        long bytes = 0;
        int j = i;
        for (; j < segments; ++j) {
            bytes += page.header[27 + j];
            if (page.header[27 + j] < 255)
                break;
        }
        if (begins && at + bytes <= page.body_len)
            for (int type : {0x01, 0x03, 0x05})
                if (IsVorbisHeader(page.body + at, bytes, type))
                    return true;
        at += bytes;
        begins = true;
        i = j + 1;
    }
    return false;
}

// Whether page number `page` comes at or before `last` in a stream: the
// numbers are 32 bits and wrap around from 2^32 - 1 to 0.
bool AtOrBefore(long page, long last)
{
    const uint32_t ahead = static_cast<uint32_t>(page) - static_cast<uint32_t>(last);
    return ahead == 0 || ahead >= 0x80000000u;
}

// The identification and setup headers of the last stream that passed the
// check. The links of a chained file most often come from one encoder, with
// the same headers: those are checked once.
class PassedHeaders
{
public:
    bool Holds(const std::vector<std::vector<unsigned char>>& headers) const
    {
        return mKnown && headers[0] == mIdentification && headers[2] == mSetup;
    }
    // Whether libvorbis reads those headers.
    bool Read() const { return mRead; }
    void Remember(const std::vector<std::vector<unsigned char>>& headers, bool read)
    {
        mIdentification = headers[0];
        mSetup = headers[2];
        mRead = read;
        mKnown = true;
    }

private:
    std::vector<unsigned char> mIdentification;
    std::vector<unsigned char> mSetup;
    bool mRead = false;
    bool mKnown = false;
};

std::atomic<size_t> gSetupsChecked{0};

constexpr long kChunkBytes = 65536;
// Streams whose headers are gathered at once: a sound file has one, a file
// with a picture stream beside it a few. Each costs the decoder's buffers.
constexpr size_t kMaxOpenStreams = 64;
// Streams begun in one link, their headers read or not. Each is a record
// here and one in vorbisfile, whose look-ups of them grow with the square
// of their count.
constexpr size_t kMaxLinkStreams = 256;

// The header packets of one logical stream, gathered as its pages come.
class HeaderCollector
{
public:
    HeaderCollector(int serial, PassedHeaders& passed) : mSerial(serial), mPassed(passed)
    {
        ogg_stream_init(&mStream, serial);
        // As vorbisfile gathers a stream: its first page may have any
        // number, and no gap is marked before it.
        ogg_stream_reset_serialno(&mStream, serial);
    }
    ~HeaderCollector() { ogg_stream_clear(&mStream); }
    HeaderCollector(const HeaderCollector&) = delete;
    HeaderCollector& operator=(const HeaderCollector&) = delete;

    enum class State { kCollecting, kDone };

    // Takes a page of the stream; kDone once the stream is known not to be
    // Vorbis, to be broken before its setup header, or its setup header was
    // checked (a fault is then in fault).
    State Take(ogg_page& page, std::string& fault)
    {
        // A long comment header runs over many pages, and nothing here reads
        // it: a page wholly inside it is handed to libogg without its body.
        // The packet keeps its place and its end, and libogg gathers none of
        // its bytes.
        ogg_page taken = page;
        unsigned char bare[27];
        if (InsideComment(page)) {
            std::memcpy(bare, page.header, sizeof bare);
            bare[26] = 0; // no segments
            mCommentSkipped = true;
            taken.header = bare;
            taken.header_len = sizeof bare;
            taken.body_len = 0;
        }
        // libogg passes over a page it can't take (vorbisfile reads on).
        if (ogg_stream_pagein(&mStream, &taken) != 0)
            return State::kCollecting;
        const int segments = taken.header[26];
        if (segments > 0)
            mPacketGoesOn = taken.header[27 + segments - 1] == 255;
        ogg_packet packet;
        for (;;) {
            const int result = ogg_stream_packetout(&mStream, &packet);
            if (result == 0)
                return State::kCollecting;
            if (result < 0)
                return State::kDone; // a gap in the headers: the decoder refuses it
            if (mHeaders.size() == 1 && IsCommentHeader(packet)) {
                // Read as vorbisfile reads it, unless its middle was passed
                // over.
                const size_t bytes = static_cast<size_t>(packet.bytes);
                mCommentRead = mCommentSkipped || CommentHeaderReads(mHeaders[0], packet.packet, bytes);
                mHeaders.push_back(kEmptyCommentHeader);
            } else
                mHeaders.emplace_back(packet.packet, packet.packet + packet.bytes);
            if (mHeaders.size() == 1) {
                // The identification header: type 1, "vorbis", version, channels.
                if (packet.bytes < 12 || packet.packet[0] != 1 || std::memcmp(packet.packet + 1, "vorbis", 6) != 0)
                    return State::kDone;
                mVorbis = true;
                mChannels = packet.packet[11];
                if (packet.bytes > 28) // the two block sizes' powers of two
                    mBlocks = {1L << (packet.packet[28] & 15), 1L << (packet.packet[28] >> 4)};
            } else if (mHeaders.size() == 3) {
                mChecked = true;
                if (mPassed.Holds(mHeaders)) {
                    mRead = mPassed.Read() && mCommentRead;
                    return State::kDone;
                }
                ++gSetupsChecked;
                const VorbisSetupCheck check =
                    CheckVorbisSetup(packet.packet, static_cast<size_t>(packet.bytes), mChannels, mBlocks);
                bool read = false;
                if (check.result == VorbisSetupCheck::kFaulty) {
                    fault = check.fault;
                } else if (check.result == VorbisSetupCheck::kSound) {
                    fault = FindVorbisDecoderFault(mHeaders, check);
                    read = MakeVorbisDecoder(mHeaders, false) == VorbisDecoderMaking::kRead;
                }
                if (fault.empty())
                    mPassed.Remember(mHeaders, read);
                mRead = read && mCommentRead;
                return State::kDone;
            }
        }
    }

    // Whether the stream's first packet is a Vorbis identification header.
    bool IsVorbis() const { return mVorbis; }
    // Whether its setup header was reached and checked.
    bool Checked() const { return mChecked; }
    // Whether libvorbis reads its three headers (once checked).
    bool Read() const { return mRead; }
    // Why the headers gathered so far are not those of a stream libvorbis
    // reads, as a line of the log says it after "link N".
    const char* Flaw() const
    {
        const auto is = [this](size_t i, int type) {
            return i < mHeaders.size() &&
                   IsVorbisHeader(mHeaders[i].data(), static_cast<long>(mHeaders[i].size()), type);
        };
        if (mHeaders.size() >= 2 && !is(1, 0x03))
            return "lacks its comment header";
        if (mHeaders.size() < 3)
            return "is cut short in its headers";
        if (!is(2, 0x05))
            return "lacks its setup header";
        return "has headers the decoder can't read";
    }
    int Serial() const { return mSerial; }

private:
    // A page that only carries on the second packet (the comment header),
    // which goes on past it: it goes on from the page before, it ends no
    // segment, and it begins or ends nothing.
    bool InsideComment(const ogg_page& page) const
    {
        if (mHeaders.size() != 1 || !mPacketGoesOn || !ogg_page_continued(&page) || ogg_page_bos(&page) ||
            ogg_page_eos(&page) || page.header_len < 27)
            return false;
        const int segments = page.header[26];
        if (segments == 0 || page.header_len < 27 + segments)
            return false;
        for (int i = 0; i < segments; ++i)
            if (page.header[27 + i] != 255)
                return false;
        return true;
    }

    ogg_stream_state mStream{};
    // The last segment taken was a whole one: its packet goes on.
    bool mPacketGoesOn = false;
    int mSerial;
    PassedHeaders& mPassed;
    bool mChecked = false;
    bool mRead = false;
    // Pages wholly inside the comment header were taken without their
    // bodies: it is not read.
    bool mCommentSkipped = false;
    bool mCommentRead = false;
    std::vector<std::vector<unsigned char>> mHeaders;
    int mChannels = 0;
    VorbisBlockSizes mBlocks;
    bool mVorbis = false;
};

} // namespace vorbis_scan

using namespace vorbis_scan;

size_t VorbisSetupsChecked()
{
    return gSetupsChecked.load();
}

namespace vorbis_scan {

// The most bytes one Ogg page takes: its header with 255 lacing values,
// each of 255 body bytes.
constexpr long kMaxPageBytes = 27 + 255 + 255 * 255;

// What the pages of one stream of a link have shown so far: the number of
// the last, whether one carried the end-of-stream mark, the furthest
// granule position before that mark, and each page by its number and check
// value (a page written again is known by them). The pages numbered one
// after the other, as a stream's pages come, cost their check value alone;
// those met out of that order (written again, swapped, numbered anew) are
// kept beside, as many as kMaxPagesAside.
class StreamPages
{
public:
    static constexpr size_t kMaxPagesAside = 65536;

    void Take(const ogg_page& page)
    {
        const uint32_t number = static_cast<uint32_t>(ogg_page_pageno(&page));
        const uint32_t checksum = Checksum(page);
        if (mInOrder.empty())
            mFirst = number;
        if (number == mFirst + static_cast<uint32_t>(mInOrder.size()))
            mInOrder.push_back(checksum);
        else if (!Holds(page) && mAside.size() < kMaxPagesAside)
            mAside.emplace(number, checksum);
        last = ogg_page_pageno(&page);
        if (ogg_page_eos(&page))
            ended = true;
        else if (!ended)
            mBeforeEnd = std::max(mBeforeEnd, static_cast<int64_t>(ogg_page_granulepos(&page)));
    }

    // Whether the page, a page of the stream that has not begun a link of
    // its own, begins a link of the stream's serial number whose opening
    // page was lost. A page that carries a header packet where audio
    // belongs does, unless it is a copy of a page met before (a header page
    // written twice); after the end-of-stream mark, a copy too (the same
    // bytes as two files joined whose second lost its opening page). After
    // the mark, so does a page numbered at or before the last one met that
    // is no copy of a page met before, unless it ends a packet further on
    // than every page before the mark (the last two pages swapped) or ends
    // no packet and its number is none met before (the page before the
    // end-of-stream page put after it).
    bool Restarts(const ogg_page& page) const
    {
        const bool copy = Holds(page);
        if (CarriesHeaderPacket(page))
            return ended || !copy;
        if (!ended || copy || !AtOrBefore(ogg_page_pageno(&page), last))
            return false;
        const int64_t granule = ogg_page_granulepos(&page);
        if (granule == -1)
            return NumberMet(static_cast<uint32_t>(ogg_page_pageno(&page)));
        return granule <= mBeforeEnd;
    }

    long last = 0;
    bool ended = false;

private:
    static uint32_t Checksum(const ogg_page& page)
    {
        uint32_t checksum = 0;
        for (int i = 0; i < 4; ++i)
            checksum |= static_cast<uint32_t>(page.header[22 + i]) << (8 * i);
        return checksum;
    }

    // The place of the number in the pages met in order, or their count.
    size_t InOrderPlace(uint32_t number) const
    {
        const size_t place = static_cast<uint32_t>(number - mFirst);
        return place < mInOrder.size() ? place : mInOrder.size();
    }

    bool Holds(const ogg_page& page) const
    {
        const uint32_t number = static_cast<uint32_t>(ogg_page_pageno(&page));
        const uint32_t checksum = Checksum(page);
        const size_t place = InOrderPlace(number);
        if (place < mInOrder.size() && mInOrder[place] == checksum)
            return true;
        const auto range = mAside.equal_range(number);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == checksum)
                return true;
        return false;
    }

    bool NumberMet(uint32_t number) const
    {
        return InOrderPlace(number) < mInOrder.size() || mAside.count(number) != 0;
    }

    uint32_t mFirst = 0;
    // In blocks: no copy of the whole when it grows.
    std::deque<uint32_t> mInOrder;
    std::unordered_multimap<uint32_t, uint32_t> mAside;
    int64_t mBeforeEnd = -1;
};

// The serial numbers of the streams of the link being read.
class LinkSerials
{
public:
    void NewLink() { mCurrent.clear(); }
    bool Holds(int serial) const { return mCurrent.count(serial) != 0; }
    void Add(int serial) { mCurrent.insert(serial); }
    size_t Count() const { return mCurrent.size(); }

private:
    std::set<int> mCurrent;
};

// What became of the first Vorbis stream that began in a link.
struct LinkState
{
    int serial = 0;      // of that stream
    bool vorbis = false; // a stream began with a Vorbis identification header
    bool whole = false;  // and its three headers were read and checked
    bool audio = false;  // and a page of its audio, that ends samples, followed them
    // and a page of its audio followed them, whatever its granule position
    bool packets = false;
    // It begins with a page of a stream whose headers did not come in it
    // (see StreamPages::Restarts).
    bool openingLost = false;
    // Why its headers are not whole, or null.
    const char* flaw = nullptr;
    // Its runs: the last runCount of the runs so far.
    uint32_t runCount = 0;
};

// Which links the decoder is shown, told each link as it ends: the sound
// ends at the first later link it can't open, and passes over one with no
// audio (vorbisfile, looking for the first audio page of such a link, takes
// the next link's opening page and then can't open the file). Only the
// links shown keep their runs.
class LinkChooser
{
public:
    explicit LinkChooser(VorbisScanResult& result) : mResult(result) {}

    void LinkEnds(size_t place, const LinkState& link)
    {
        auto& runs = mResult.pageRuns;
        const uint32_t firstRun = static_cast<uint32_t>(runs.size() - link.runCount);
        const bool ended = mResult.endLink >= 0;
        bool shown = false;
        if (place == 0) {
            // Its pages' positions may all be 0 where its packets decode to
            // samples: only a link with no page of audio is headers alone.
            mFirstHeadersAlone = link.whole && !link.packets;
            shown = true;
        } else if (!ended && (link.openingLost || !link.vorbis || !link.whole)) {
            mResult.endLink = static_cast<int>(place);
            mResult.endWhy = "link " + std::to_string(place + 1) + " " +
                             (link.openingLost ? "is missing its opening page"
                              : link.vorbis    ? (link.flaw ? link.flaw : "")
                                               : "holds no Vorbis sound");
        } else if (!ended) {
            // Whether it holds sound is for its decoding to say: its pages'
            // positions may all be 0 where its packets decode to samples.
            shown = link.packets;
            mLaterHeard = mLaterHeard || shown;
        }
        if (shown && link.runCount > 0)
            mResult.shownLinks.push_back({static_cast<int>(place), firstRun, link.runCount, false, link.audio});
        else
            runs.resize(firstRun);
    }

    // After the last link: a first link of headers alone is passed over
    // when a link after it is heard (the sound takes the format of the first
    // link heard). What comes before the first page stays: vorbisfile looks
    // for it in the first 64 kB alone.
    void End(off_t start)
    {
        auto& shown = mResult.shownLinks;
        if (!shown.empty() && shown.front().number == 0) {
            if (mFirstHeadersAlone && mLaterHeard)
                shown.pop_front();
            else
                mResult.pageRuns[shown.front().firstRun].first = start;
        }
    }

private:
    VorbisScanResult& mResult;
    bool mFirstHeadersAlone = false;
    bool mLaterHeard = false;
};

} // namespace vorbis_scan

// The scan's state between two of its slices.
struct TVorbisScan::State
{
    State(int fd, off_t start, bool firstStreamOnly)
        : fd(fd), start(start), firstStreamOnly(firstStreamOnly), chooser(result), offset(start), pageStart(start)
    {
        ogg_sync_init(&sync);
    }
    ~State() { ogg_sync_clear(&sync); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // A stream's headers end unread: its link's Vorbis stream, if it is
    // that one, is not whole.
    void Unfinished(const HeaderCollector& stream)
    {
        if (stream.IsVorbis() && link.serial == stream.Serial() && !link.whole && !link.flaw)
            link.flaw = stream.Flaw();
    }
    // A link begins at the page at: the headers of the streams of the link
    // before end with it. The pages before the first link are the first
    // link's.
    void NewLink(bool openingLost)
    {
        ++sliceLinks;
        for (const auto& stream : open)
            Unfinished(*stream.second);
        open.clear();
        if (links > 0)
            chooser.LinkEnds(links - 1, link);
        const uint32_t before = links == 0 ? static_cast<uint32_t>(result.pageRuns.size()) : 0;
        link = LinkState();
        link.openingLost = openingLost;
        link.runCount = before;
        ++links;
        serials.NewLink();
        streamPages.clear();
    }
    // Takes one page, or reads on; false once the scan is over.
    bool Next();
    void Finish()
    {
        for (const auto& stream : open)
            Unfinished(*stream.second);
        open.clear();
        if (links > 0)
            chooser.LinkEnds(links - 1, link);
        chooser.End(start);
    }

    const int fd;
    const off_t start;
    const bool firstStreamOnly;
    VorbisScanResult result;
    ogg_sync_state sync{};
    PassedHeaders passed;
    // A stream still gathering its headers, by serial number.
    std::map<int, std::unique_ptr<HeaderCollector>> open;
    std::optional<int> chosen; // serial number of the first Vorbis stream
    LinkSerials serials;
    LinkChooser chooser;
    // The link being read, and how many began (it is the last).
    LinkState link;
    size_t links = 0;
    // The pages of each stream of the link so far.
    std::map<int, StreamPages> streamPages;
    off_t offset;          // of the next byte read
    off_t pageStart;       // of the next byte the page search looks at
    off_t fileEnd = -1;    // once read
    bool lastWasBeginning = false;
    // Bytes read and links begun in this slice.
    off_t sliceRead = 0;
    size_t sliceLinks = 0;
    bool over = false;
};

bool TVorbisScan::State::Next()
{
    std::string& fault = result.fault;
    auto& runs = result.pageRuns;
    if (!fault.empty())
        return false;
    ogg_page page;
    const long found = ogg_sync_pageseek(&sync, &page);
    if (found == 0) {
        if (fileEnd >= 0)
            return false;
        if (WorkStopRequested()) {
            result.stopped = true;
            return false;
        }
        char* buffer = ogg_sync_buffer(&sync, kChunkBytes);
        const ssize_t got = buffer ? ReadFileAt(fd, buffer, kChunkBytes, offset) : -1;
        if (got > 0) {
            ogg_sync_wrote(&sync, got);
            offset += got;
            sliceRead += got;
            return true;
        }
        // The end: a page cut short there may promise more body than
        // follows, and hide the pages after its header. Zeros as long as
        // the longest page let the search give it up and find them (no
        // page begins in zeros).
        fileEnd = offset;
        buffer = ogg_sync_buffer(&sync, kMaxPageBytes);
        if (!buffer)
            return false;
        std::memset(buffer, 0, kMaxPageBytes);
        ogg_sync_wrote(&sync, kMaxPageBytes);
        return true;
    }
    if (found < 0) {
        pageStart -= found; // bytes skipped to the next page
        return true;
    }
    const off_t at = pageStart;
    pageStart += found;
    if (fileEnd >= 0 && pageStart > fileEnd)
        return false; // made whole by the zeros: cut short
    const int serial = ogg_page_serialno(&page);
    // A link begins with the beginning pages of its streams, one after
    // the other. A beginning page of a stream's own headers begins one
    // whatever its serial number (files joined with cat repeat it); one
    // that carries on the headers of a stream of the link (damaged)
    // belongs to that stream.
    const bool beginning = ogg_page_bos(&page) != 0;
    const bool opens = OpensHeaders(page);
    const bool ofTheLink = serials.Holds(serial);
    if (beginning && (lastWasBeginning ? ofTheLink && opens : opens || !ofTheLink))
        NewLink(false);
    lastWasBeginning = beginning;
    // The link's Vorbis stream, its headers all in, starts again: a link
    // of that serial number whose opening page was lost begins here (see
    // StreamPages::Restarts), whether or not the link before it ended
    // with its end-of-stream page (a link cut short, then joined).
    // Decoded as the stream before it going on, its audio would be read
    // with that stream's headers. Other pages met again are the stream
    // going on, as the decoder reads it.
    if (links > 0 && serials.Holds(serial) && open.count(serial) == 0) {
        const auto known = streamPages.find(serial);
        if (link.whole && link.serial == serial && known != streamPages.end() && known->second.Restarts(page))
            NewLink(true);
    }
    if (serials.Holds(serial))
        streamPages[serial].Take(page);
    // vorbisfile hands every page of a stream's serial number to it
    // until its headers are whole, a page marked as a beginning too;
    // a beginning of a serial number new to the link starts a stream.
    if (beginning && !serials.Holds(serial)) {
        serials.Add(serial);
        if (serials.Count() > kMaxLinkStreams) {
            fault = "too many streams in one link";
            return false;
        }
        open[serial] = std::make_unique<HeaderCollector>(serial, passed);
        if (open.size() > kMaxOpenStreams) {
            fault = "too many streams starting at once";
            return false;
        }
    }
    // The decoder is shown the pages of the link's own streams (and
    // those before the first link).
    const bool own = links == 0 || serials.Holds(serial);
    if (own) {
        const bool extends = links > 0 ? link.runCount > 0 : !runs.empty();
        if (extends && (at == runs.back().second || (runs.size() >= VorbisScanResult::kManyRuns &&
                                                     at - runs.back().second < VorbisScanResult::kKeptJunkBytes))) {
            runs.back().second = pageStart;
        } else {
            runs.emplace_back(at, pageStart);
            if (links > 0)
                ++link.runCount;
        }
    }
    auto it = open.find(serial);
    if (it == open.end() || !own) {
        // A page of the link's Vorbis stream after its headers.
        if (links > 0 && own && link.whole && link.serial == serial && !BeginsHeaderPacket(page)) {
            // It carries packets of audio; samples end on it when its
            // granule position is above 0 (a converter writes a page that
            // ends at sample 0 for a sound of no samples: one packet that
            // decodes to none; a muxer that writes no positions, 0 on
            // every page of a sound).
            link.packets = true;
            if (ogg_page_granulepos(&page) > 0)
                link.audio = true;
        }
        return true;
    }
    HeaderCollector& stream = *it->second;
    const HeaderCollector::State state = stream.Take(page, fault);
    // vorbisfile decodes the first stream that begins with a Vorbis
    // identification header, in the file and in each link.
    if (!chosen && stream.IsVorbis())
        chosen = serial;
    if (stream.IsVorbis() && !link.vorbis) {
        link.vorbis = true;
        link.serial = serial;
    }
    if (state == HeaderCollector::State::kDone) {
        if (stream.IsVorbis() && link.serial == serial) {
            link.whole = stream.Checked() && stream.Read();
            if (!link.whole)
                link.flaw = stream.Flaw();
        }
        open.erase(it);
        if (firstStreamOnly && chosen && *chosen == serial)
            return false;
    }
    return fault.empty();
}

TVorbisScan::TVorbisScan(int fd, off_t start, bool firstStreamOnly)
    : mState(std::make_unique<State>(fd, start, firstStreamOnly))
{
}

TVorbisScan::~TVorbisScan() = default;

bool TVorbisScan::Step(off_t bytes, size_t links)
{
    State& state = *mState;
    if (state.over)
        return true;
    state.sliceRead = 0;
    state.sliceLinks = 0;
    while ((bytes <= 0 || state.sliceRead < bytes) && (links == 0 || state.sliceLinks < links)) {
        if (!state.Next()) {
            state.over = true;
            state.Finish();
            return true;
        }
    }
    return false;
}

VorbisScanResult TVorbisScan::Take()
{
    return std::move(mState->result);
}

VorbisScanResult FindVorbisSetupFault(int fd, off_t start, bool firstStreamOnly)
{
    TVorbisScan scan(fd, start, firstStreamOnly);
    scan.Step(0, 0);
    return scan.Take();
}
