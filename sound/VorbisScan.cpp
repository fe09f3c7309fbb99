#include "sound/VorbisScan.h"

#include "engine/work/WorkStop.h"
#include "sound/FileReads.h"
#include "sound/VorbisDecoderCheck.h"
#include "sound/VorbisSetup.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>
#include <vector>

namespace {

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

// The header packets of one logical stream, gathered as its pages come.
class HeaderCollector
{
public:
    HeaderCollector(int serial, int shown, off_t linkStart, size_t link, PassedHeaders& passed)
        : mLinkStart(linkStart), mLink(link), mShown(shown), mPassed(passed)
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
    std::string Flaw() const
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
    // Its serial number as shown to the decoder.
    int Shown() const { return mShown; }
    off_t LinkStart() const { return mLinkStart; }
    // The place of its link among the links found, from 0.
    size_t Link() const { return mLink; }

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
    off_t mLinkStart;
    size_t mLink;
    int mShown;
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

} // namespace

size_t VorbisSetupsChecked()
{
    return gSetupsChecked.load();
}

bool VorbisScanResult::Checked(off_t offset, long serial) const
{
    return std::binary_search(checked.begin(), checked.end(), std::make_pair(offset, serial));
}

namespace {

// The most bytes one Ogg page takes: its header with 255 lacing values,
// each of 255 body bytes.
constexpr long kMaxPageBytes = 27 + 255 + 255 * 255;

// A whole page read, where it lies and how it is shown.
struct PageSeen
{
    off_t at = 0;
    off_t end = 0;
    // Its link, -1 before the first one.
    int link = -1;
    // Its serial number is that of a stream that began in its link.
    bool own = true;
    // Shown with another serial number and check value.
    bool patched = false;
    uint32_t serial = 0;
    uint32_t checksum = 0;
};

// What the pages of one stream of a link have shown so far: the number of
// the last, whether one carried the end-of-stream mark, the furthest
// granule position before that mark, and each page by its number and check
// value (a page written again is known by them).
class StreamPages
{
public:
    void Take(const ogg_page& page)
    {
        last = ogg_page_pageno(&page);
        if (ogg_page_eos(&page))
            ended = true;
        else if (!ended)
            mBeforeEnd = std::max(mBeforeEnd, static_cast<int64_t>(ogg_page_granulepos(&page)));
        mSeen.insert(Key(page));
    }
    bool Holds(const ogg_page& page) const { return mSeen.count(Key(page)) != 0; }
    // Whether the page ends a packet further on than every page before the
    // end-of-stream mark: a page of the stream that came after its last one
    // (the two swapped).
    bool GoesOnBeforeEnd(const ogg_page& page) const
    {
        const int64_t granule = ogg_page_granulepos(&page);
        return granule != -1 && granule > mBeforeEnd;
    }

    long last = 0;
    bool ended = false;

private:
    int64_t mBeforeEnd = -1;

    static uint64_t Key(const ogg_page& page)
    {
        uint32_t checksum = 0;
        for (int i = 0; i < 4; ++i)
            checksum |= static_cast<uint32_t>(page.header[22 + i]) << (8 * i);
        return static_cast<uint64_t>(static_cast<uint32_t>(ogg_page_pageno(&page))) << 32 | checksum;
    }

    std::unordered_set<uint64_t> mSeen;
};

// The serial numbers of the streams of the link being read, as read and as
// shown to the decoder, and those shown for the links before it.
class LinkSerials
{
public:
    void NewLink()
    {
        mEarlier.insert(mCurrentShown.begin(), mCurrentShown.end());
        mCurrent.clear();
        mCurrentShown.clear();
    }
    bool Holds(int serial) const { return mCurrent.count(serial) != 0; }
    // A stream of the link begins: it is shown with its own serial number
    // unless a link before showed that one; then with the next one free
    // from a count of its own (a file of the same link joined a thousand
    // times looks for each link's once).
    void Add(int serial)
    {
        uint32_t shown = static_cast<uint32_t>(serial);
        if (Used(shown)) {
            shown = mNextFree;
            while (Used(shown))
                ++shown;
            mNextFree = shown + 1;
        }
        mCurrent[serial] = shown;
        mCurrentShown.insert(shown);
    }
    uint32_t Shown(int serial) const { return mCurrent.at(serial); }

private:
    bool Used(uint32_t shown) const { return mEarlier.count(shown) != 0 || mCurrentShown.count(shown) != 0; }

    std::map<int, uint32_t> mCurrent;
    std::set<uint32_t> mCurrentShown;
    std::set<uint32_t> mEarlier;
    uint32_t mNextFree = 1;
};

// The page's check value with the serial number shown in its header.
uint32_t ChecksumWithSerial(const ogg_page& page, uint32_t serial)
{
    std::vector<unsigned char> header(page.header, page.header + page.header_len);
    for (int i = 0; i < 4; ++i)
        header[14 + static_cast<size_t>(i)] = static_cast<unsigned char>(serial >> (8 * i));
    ogg_page copy = page;
    copy.header = header.data();
    ogg_page_checksum_set(&copy);
    return static_cast<uint32_t>(header[22]) | static_cast<uint32_t>(header[23]) << 8 |
           static_cast<uint32_t>(header[24]) << 16 | static_cast<uint32_t>(header[25]) << 24;
}

// Which links the decoder is shown: the sound ends at the first later link
// it can't open, and passes over one with no audio (vorbisfile, looking for
// the first audio page of such a link, takes the next link's opening page
// and then can't open the file).
void ChooseLinks(VorbisScanResult& result, std::vector<bool>& passedOver)
{
    passedOver.assign(result.links.size(), false);
    for (size_t i = 1; i < result.links.size(); ++i) {
        const VorbisScanResult::Link& link = result.links[i];
        const std::string name = "link " + std::to_string(i + 1) + " ";
        if (link.openingLost || !link.vorbis || !link.whole) {
            result.endLink = static_cast<int>(i);
            result.endWhy = name + (link.openingLost ? "is missing its opening page"
                                    : link.vorbis    ? link.flaw
                                                     : "holds no Vorbis sound");
            break;
        }
        passedOver[i] = !link.audio;
    }
    // So is a first link of headers alone, when a link after it is heard:
    // the sound takes the format of the first link heard.
    const size_t shownEnd = result.endLink >= 0 ? static_cast<size_t>(result.endLink) : result.links.size();
    if (!result.links.empty() && result.links[0].whole && !result.links[0].audio)
        for (size_t i = 1; i < shownEnd && !passedOver[0]; ++i)
            passedOver[0] = !passedOver[i];
    for (size_t i = 0; i < shownEnd; ++i)
        if (!passedOver[i])
            result.shownLinks.push_back(static_cast<int>(i));
}

// The runs and serial patches of the pages shown.
void ShowPages(VorbisScanResult& result, const std::vector<PageSeen>& pages, off_t start)
{
    std::vector<bool> passedOver;
    ChooseLinks(result, passedOver);
    std::vector<std::pair<off_t, off_t>>& runs = result.pageRuns;
    for (const PageSeen& page : pages) {
        if (result.endLink >= 0 && page.link >= result.endLink)
            break;
        if (!page.own || (page.link >= 0 && passedOver[static_cast<size_t>(page.link)]))
            continue;
        // What comes before the first page stays: vorbisfile looks for it
        // in the first 64 kB alone (unless the first link is passed over).
        if (runs.empty())
            runs.emplace_back(passedOver.empty() || !passedOver[0] ? start : page.at, page.end);
        else if (page.at == runs.back().second || (runs.size() >= VorbisScanResult::kManyRuns &&
                                                   page.at - runs.back().second < VorbisScanResult::kKeptJunkBytes))
            runs.back().second = page.end;
        else
            runs.emplace_back(page.at, page.end);
        if (page.patched)
            result.serialPatches.push_back({page.at, page.serial, page.checksum});
    }
}

} // namespace

VorbisScanResult FindVorbisSetupFault(int fd, off_t start, bool firstStreamOnly)
{
    VorbisScanResult result;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    PassedHeaders passed;
    // A stream still gathering its headers, by serial number.
    std::map<int, std::unique_ptr<HeaderCollector>> open;
    std::optional<int> chosen; // serial number of the first Vorbis stream
    std::string& fault = result.fault;
    std::vector<PageSeen> pages;
    LinkSerials serials;
    // The pages of each stream of the link so far.
    std::map<int, StreamPages> streamPages;
    off_t offset = start;    // of the next byte read
    off_t pageStart = start; // of the next byte the page search looks at
    off_t linkStart = start;
    off_t fileEnd = -1; // once read
    bool lastWasBeginning = false;
    // A stream's headers end unread: its link's Vorbis stream, if it is
    // that one, is not whole.
    auto unfinished = [&result](const HeaderCollector& stream) {
        VorbisScanResult::Link& link = result.links[stream.Link()];
        if (stream.IsVorbis() && link.serial == stream.Shown() && !link.whole && link.flaw.empty())
            link.flaw = stream.Flaw();
    };
    while (fault.empty()) {
        ogg_page page;
        const long found = ogg_sync_pageseek(&sync, &page);
        if (found == 0) {
            if (fileEnd >= 0)
                break;
            if (WorkStopRequested()) {
                result.stopped = true;
                break;
            }
            char* buffer = ogg_sync_buffer(&sync, kChunkBytes);
            const ssize_t got = buffer ? ReadFileAt(fd, buffer, kChunkBytes, offset) : -1;
            if (got > 0) {
                ogg_sync_wrote(&sync, got);
                offset += got;
                continue;
            }
            // The end: a page cut short there may promise more body than
            // follows, and hide the pages after its header. Zeros as long as
            // the longest page let the search give it up and find them (no
            // page begins in zeros).
            fileEnd = offset;
            buffer = ogg_sync_buffer(&sync, kMaxPageBytes);
            if (!buffer)
                break;
            std::memset(buffer, 0, kMaxPageBytes);
            ogg_sync_wrote(&sync, kMaxPageBytes);
            continue;
        }
        if (found < 0) {
            pageStart -= found; // bytes skipped to the next page
            continue;
        }
        const off_t at = pageStart;
        pageStart += found;
        if (fileEnd >= 0 && pageStart > fileEnd)
            break; // made whole by the zeros: cut short
        const int serial = ogg_page_serialno(&page);
        // A link begins with the beginning pages of its streams, one after
        // the other. A beginning page of a stream's own headers begins one
        // whatever its serial number (files joined with cat repeat it); one
        // that carries on the headers of a stream of the link (damaged)
        // belongs to that stream.
        const bool beginning = ogg_page_bos(&page) != 0;
        const bool opens = OpensHeaders(page);
        const bool ofTheLink = serials.Holds(serial);
        if (beginning && (lastWasBeginning ? ofTheLink && opens : opens || !ofTheLink)) {
            linkStart = at;
            result.links.push_back({at, 0, false, false, false, std::string()});
            serials.NewLink();
            // The headers of a stream end with its link.
            for (const auto& stream : open)
                unfinished(*stream.second);
            open.clear();
            streamPages.clear();
        }
        lastWasBeginning = beginning;
        // After the end-of-stream page of the link's Vorbis stream, its
        // pages start again (header packets where audio belongs, or a page
        // numbered at or before the last that is no copy of one already
        // come and ends no packet further on than the pages before the end
        // mark): a link of that serial number whose opening page was lost
        // begins here. Decoded as the stream before it going on, its audio
        // would be read with that stream's headers. Without the end mark
        // before them, pages met again (written twice, swapped, a header
        // page repeated, audio numbered anew) are the stream going on, as
        // the decoder reads it.
        if (!result.links.empty() && serials.Holds(serial) && open.count(serial) == 0) {
            const VorbisScanResult::Link& link = result.links.back();
            const auto known = streamPages.find(serial);
            const bool restarts =
                known != streamPages.end() && known->second.ended &&
                (BeginsHeaderPacket(page) || (AtOrBefore(ogg_page_pageno(&page), known->second.last) &&
                                              !known->second.Holds(page) && !known->second.GoesOnBeforeEnd(page)));
            if (link.whole && link.serial == static_cast<int>(serials.Shown(serial)) && restarts) {
                linkStart = at;
                VorbisScanResult::Link lost{at, 0, false, false, false, std::string()};
                lost.openingLost = true;
                result.links.push_back(lost);
                serials.NewLink();
                for (const auto& stream : open)
                    unfinished(*stream.second);
                open.clear();
                streamPages.clear();
            }
        }
        if (serials.Holds(serial))
            streamPages[serial].Take(page);
        const int linkIndex = static_cast<int>(result.links.size()) - 1;
        // vorbisfile hands every page of a stream's serial number to it
        // until its headers are whole, a page marked as a beginning too;
        // a beginning of a serial number new to the link starts a stream.
        if (beginning && !serials.Holds(serial)) {
            serials.Add(serial);
            open[serial] = std::make_unique<HeaderCollector>(serial, static_cast<int>(serials.Shown(serial)), linkStart,
                                                             result.links.size() - 1, passed);
            if (open.size() > kMaxOpenStreams) {
                fault = "too many streams starting at once";
                break;
            }
        }
        PageSeen seen{at, pageStart, linkIndex, true, false, 0, 0};
        if (linkIndex >= 0) {
            seen.own = serials.Holds(serial);
            if (seen.own && serials.Shown(serial) != static_cast<uint32_t>(serial)) {
                seen.patched = true;
                seen.serial = serials.Shown(serial);
                seen.checksum = ChecksumWithSerial(page, seen.serial);
            }
        }
        pages.push_back(seen);
        auto it = open.find(serial);
        if (it == open.end() || !seen.own) {
            // A page of the link's Vorbis stream after its headers.
            if (linkIndex >= 0 && seen.own) {
                VorbisScanResult::Link& link = result.links[static_cast<size_t>(linkIndex)];
                if (link.whole && link.serial == static_cast<int>(serials.Shown(serial)) &&
                    ogg_page_granulepos(&page) != -1 && !BeginsHeaderPacket(page))
                    link.audio = true;
            }
            continue;
        }
        HeaderCollector& stream = *it->second;
        const HeaderCollector::State state = stream.Take(page, fault);
        // vorbisfile decodes the first stream that begins with a Vorbis
        // identification header, in the file and in each link.
        if (!chosen && stream.IsVorbis())
            chosen = serial;
        VorbisScanResult::Link& link = result.links[stream.Link()];
        const int shown = stream.Shown();
        if (stream.IsVorbis() && !link.vorbis) {
            link.vorbis = true;
            link.serial = shown;
        }
        if (state == HeaderCollector::State::kDone) {
            if (stream.IsVorbis() && stream.Checked())
                result.checked.emplace_back(stream.LinkStart(), shown);
            if (stream.IsVorbis() && link.serial == shown) {
                link.whole = stream.Checked() && stream.Read();
                if (!link.whole)
                    link.flaw = stream.Flaw();
            }
            open.erase(it);
            if (firstStreamOnly && chosen && *chosen == serial)
                break;
        }
    }
    for (const auto& stream : open)
        unfinished(*stream.second);
    ogg_sync_clear(&sync);
    std::sort(result.checked.begin(), result.checked.end());
    if (!firstStreamOnly && fault.empty() && !result.stopped)
        ShowPages(result, pages, start);
    return result;
}
