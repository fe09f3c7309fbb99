/*
 * Encodes a clip in memory: RGB or caller-made colours become YUV planes, the encoder turns these
 * into packets, and an Ogg stream groups the packets into pages appended to one string. Headers go
 * out before frames, and the pages of an optional foreign stream are woven in between. One set of
 * planes serves all frames, being refilled before each is submitted.
 */
#include "support/TheoraClip.h"

#include <theora/theoraenc.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

void AppendPage(std::string& out, const ogg_page& page)
{
    out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

// With flush, packets still waiting are forced out into a page even if it is short; without it,
// pages come out only once libogg finds enough data gathered.
void Drain(std::string& out, ogg_stream_state& stream, bool flush)
{
    ogg_page page;
    while ((flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) > 0)
        AppendPage(out, page);
}

// A stream of one begin page with a packet that is not a Theora header and
// one page of data.
void AppendForeignStream(std::string& out, std::string& dataPages)
{
    // The begin page and the data page go to separate strings because Ogg wants the begin pages of
    // all streams ahead of any other page. The serial number, 77, has to differ from the Theora
    // stream's, or a reader couldn't tell their pages apart.
    ogg_stream_state stream;
    ogg_stream_init(&stream, 77);
    static unsigned char head[] = "\x01vorbis-like header";
    static unsigned char body[] = "payload of another stream";
    ogg_packet packet{};
    packet.packet = head;
    // Leaves out the string literal's terminating zero.
    packet.bytes = sizeof(head) - 1;
    packet.b_o_s = 1;
    ogg_stream_packetin(&stream, &packet);
    Drain(out, stream, true);
    packet = ogg_packet{};
    packet.packet = body;
    packet.bytes = sizeof(body) - 1;
    packet.packetno = 1;
    packet.granulepos = 0;
    packet.e_o_s = 1;
    ogg_stream_packetin(&stream, &packet);
    Drain(dataPages, stream, true);
    ogg_stream_clear(&stream);
}

} // namespace

YuvPixel RgbToYuv(int r, int g, int b)
{
    // White (255, 255, 255) gives 16 + 219 = 235 for luma, and both chroma sums cancel to 128.
    const double y = 16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0;
    const double cb = 128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0;
    const double cr = 128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0;
    auto to8 = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    return YuvPixel{to8(y), to8(cb), to8(cr)};
}

std::string EncodeTheoraClip(const TheoraClipSettings& clip)
{
    th_info info;
    th_info_init(&info);
    info.pic_width = static_cast<ogg_uint32_t>(clip.width);
    info.pic_height = static_cast<ogg_uint32_t>(clip.height);
    info.pic_x = static_cast<ogg_uint32_t>(clip.picX);
    info.pic_y = static_cast<ogg_uint32_t>(clip.picY);
    // Theora codes frames in whole 16-pixel blocks, so the size is rounded up with the offset
    // included: picX 3 and width 32 give (3 + 32 + 15) & ~15 = 48.
    info.frame_width = static_cast<ogg_uint32_t>((clip.picX + clip.width + 15) & ~15);
    info.frame_height = static_cast<ogg_uint32_t>((clip.picY + clip.height + 15) & ~15);
    info.fps_numerator = static_cast<ogg_uint32_t>(clip.fpsNumerator);
    info.fps_denominator = static_cast<ogg_uint32_t>(clip.fpsDenominator);
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = clip.format;
    // A bitrate of 0 leaves the quality setting in charge.
    info.target_bitrate = 0;
    info.quality = clip.quality;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (!encoder) {
        th_info_clear(&info);
        return std::string();
    }

    // 4:2:0 halves chroma both ways, 4:2:2 only across, 4:4:4 not at all.
    const int xShift = clip.format == TH_PF_444 ? 0 : 1;
    const int yShift = clip.format == TH_PF_420 ? 1 : 0;
    const int fw = static_cast<int>(info.frame_width);
    const int fh = static_cast<int>(info.frame_height);
    const int cw = fw >> xShift;
    const int ch = fh >> yShift;
    std::vector<unsigned char> yPlane(static_cast<std::size_t>(fw * fh));
    std::vector<unsigned char> cbPlane(static_cast<std::size_t>(cw * ch));
    std::vector<unsigned char> crPlane(static_cast<std::size_t>(cw * ch));
    th_ycbcr_buffer buffer;
    // The buffer points into the vectors, so they must not be resized while encoding.
    buffer[0] = th_img_plane{fw, fh, fw, yPlane.data()};
    buffer[1] = th_img_plane{cw, ch, cw, cbPlane.data()};
    buffer[2] = th_img_plane{cw, ch, cw, crPlane.data()};

    std::string out;
    std::string foreignData;
    if (clip.foreignStreamFirst)
        AppendForeignStream(out, foreignData);

    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        if (first)
            Drain(out, stream, true); // the first header alone on the begin page
        first = false;
    }
    // Ends the header pages here, so that frame data starts on a fresh page.
    Drain(out, stream, true);
    out += foreignData;

    for (int n = 0; n < clip.frames; ++n) {
        // Video black fills the part of the coded frame outside the picture.
        std::fill(yPlane.begin(), yPlane.end(), 16);
        std::fill(cbPlane.begin(), cbPlane.end(), 128);
        std::fill(crPlane.begin(), crPlane.end(), 128);
        for (int y = 0; y < clip.height; ++y) {
            for (int x = 0; x < clip.width; ++x) {
                const YuvPixel p = clip.pixel ? clip.pixel(n, x, y) : YuvPixel{};
                const int fx = x + clip.picX;
                const int fy = y + clip.picY;
                yPlane[static_cast<std::size_t>(fy * fw + fx)] = p.y;
                // A chroma sample is taken where a new chroma column or row begins. The x == 0
                // test covers an odd offset: with picX 3 and halved chroma, x = 0 lies in the
                // second half of column 1 and still has to set it, and x = 1 opens column 2.
                const bool firstColumn = x == 0 || (fx >> xShift) != ((fx - 1) >> xShift);
                const bool firstRow = y == 0 || (fy >> yShift) != ((fy - 1) >> yShift);
                if (firstColumn && firstRow) {
                    const std::size_t c = static_cast<std::size_t>((fy >> yShift) * cw + (fx >> xShift));
                    cbPlane[c] = p.cb;
                    crPlane[c] = p.cr;
                }
            }
        }
        // A refused frame ends the loop; the pages made so far are still returned.
        if (th_encode_ycbcr_in(encoder, buffer) != 0)
            break;
        // Tells the encoder to mark the clip's final packet as the end of the stream.
        const int last = n + 1 == clip.frames ? 1 : 0;
        while (th_encode_packetout(encoder, last, &packet) > 0) {
            ogg_stream_packetin(&stream, &packet);
            Drain(out, stream, false);
        }
    }
    // Writes out packets still waiting for a full page; without this the clip's tail would be
    // lost.
    Drain(out, stream, true);

    ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    return out;
}
