#include "sound/VorbisScan.h"

#include "engine/WorkStop.h"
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
#include <vector>

namespace {

// The comment header of a stream may hold megabytes of text that nothing
// here needs: the check is handed this one in its place (no vendor, no
// comments), which libvorbis reads as well as any.
const std::vector<unsigned char> kEmptyCommentHeader = {0x03, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 0, 0, 0, 0, 1};

bool IsCommentHeader(const ogg_packet& packet)
{
    return packet.bytes >= 7 && packet.packet[0] == 0x03 && std::memcmp(packet.packet + 1, "vorbis", 6) == 0;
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
    void Remember(const std::vector<std::vector<unsigned char>>& headers)
    {
        mIdentification = headers[0];
        mSetup = headers[2];
        mKnown = true;
    }

private:
    std::vector<unsigned char> mIdentification;
    std::vector<unsigned char> mSetup;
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
    HeaderCollector(int serial, off_t linkStart, size_t link, PassedHeaders& passed)
        : mLinkStart(linkStart), mLink(link), mPassed(passed)
    {
        ogg_stream_init(&mStream, serial);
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
            if (mHeaders.size() == 1 && IsCommentHeader(packet))
                mHeaders.push_back(kEmptyCommentHeader);
            else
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
                if (mPassed.Holds(mHeaders))
                    return State::kDone;
                ++gSetupsChecked;
                const VorbisSetupCheck check =
                    CheckVorbisSetup(packet.packet, static_cast<size_t>(packet.bytes), mChannels, mBlocks);
                if (check.result == VorbisSetupCheck::kFaulty)
                    fault = check.fault;
                else if (check.result == VorbisSetupCheck::kSound)
                    fault = FindVorbisDecoderFault(mHeaders, check);
                if (fault.empty())
                    mPassed.Remember(mHeaders);
                return State::kDone;
            }
        }
    }

    // Whether the stream's first packet is a Vorbis identification header.
    bool IsVorbis() const { return mVorbis; }
    // Whether its setup header was reached and checked.
    bool Checked() const { return mChecked; }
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
    PassedHeaders& mPassed;
    bool mChecked = false;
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

off_t VorbisScanResult::SoundEnd(int& link) const
{
    for (size_t i = 1; i < links.size(); ++i) {
        if (!links[i].whole) {
            link = static_cast<int>(i);
            return links[i].start;
        }
    }
    link = -1;
    return pagesEnd;
}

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
    off_t offset = start;    // of the next byte read
    off_t pageStart = start; // of the next byte the page search looks at
    off_t linkStart = start;
    bool lastWasBeginning = false;
    bool end = false;
    while (fault.empty()) {
        ogg_page page;
        const long found = ogg_sync_pageseek(&sync, &page);
        if (found == 0) {
            if (end)
                break;
            if (WorkStopRequested()) {
                result.stopped = true;
                break;
            }
            char* buffer = ogg_sync_buffer(&sync, kChunkBytes);
            const ssize_t got = buffer ? ReadFileAt(fd, buffer, kChunkBytes, offset) : -1;
            if (got <= 0) {
                end = true;
                continue;
            }
            ogg_sync_wrote(&sync, got);
            offset += got;
            continue;
        }
        if (found < 0) {
            pageStart -= found; // bytes skipped to the next page
            continue;
        }
        const off_t at = pageStart;
        pageStart += found;
        result.pagesEnd = pageStart;
        std::vector<std::pair<off_t, off_t>>& runs = result.pageRuns;
        // What comes before the first page stays: vorbisfile looks for it
        // in the first 64 kB alone.
        if (runs.empty())
            runs.emplace_back(start, pageStart);
        else if (at == runs.back().second || (runs.size() >= VorbisScanResult::kManyRuns &&
                                               at - runs.back().second < VorbisScanResult::kKeptJunkBytes))
            runs.back().second = pageStart;
        else
            runs.emplace_back(at, pageStart);
        const int serial = ogg_page_serialno(&page);
        // A link begins with the beginning pages of its streams, one after
        // the other.
        const bool beginning = ogg_page_bos(&page) != 0;
        if (beginning && !lastWasBeginning) {
            linkStart = at;
            result.links.push_back({at, 0, false, false});
        }
        lastWasBeginning = beginning;
        // vorbisfile hands every page of a stream's serial number to it
        // until its headers are whole, a page marked as a beginning too: only
        // a beginning of another serial number starts a stream.
        if (beginning && open.count(serial) == 0) {
            open[serial] = std::make_unique<HeaderCollector>(serial, linkStart, result.links.size() - 1, passed);
            if (open.size() > kMaxOpenStreams) {
                fault = "too many streams starting at once";
                break;
            }
        }
        auto it = open.find(serial);
        if (it == open.end())
            continue;
        HeaderCollector& stream = *it->second;
        const HeaderCollector::State state = stream.Take(page, fault);
        // vorbisfile decodes the first stream that begins with a Vorbis
        // identification header, in the file and in each link.
        if (!chosen && stream.IsVorbis())
            chosen = serial;
        VorbisScanResult::Link& link = result.links[stream.Link()];
        if (stream.IsVorbis() && !link.vorbis) {
            link.vorbis = true;
            link.serial = serial;
        }
        if (state == HeaderCollector::State::kDone) {
            if (stream.IsVorbis() && stream.Checked()) {
                result.checked.emplace_back(stream.LinkStart(), serial);
                if (link.serial == serial)
                    link.whole = true;
            }
            open.erase(it);
            if (firstStreamOnly && chosen && *chosen == serial)
                break;
        }
    }
    ogg_sync_clear(&sync);
    std::sort(result.checked.begin(), result.checked.end());
    return result;
}
