/*
 * Edits and rebuilds Ogg files held in memory, mostly by patching page bytes in place. ForEachPage
 * is the common walk: it finds the pages in a buffer and hands each to a visitor as an ogg_page
 * pointing into that buffer, so functions given const data work on a copy. A page's checksum
 * covers its header and body, so the functions that alter or build pages write it last.
 * SetPacketBits is the exception: it leaves the checksum stale, and MendOggChecksums has to run
 * after it. The two packing functions go the other way, from packets such as OggPackets returns to
 * a whole stream.
 */
#include "support/OggPages.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Calls visit on every whole page of data, passing over bytes that hold
// none.
void ForEachPage(uint8_t* data, size_t size, const std::function<void(ogg_page&)>& visit)
{
    // The checksum is not looked at, since callers come here to mend pages whose checksum no
    // longer fits.
    size_t at = 0;
    // 27 bytes is a page header without its lacing table; the last of them, byte 26, holds the
    // table's length.
    while (at + 27 <= size) {
        if (std::memcmp(data + at, "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const size_t segments = data[at + 26];
        const size_t headerBytes = 27 + segments;
        // A chance "OggS" or a page cut short steps on by one byte only, so a real page starting
        // inside the supposed one is still found.
        if (at + headerBytes > size) {
            ++at;
            continue;
        }
        // The lacing values add up to the body's length: a table of 255 and 10 makes a 29-byte
        // header, a 265-byte body and a page of 294 bytes.
        size_t bodyBytes = 0;
        for (size_t i = 0; i < segments; ++i)
            bodyBytes += data[at + 27 + i];
        if (at + headerBytes + bodyBytes > size) {
            ++at;
            continue;
        }
        ogg_page page;
        page.header = data + at;
        page.header_len = static_cast<long>(headerBytes);
        page.body = data + at + headerBytes;
        page.body_len = static_cast<long>(bodyBytes);
        visit(page);
        // The step uses the lengths taken before the visit, so what a visitor writes into the page
        // cannot throw the walk off.
        at += headerBytes + bodyBytes;
    }
}

} // namespace

void MendOggChecksums(uint8_t* data, size_t size)
{
    ForEachPage(data, size, [](ogg_page& page) { ogg_page_checksum_set(&page); });
}

std::vector<uint8_t> WithOggSerial(std::vector<uint8_t> data, uint32_t serial)
{
    ForEachPage(data.data(), data.size(), [serial](ogg_page& page) {
        // The serial number lies in bytes 14 to 17, lowest byte first: 0x01020304 is written as 04
        // 03 02 01.
        for (int i = 0; i < 4; ++i)
            page.header[14 + i] = static_cast<unsigned char>(serial >> (8 * i));
        ogg_page_checksum_set(&page);
    });
    return data;
}

void OffsetOggPageNumbers(uint8_t* data, size_t size, uint32_t offset, size_t from)
{
    ForEachPage(data, size, [=](ogg_page& page) {
        // Pages before from keep their number and also their checksum as it was, even a wrong one.
        if (static_cast<size_t>(page.header - data) < from)
            return;
        // Unsigned 32-bit arithmetic makes the number wrap: 0xFFFFFFFF with an offset of 2 becomes
        // 1.
        const uint32_t number = static_cast<uint32_t>(ogg_page_pageno(&page)) + offset;
        for (int i = 0; i < 4; ++i)
            page.header[18 + i] = static_cast<unsigned char>(number >> (8 * i));
        ogg_page_checksum_set(&page);
    });
}

std::vector<uint8_t> ChainOggLinks(const std::vector<std::vector<uint8_t>>& links)
{
    std::vector<uint8_t> chained;
    uint32_t serial = 0;
    for (const std::vector<uint8_t>& link : links) {
        // Links made from the same file would otherwise share a serial number, and a decoder tells
        // the links apart by it.
        const std::vector<uint8_t> copy = WithOggSerial(link, ++serial);
        chained.insert(chained.end(), copy.begin(), copy.end());
    }
    return chained;
}

std::vector<OggPacketCopy> OggPackets(const std::vector<uint8_t>& data)
{
    std::vector<OggPacketCopy> packets;
    std::vector<uint8_t> copy = data;
    ogg_stream_state stream;
    bool started = false;
    ForEachPage(copy.data(), copy.size(), [&](ogg_page& page) {
        // The stream takes the serial number of the first page found; libogg refuses pages of
        // another serial, and those are passed over below.
        if (!started) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            started = true;
        }
        if (ogg_stream_pagein(&stream, &page) != 0)
            return;
        ogg_packet packet;
        // The bytes are copied at once because libogg's packet points into the stream's own
        // storage, which the next page may move. A packet that is not the last to end on its page
        // comes with granule position -1.
        while (ogg_stream_packetout(&stream, &packet) == 1)
            packets.push_back({std::vector<uint8_t>(packet.packet, packet.packet + packet.bytes), packet.granulepos,
                               packet.e_o_s != 0});
    });
    if (started)
        ogg_stream_clear(&stream);
    return packets;
}

std::vector<uint8_t> PackOgg(const std::vector<OggPacketCopy>& packets, uint32_t serial, size_t headerPackets)
{
    std::vector<uint8_t> out;
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial));
    ogg_page page;
    // The page points into the stream's buffers, so it has to be copied out before the next call
    // on the stream.
    auto append = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    for (size_t i = 0; i < packets.size(); ++i) {
        ogg_packet packet{};
        // The cast is only for libogg's signature: ogg_stream_packetin copies the bytes and does
        // not write to them.
        packet.packet = const_cast<unsigned char*>(packets[i].bytes.data());
        packet.bytes = static_cast<long>(packets[i].bytes.size());
        packet.b_o_s = i == 0;
        packet.e_o_s = packets[i].last;
        packet.granulepos = i < headerPackets ? 0 : packets[i].granule;
        packet.packetno = static_cast<ogg_int64_t>(i);
        ogg_stream_packetin(&stream, &packet);
        // Flushing after the last header makes the first audio packet start a fresh page, as
        // Vorbis requires. With three headers, packet 0 is flushed alone, and packet 2 flushes
        // whatever packet 1 left waiting.
        if (i == 0 || i + 1 == headerPackets) {
            while (ogg_stream_flush(&stream, &page))
                append();
        } else {
            while (ogg_stream_pageout(&stream, &page))
                append();
        }
    }
    // pageout holds back a page that is not full yet, so the remainder is forced out here.
    while (ogg_stream_flush(&stream, &page))
        append();
    ogg_stream_clear(&stream);
    return out;
}

std::vector<size_t> OggPageEnds(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> copy = data;
    std::vector<size_t> ends;
    ForEachPage(copy.data(), copy.size(), [&](ogg_page& page) {
        ends.push_back(static_cast<size_t>(page.body - copy.data() + page.body_len));
    });
    return ends;
}

void MarkAudioAsHeaders(std::vector<uint8_t>& data, size_t firstPage)
{
    size_t n = 0;
    ForEachPage(data.data(), data.size(), [&](ogg_page& page) {
        if (n++ < firstPage)
            return;
        // A packet begins at the body's start (unless the page carries one
        // on) and after every lacing value below 255.
        bool begins = !ogg_page_continued(&page);
        long at = 0;
        const int segments = page.header[26];
        for (int i = 0; i < segments; ++i) {
            const int lacing = page.header[27 + i];
            // An empty packet has no first byte to mark. With lacing 255, 10, 0, 20 the marked
            // bytes are 0 and 265: the second value carries the first packet on, and the third is
            // a packet of no length.
            if (begins && lacing > 0)
                page.body[at] |= 1;
            at += lacing;
            begins = lacing < 255;
        }
        ogg_page_checksum_set(&page);
    });
}

size_t FindVorbisHeader(const std::vector<uint8_t>& data, int type)
{
    const std::string magic = std::string(1, static_cast<char>(type)) + "vorbis";
    const std::string bytes(data.begin(), data.end());
    // The offset is that of the type byte, which is the packet's first, so it can serve as the
    // start for SetPacketBits.
    const size_t at = bytes.find(magic);
    return at;
}

void SetPacketBits(std::vector<uint8_t>& data, size_t start, long bitOffset, int count, uint32_t value)
{
    // Setting 3 bits from bit 10 to the value 5 touches the byte at start + 1 with masks 4, 8 and
    // 16: set, cleared, set. Offsets count straight through the file, so the bits must lie before
    // any page header that interrupts the packet. Past the end of data, at() throws, with the
    // earlier bits already changed.
    for (int i = 0; i < count; ++i) {
        const long bit = bitOffset + i;
        uint8_t& byte = data.at(start + static_cast<size_t>(bit / 8));
        const uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
        byte = static_cast<uint8_t>((value >> i) & 1u ? byte | mask : byte & ~mask);
    }
}

std::vector<uint8_t> WithEmptyOggPages(const std::vector<uint8_t>& data, size_t afterPage, size_t count)
{
    const std::vector<size_t> ends = OggPageEnds(data);
    if (afterPage >= ends.size())
        return data;
    const size_t split = ends[afterPage];
    // The page is taken to begin where the one before it ended, or at byte 0, so no stray bytes
    // may lie in front of it.
    const size_t pageStart = afterPage == 0 ? 0 : ends[afterPage - 1];
    std::vector<uint8_t> out(data.begin(), data.begin() + static_cast<long>(split));
    out.reserve(data.size() + count * 27);
    // A copy of the page's header with no segments, continuing nothing.
    uint8_t empty[27];
    std::memcpy(empty, data.data() + pageStart, sizeof empty);
    // Clears the continued, first-page and last-page flags the copied header may carry.
    empty[5] = 0;
    std::memset(empty + 6, 0xFF, 8); // granule position -1
    empty[26] = 0;
    // The copy keeps the serial number, and the numbering goes on from the page copied: after page
    // 7, two empty pages become 8 and 9, and the old page 8 becomes 10.
    uint32_t number = static_cast<uint32_t>(empty[18]) | static_cast<uint32_t>(empty[19]) << 8 |
                      static_cast<uint32_t>(empty[20]) << 16 | static_cast<uint32_t>(empty[21]) << 24;
    for (size_t i = 0; i < count; ++i) {
        ++number;
        for (int b = 0; b < 4; ++b)
            empty[18 + b] = static_cast<uint8_t>(number >> (8 * b));
        ogg_page page{empty, sizeof empty, empty, 0};
        ogg_page_checksum_set(&page);
        out.insert(out.end(), empty, empty + sizeof empty);
    }
    // Renumbering starts at this byte, so the pages just inserted are not shifted as well.
    const size_t rest = out.size();
    out.insert(out.end(), data.begin() + static_cast<long>(split), data.end());
    OffsetOggPageNumbers(out.data(), out.size(), static_cast<uint32_t>(count), rest);
    return out;
}

std::vector<uint8_t> PackOggInSmallPages(const std::vector<OggPacketCopy>& packets, uint32_t serial, int segments,
                                         size_t headerPackets)
{
    std::vector<uint8_t> out;
    uint32_t number = 0;
    // One page of these lacing values and body, its flags and granule.
    auto page = [&](const std::vector<uint8_t>& lacing, const std::vector<uint8_t>& body, int flags, int64_t granule) {
        std::vector<uint8_t> header(27 + lacing.size(), 0);
        std::memcpy(header.data(), "OggS", 4);
        header[5] = static_cast<uint8_t>(flags);
        for (int i = 0; i < 8; ++i)
            header[6 + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint64_t>(granule) >> (8 * i));
        for (int i = 0; i < 4; ++i) {
            header[14 + static_cast<size_t>(i)] = static_cast<uint8_t>(serial >> (8 * i));
            header[18 + static_cast<size_t>(i)] = static_cast<uint8_t>(number >> (8 * i));
        }
        ++number;
        header[26] = static_cast<uint8_t>(lacing.size());
        std::copy(lacing.begin(), lacing.end(), header.begin() + 27);
        std::vector<uint8_t> bytes = header;
        bytes.insert(bytes.end(), body.begin(), body.end());
        ogg_page written{bytes.data(), static_cast<long>(header.size()), bytes.data() + header.size(),
                         static_cast<long>(body.size())};
        // The checksum is written through the pointer into bytes, so it must be set before they
        // are appended to out.
        ogg_page_checksum_set(&written);
        out.insert(out.end(), bytes.begin(), bytes.end());
    };
    std::vector<uint8_t> lacing, body;
    int64_t granule = -1;
    bool continued = false; // the page being filled begins inside a packet
    for (size_t i = 0; i < packets.size(); ++i) {
        const std::vector<uint8_t>& packet = packets[i].bytes;
        const bool header = i < headerPackets;
        const int limit = header ? 255 : segments;
        // A packet ends with a lacing value below 255, so one whose length is a multiple of 255
        // needs a closing 0: 600 bytes give 255, 255, 90, and 510 give 255, 255, 0.
        for (size_t at = 0;; at += 255) {
            const size_t bytes = std::min<size_t>(255, packet.size() - at);
            lacing.push_back(static_cast<uint8_t>(bytes));
            body.insert(body.end(), packet.begin() + static_cast<long>(at),
                        packet.begin() + static_cast<long>(at + bytes));
            const bool packetEnds = bytes < 255;
            if (packetEnds)
                granule = header ? 0 : packets[i].granule;
            const bool last = packetEnds && i + 1 == packets.size();
            const bool flush = header ? packetEnds && (i == 0 || i + 1 == headerPackets)
                                      : static_cast<int>(lacing.size()) >= limit;
            // The table's length is a single byte, so 255 values fill a page whatever limit was
            // asked for.
            if (flush || last || lacing.size() == 255) {
                // Flag 1 says the page begins inside a packet, 2 that it opens the stream, 4 that
                // it closes it.
                page(lacing, body, (continued ? 1 : 0) | (i == 0 && number == 0 ? 2 : 0) | (last ? 4 : 0), granule);
                lacing.clear();
                body.clear();
                // The next page has no granule position until a packet ends on it.
                granule = -1;
                continued = !packetEnds;
            }
            if (packetEnds)
                break;
        }
    }
    return out;
}
