#pragma once
// Making a Vorbis stream's decoder from its header packets, as libvorbis 1.3
// makes it at the stream's first read: what fails there, and what the
// decoder it makes at the next read does.
#include "sound/VorbisSetup.h"

#include <cstddef>
#include <string>
#include <vector>

// Whether libvorbis makes a codebook's decoder from these code lengths, one
// per entry, 0 for an unused entry (vorbis_book_init_decode): the used
// entries' codewords must fill a prefix code's tree exactly, or be a single
// codeword of one bit.
bool CodeLengthsMakeDecoder(const std::vector<unsigned char>& lengths);

// What libvorbis does with a stream's three header packets: refuses them as
// it reads them, or reads them (kRead, without make), and makes a decoder
// from them or fails to make one at the first try. Only headers that
// CheckVorbisSetup finds sound may be made.
enum class VorbisDecoderMaking { kRefused, kRead, kMade, kFailed };
VorbisDecoderMaking MakeVorbisDecoder(const std::vector<std::vector<unsigned char>>& headers, bool make = true);

// Whether libvorbis reads the comment header after this identification
// header (as vorbisfile reads every link's headers when it opens a file).
bool CommentHeaderReads(const std::vector<unsigned char>& identification, const unsigned char* comment,
                        size_t bytes);

// What would fault when libvorbis makes the decoder of the stream whose
// three header packets these are, and decodes with it; empty when nothing
// would. setup is what CheckVorbisSetup found in the third packet (kSound).
//
// When a codebook's lengths make no prefix code, libvorbis stops making the
// decoder there and the read fails (OV_EBADLINK); at the next read it makes
// the decoder from what it kept: that book and every later one empty. Such a
// stream is sound unless the decoder divides or steps by an empty book's
// dimensions (setup.emptyBookFault); it then plays after the one failed read.
std::string FindVorbisDecoderFault(const std::vector<std::vector<unsigned char>>& headers,
                                   const VorbisSetupCheck& setup);
