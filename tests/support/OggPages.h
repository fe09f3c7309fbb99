#pragma once
// Ogg pages changed on purpose: their check values written anew, so that a
// changed byte reaches the decoder instead of ending at the page check.
#include <cstddef>
#include <cstdint>
#include <vector>

// Writes the check value of every whole page in data anew (libogg's
// ogg_page_checksum_set). Bytes that hold no whole page are skipped.
void MendOggChecksums(uint8_t* data, size_t size);
inline void MendOggChecksums(std::vector<uint8_t>& data)
{
    MendOggChecksums(data.data(), data.size());
}

// Where each whole page of data ends, in order.
std::vector<size_t> OggPageEnds(const std::vector<uint8_t>& data);

// Marks every audio packet on the pages from the page numbered firstPage on
// (from 0) as a header packet, which libvorbis's decoding passes over (the
// packet type's low bit), and writes the check values anew.
void MarkAudioAsHeaders(std::vector<uint8_t>& data, size_t firstPage);

// Offset of the first packet of the given type ("\x05vorbis" for 5, the
// setup header) in a file whose headers are not split across pages; npos
// when there is none.
size_t FindVorbisHeader(const std::vector<uint8_t>& data, int type);

// Sets count bits (count <= 32) of a packet that starts at byte offset
// start, from bit bitOffset on, as libvorbis reads them (lowest bit first).
void SetPacketBits(std::vector<uint8_t>& data, size_t start, long bitOffset, int count, uint32_t value);

// The files one after the other as the links of one chained file, the
// stream of each given its own serial number (its place, from 1) on every
// page and its check values written anew.
std::vector<uint8_t> ChainOggLinks(const std::vector<std::vector<uint8_t>>& links);

// The file with every page given this serial number and its check value
// written anew.
std::vector<uint8_t> WithOggSerial(std::vector<uint8_t> data, uint32_t serial);

// Adds offset to the number of every whole page that begins at or after
// byte from (numbers wrap around at 2^32) and writes the check values of
// those pages anew.
void OffsetOggPageNumbers(uint8_t* data, size_t size, uint32_t offset, size_t from = 0);
inline std::vector<uint8_t> WithOggPageNumbersOffset(std::vector<uint8_t> data, uint32_t offset, size_t from = 0)
{
    OffsetOggPageNumbers(data.data(), data.size(), offset, from);
    return data;
}

// The packets of a file of one logical stream, each with the granule
// position and end-of-stream flag it came with.
struct OggPacketCopy
{
    std::vector<uint8_t> bytes;
    int64_t granule = -1;
    bool last = false;
};
std::vector<OggPacketCopy> OggPackets(const std::vector<uint8_t>& data);

// The packets written as a stream of that serial number, as an encoder
// writes them: the first packet alone on the opening page, the headers up
// to headerPackets flushed onto pages of their own, the rest on pages of
// about 4 kB.
std::vector<uint8_t> PackOgg(const std::vector<OggPacketCopy>& packets, uint32_t serial, size_t headerPackets = 3);

// The file with count pages that carry no packet (no segments, granule
// position -1) of the stream's serial number put after its page number
// afterPage (from 0, counted in the file), numbered on from it; the pages
// after them numbered on after them, and their check values written anew.
std::vector<uint8_t> WithEmptyOggPages(const std::vector<uint8_t>& data, size_t afterPage, size_t count);

// The packets written as a stream of that serial number as a muxer of small
// pages writes them: the first packet alone on the opening page, the other
// headers up to headerPackets on pages of their own, then pages of at most
// segments lacing values each, a packet longer than 255 bytes going on from
// one page to the next (a page that ends no packet has the granule position
// -1).
std::vector<uint8_t> PackOggInSmallPages(const std::vector<OggPacketCopy>& packets, uint32_t serial, int segments,
                                         size_t headerPackets = 3);
