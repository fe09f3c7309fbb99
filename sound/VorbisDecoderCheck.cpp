#include "sound/VorbisDecoderCheck.h"

#include <vorbis/codec.h>

#include <cstdint>

bool CodeLengthsMakeDecoder(const std::vector<unsigned char>& lengths)
{
    // The next free codeword of each length, as _make_words keeps them.
    uint32_t marker[33] = {};
    long used = 0;
    for (const unsigned char length : lengths) {
        if (length == 0)
            continue;
        if (length > 32)
            return false;
        uint32_t entry = marker[length];
        if (length < 32 && (entry >> length))
            return false; // no codeword of this length is left
        ++used;
        // Take the codeword: the shorter ones above it are no longer free.
        for (int j = length; j > 0; --j) {
            if (marker[j] & 1) {
                if (j == 1)
                    ++marker[1];
                else
                    marker[j] = marker[j - 1] << 1;
                break;
            }
            ++marker[j];
        }
        // ... and the longer ones below it move under the next free one.
        for (int j = length + 1; j < 33; ++j) {
            if ((marker[j] >> 1) != entry)
                break;
            entry = marker[j];
            marker[j] = marker[j - 1] << 1;
        }
    }
    // A tree with room left is refused, but for a single one-bit codeword.
    if (used == 1 && marker[2] == 2)
        return true;
    for (int i = 1; i < 33; ++i)
        if (marker[i] & (0xffffffffu >> (32 - i)))
            return false;
    return true;
}

VorbisDecoderMaking MakeVorbisDecoder(const std::vector<std::vector<unsigned char>>& headers, bool make)
{
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    bool read = headers.size() == 3;
    for (size_t i = 0; i < headers.size() && read; ++i) {
        ogg_packet packet{};
        packet.packet = const_cast<unsigned char*>(headers[i].data());
        packet.bytes = static_cast<long>(headers[i].size());
        packet.b_o_s = i == 0;
        packet.packetno = static_cast<ogg_int64_t>(i);
        read = vorbis_synthesis_headerin(&info, &comment, &packet) == 0;
    }
    VorbisDecoderMaking making = read ? VorbisDecoderMaking::kRead : VorbisDecoderMaking::kRefused;
    if (read && make) {
        vorbis_dsp_state decoder;
        const bool made = vorbis_synthesis_init(&decoder, &info) == 0;
        making = made ? VorbisDecoderMaking::kMade : VorbisDecoderMaking::kFailed;
        if (made)
            vorbis_dsp_clear(&decoder);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return making;
}

bool CommentHeaderReads(const std::vector<unsigned char>& identification, const unsigned char* comment,
                        size_t bytes)
{
    vorbis_info info;
    vorbis_comment comments;
    vorbis_info_init(&info);
    vorbis_comment_init(&comments);
    ogg_packet packet{};
    packet.packet = const_cast<unsigned char*>(identification.data());
    packet.bytes = static_cast<long>(identification.size());
    packet.b_o_s = 1;
    bool read = vorbis_synthesis_headerin(&info, &comments, &packet) == 0;
    if (read) {
        packet.packet = const_cast<unsigned char*>(comment);
        packet.bytes = static_cast<long>(bytes);
        packet.b_o_s = 0;
        packet.packetno = 1;
        read = vorbis_synthesis_headerin(&info, &comments, &packet) == 0;
    }
    vorbis_comment_clear(&comments);
    vorbis_info_clear(&info);
    return read;
}

std::string FindVorbisDecoderFault(const std::vector<std::vector<unsigned char>>& headers,
                                   const VorbisSetupCheck& setup)
{
    // libvorbis itself says whether making the decoder fails; the walk of
    // the setup header says where, and what the decoder made at the next
    // read would fault on. A failure the walk did not find is refused: what
    // that decoder would do is not known.
    if (MakeVorbisDecoder(headers) != VorbisDecoderMaking::kFailed)
        return std::string(); // made, or never decoded with
    if (setup.firstUnmadeBook < 0)
        return "a codebook whose code lengths make no prefix code";
    return setup.emptyBookFault;
}
