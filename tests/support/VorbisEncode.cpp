/*
 * Encodes samples in memory to a complete Ogg Vorbis stream and returns its bytes.
 * EncodeVorbisSamples does the work for the other two functions, which supply only a sample
 * generator and settings. The three header packets go out first, then the audio passes in chunks
 * through analysis, bitrate management and paging. An encoder setup that libvorbisenc refuses
 * gives an empty vector.
 */
#include "support/VorbisEncode.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The header and body of a page are separate buffers inside the stream's storage, so both are
// copied out before the next libogg call reuses them.
void Append(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

std::vector<uint8_t> EncodeVorbisSamples(int channels, long rate, float quality, long frames,
                                         const std::function<float(int channel, long frame)>& sample, int serial,
                                         size_t commentBytes, int pageBytes)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Nothing but info exists yet, so it is all there is to clear on this way out.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    if (commentBytes > 0)
        vorbis_comment_add(&comment, std::string(commentBytes, 'c').c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet id, comments, setup;
    vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &setup);
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &setup);
    ogg_page page;
    // Flushing puts out even a partly filled page, so the audio starts on a fresh page, as the
    // Vorbis mapping into Ogg requires.
    while (ogg_stream_flush(&stream, &page))
        Append(out, page);

    const long chunk = 1024;
    // With 2500 frames the passes submit 1024, 1024, 452 and then 0. The last pass still drains
    // the blocks below before the loop ends.
    for (long done = 0;;) {
        const long count = std::min(chunk, frames - done);
        if (count <= 0) {
            vorbis_analysis_wrote(&dsp, 0); // the end
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = sample(c, done + i);
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        // One chunk may complete no block or several, so all that are ready are taken before more
        // samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout_fill(&stream, &page, pageBytes))
                    Append(out, page);
            }
        }
        if (count <= 0)
            break;
    }
    while (ogg_stream_flush(&stream, &page))
        Append(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<uint8_t> EncodeVorbis(int channels, long rate, float quality, long frames, int serial,
                                  size_t commentBytes, long quietFrames, int pageBytes)
{
    // A fixed seed and unsigned wraparound make the noise the same on each run. It advances per
    // call, so the bytes depend on the order in which samples are asked for.
    unsigned noise = 12345;
    const auto sample = [&](int c, long frame) {
        const double t = static_cast<double>(frame) / rate;
        const double level = frame < quietFrames ? 0.01 : 1.0;
        noise = noise * 1103515245u + 12345u;
        return static_cast<float>(level * (0.3 * std::sin(2 * M_PI * (330 + 110 * c) * t) +
                                           0.2 * std::sin(2 * M_PI * 1250 * t) +
                                           0.05 * ((noise >> 16) / 32768.0 - 1.0)));
    };
    return EncodeVorbisSamples(channels, rate, quality, frames, sample, serial, commentBytes, pageBytes);
}

std::vector<uint8_t> EncodeVorbisTone(long rate, long frames, const std::vector<float>& levels, int serial)
{
    const auto sample = [&](int c, long frame) {
        return static_cast<float>(levels[static_cast<size_t>(c)] * std::sin(2 * M_PI * 440 * frame / rate));
    };
    return EncodeVorbisSamples(static_cast<int>(levels.size()), rate, 0.3f, frames, sample, serial);
}
