#include "sound/VorbisScan.h"

#include "sound/VorbisDecoderCheck.h"
#include "sound/VorbisSetup.h"

#include <ogg/ogg.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr long kChunkBytes = 65536;
// Streams whose headers are gathered at once: a sound file has one, a file
// with a picture stream beside it a few. Each costs the decoder's buffers.
constexpr size_t kMaxOpenStreams = 64;

// The header packets of one logical stream, gathered as its pages come.
class HeaderCollector
{
public:
    explicit HeaderCollector(int serial) { ogg_stream_init(&mStream, serial); }
    ~HeaderCollector() { ogg_stream_clear(&mStream); }
    HeaderCollector(const HeaderCollector&) = delete;
    HeaderCollector& operator=(const HeaderCollector&) = delete;

    enum class State { kCollecting, kDone };

    // Takes a page of the stream; kDone once the stream is known not to be
    // Vorbis, to be broken before its setup header, or its setup header was
    // checked (a fault is then in fault).
    State Take(ogg_page& page, std::string& fault)
    {
        // libogg passes over a page it can't take (vorbisfile reads on).
        if (ogg_stream_pagein(&mStream, &page) != 0)
            return State::kCollecting;
        ogg_packet packet;
        for (;;) {
            const int result = ogg_stream_packetout(&mStream, &packet);
            if (result == 0)
                return State::kCollecting;
            if (result < 0)
                return State::kDone; // a gap in the headers: the decoder refuses it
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
                const VorbisSetupCheck check =
                    CheckVorbisSetup(packet.packet, static_cast<size_t>(packet.bytes), mChannels, mBlocks);
                if (check.result == VorbisSetupCheck::kFaulty)
                    fault = check.fault;
                else if (check.result == VorbisSetupCheck::kSound)
                    fault = FindVorbisDecoderFault(mHeaders, check);
                return State::kDone;
            }
        }
    }

    // Whether the stream's first packet is a Vorbis identification header.
    bool IsVorbis() const { return mVorbis; }

private:
    ogg_stream_state mStream{};
    std::vector<std::vector<unsigned char>> mHeaders;
    int mChannels = 0;
    VorbisBlockSizes mBlocks;
    bool mVorbis = false;
};

} // namespace

std::string FindVorbisSetupFault(int fd, off_t start, bool firstStreamOnly)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // A stream still gathering its headers, by serial number.
    std::map<int, std::unique_ptr<HeaderCollector>> open;
    std::optional<int> chosen; // serial number of the first Vorbis stream
    std::string fault;
    off_t offset = start;
    bool end = false;
    while (fault.empty()) {
        ogg_page page;
        const int found = ogg_sync_pageout(&sync, &page);
        if (found == 0) {
            if (end)
                break;
            char* buffer = ogg_sync_buffer(&sync, kChunkBytes);
            const ssize_t got = buffer ? ::pread(fd, buffer, kChunkBytes, offset) : -1;
            if (got <= 0) {
                end = true;
                continue;
            }
            ogg_sync_wrote(&sync, got);
            offset += got;
            continue;
        }
        if (found < 0)
            continue; // bytes skipped to the next page
        const int serial = ogg_page_serialno(&page);
        // vorbisfile hands every page of a stream's serial number to it
        // until its headers are whole, a page marked as a beginning too: only
        // a beginning of another serial number starts a stream.
        if (ogg_page_bos(&page) && open.count(serial) == 0) {
            open[serial] = std::make_unique<HeaderCollector>(serial);
            if (open.size() > kMaxOpenStreams) {
                fault = "too many streams starting at once";
                break;
            }
        }
        auto it = open.find(serial);
        if (it == open.end())
            continue;
        const HeaderCollector::State state = it->second->Take(page, fault);
        // vorbisfile decodes the first stream that begins with a Vorbis
        // identification header.
        if (!chosen && it->second->IsVorbis())
            chosen = serial;
        if (state == HeaderCollector::State::kDone) {
            open.erase(it);
            if (firstStreamOnly && chosen && *chosen == serial)
                break;
        }
    }
    ogg_sync_clear(&sync);
    return fault;
}
