/*
 * Takes the Theora packets out of an Ogg file held in memory. Start finds the video stream and
 * parses its three headers, after which NextPacket hands out data packets until the file ends and
 * Rewind goes back to the beginning. Both stages draw on ReadPage, which feeds the bytes to libogg
 * and leaves each result in the shared page member, so a page must be used before the next is
 * read.
 */
#include "engine/video/VideoPacketReader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kChunkSize = 4096;

// Header packets have the top bit of their first byte set; data packets not.
bool IsHeaderPacket(const ogg_packet& packet)
{
    // An empty packet has no first byte to test and counts as data; in Theora it repeats the
    // previous frame.
    return packet.bytes > 0 && (packet.packet[0] & 0x80) != 0;
}

} // namespace

VideoPacketReader::VideoPacketReader()
{
    ogg_sync_init(&sync);
    th_info_init(&info);
    th_comment_init(&comment);
}

VideoPacketReader::~VideoPacketReader()
{
    Clear();
    ogg_sync_clear(&sync);
    th_info_clear(&info);
    th_comment_clear(&comment);
}

// Brings the reader back to its state before Start. The info and comment structures are
// initialised again after being cleared, so that Start or the destructor can use them next.
void VideoPacketReader::Clear()
{
    if (setup) {
        th_setup_free(setup);
        setup = nullptr;
    }
    if (haveStream) {
        ogg_stream_clear(&stream);
        haveStream = false;
    }
    ogg_sync_reset(&sync);
    th_info_clear(&info);
    th_info_init(&info);
    th_comment_clear(&comment);
    th_comment_init(&comment);
    headerCount = 0;
    fileData.clear();
    fileData.shrink_to_fit();
    readOffset = 0;
}

// Feeds the file in chunks until libogg has a whole page: 10000 bytes go in as 4096, 4096 and
// 1808. False means the data ran out or no buffer could be had.
bool VideoPacketReader::ReadPage()
{
    while (ogg_sync_pageout(&sync, &page) != 1) {
        if (readOffset >= fileData.size())
            return false;
        const std::size_t chunk = std::min(kChunkSize, fileData.size() - readOffset);
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(chunk));
        if (!buffer)
            return false;
        std::memcpy(buffer, fileData.data() + readOffset, chunk);
        ogg_sync_wrote(&sync, static_cast<long>(chunk));
        readOffset += chunk;
    }
    return true;
}

bool VideoPacketReader::FindVideoStream()
{
    // Every stream that begins gets a trial; the first whose first packet is
    // a Theora header becomes the video stream.
    while (ReadPage()) {
        if (!ogg_page_bos(&page))
            continue; // a page of a stream already turned down
        ogg_stream_state trial;
        if (ogg_stream_init(&trial, ogg_page_serialno(&page)) != 0)
            return false;
        ogg_packet packet;
        if (ogg_stream_pagein(&trial, &page) == 0 && ogg_stream_packetout(&trial, &packet) == 1 &&
            th_decode_headerin(&info, &comment, &setup, &packet) > 0) {
            // The plain copy hands the trial's buffers over to stream, so trial must not be
            // cleared on this path; Clear frees them later.
            stream = trial;
            haveStream = true;
            headerCount = 1;
            return true;
        }
        ogg_stream_clear(&trial);
    }
    return false;
}

bool VideoPacketReader::ReadRemainingHeaders()
{
    // Theora has three headers: identification, comment and setup. FindVideoStream has already
    // parsed the first.
    while (headerCount < 3) {
        ogg_packet packet;
        const int got = ogg_stream_packetout(&stream, &packet);
        if (got < 0)
            return false; // a gap inside the headers
        if (got == 0) {
            if (!ReadPage())
                return false;
            ogg_stream_pagein(&stream, &page); // pages of other streams are refused here
            continue;
        }
        if (th_decode_headerin(&info, &comment, &setup, &packet) <= 0)
            return false;
        ++headerCount;
    }
    return true;
}

// Any earlier file is dropped first, and a failure leaves the reader empty, so NextPacket then
// returns false.
bool VideoPacketReader::Start(std::vector<unsigned char> data)
{
    Clear();
    fileData = std::move(data);
    if (FindVideoStream() && ReadRemainingHeaders() && setup)
        return true;
    Clear();
    return false;
}

// The packet's bytes belong to the stream's buffer, so the caller must be done with them before
// the next call on the reader.
bool VideoPacketReader::NextPacket(ogg_packet& packet)
{
    if (!haveStream)
        return false;
    for (;;) {
        const int got = ogg_stream_packetout(&stream, &packet);
        if (got == 1) {
            // After Rewind the headers come round again and are skipped here, having been parsed
            // already.
            if (IsHeaderPacket(packet))
                continue;
            return true;
        }
        if (got < 0)
            continue; // lost data: go on with what follows
        if (!ReadPage())
            return false;
        ogg_stream_pagein(&stream, &page);
    }
}

// Keeps the file data and the parsed headers, so playback can start over without Start. Both
// libogg states are reset, or leftovers of the old position would mix with the first pages.
void VideoPacketReader::Rewind()
{
    readOffset = 0;
    ogg_sync_reset(&sync);
    if (haveStream)
        ogg_stream_reset(&stream);
}
