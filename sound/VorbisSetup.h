#pragma once
// The Vorbis setup header (the third header packet: codebooks, floors,
// residues, mappings, modes) read field by field as libvorbis 1.3 reads it,
// to find what libvorbis accepts there but faults on later: when it makes its
// decoder from the header or decodes audio packets with it.
#include <cstddef>
#include <string>

struct VorbisSetupCheck
{
    enum Result {
        kSound,    // libvorbis reads it and decodes with it safely
        kRefused,  // libvorbis refuses it as it reads it: never decoded with
        kFaulty,   // libvorbis would fault on it
    };
    Result result = kSound;
    // What would make the decoder divide by zero, loop without end,
    // overflow its stack or exhaust memory (kFaulty).
    std::string fault;
    // The first codebook whose code lengths libvorbis can't make a decoder
    // of (CodeLengthsMakeDecoder), -1 when it makes every one. Making the
    // decoder stops there; made again, that book and every later one are
    // empty: no entries, no dimensions.
    long firstUnmadeBook = -1;
    // What the decoder made with those books empty would fault on (a
    // residue's partition book or a floor's line spectral pair book among
    // them, where decoding reaches it); empty when nothing would.
    std::string emptyBookFault;
};

// The block sizes of a stream's identification header; a check without
// them takes the largest a stream may have.
struct VorbisBlockSizes
{
    long shortBlock = 8192;
    long longBlock = 8192;
};

// Checks a setup header packet; channels is the channel count of the
// stream's identification header.
VorbisSetupCheck CheckVorbisSetup(const unsigned char* packet, size_t bytes, int channels,
                                  VorbisBlockSizes blocks = {});

// Bounds on the codebooks, far above what any encoder writes (libvorbis' own
// books hold at most a few thousand entries of at most 8 values each).
// Making a book's decoder puts 12 bytes on the stack for each used entry.
constexpr long kMaxBookEntries = 65536;
// The entries and the values of every book together: the decoder keeps a
// length per entry and dimensions' values per entry, 4 bytes each.
constexpr long kMaxBookValues = 1L << 22;
