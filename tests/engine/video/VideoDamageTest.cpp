/*
 * Feeds damaged Ogg Theora clips to TVideoWindow and checks that it either refuses them or plays
 * to an end. The tests encode an intact clip, measure it with Pages and HeaderBytes, then cut or
 * overwrite a copy. Where the damage should get past the Ogg layer, FixChecksum makes the page
 * valid again, so the Theora code has to cope with it. PlayOut drives playback with a step limit,
 * so a video that keeps answering true fails an expectation instead of running on.
 */
#include "engine/video/VideoWindow.h"

#include "VideoTestSupport.h"

#include <ogg/ogg.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Holds offsets, not pointers, so a reference measured on the intact file also fits a damaged copy
// of the same length.
struct PageRef
{
    size_t offset;
    size_t headerLen;
    size_t bodyLen;
};

std::vector<PageRef> Pages(const std::string& file)
{
    std::vector<PageRef> pages;
    size_t at = 0;
    while (at + 27 <= file.size() && file.compare(at, 4, "OggS") == 0) {
        // An Ogg page has 27 fixed bytes, the last of them a segment count, then one length byte
        // per segment; their sum is the body size. One segment of length 42 gives a 28-byte
        // header, and the next page starts 28 + 42 = 70 bytes on.
        const size_t segments = static_cast<unsigned char>(file[at + 26]);
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += static_cast<unsigned char>(file[at + 27 + i]);
        pages.push_back(PageRef{at, 27 + segments, body});
        at += 27 + segments + body;
    }
    return pages;
}

// Recomputes the check value of a page after its bytes were changed.
void FixChecksum(std::string& file, const PageRef& ref)
{
    // The page points into the string, so the new check value lands in the file bytes themselves.
    ogg_page page;
    page.header = reinterpret_cast<unsigned char*>(&file[ref.offset]);
    page.header_len = static_cast<long>(ref.headerLen);
    page.body = reinterpret_cast<unsigned char*>(&file[ref.offset + ref.headerLen]);
    page.body_len = static_cast<long>(ref.bodyLen);
    ogg_page_checksum_set(&page);
}

// Changes the Theora identification header (first page) and fixes its
// check value. Offsets are bytes into the header packet.
std::string PatchIdHeader(std::string file, const std::function<void(unsigned char* packet)>& patch)
{
    const PageRef first = Pages(file).at(0);
    // The identification header starts at the first body byte, so packet offsets index the body
    // directly. A patch must keep the length, since the segment table is not rewritten.
    auto* body = reinterpret_cast<unsigned char*>(&file[first.offset + first.headerLen]);
    patch(body);
    FixChecksum(file, first);
    return file;
}

void Put32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

TheoraClipSettings Clip(int frames = 6)
{
    TheoraClipSettings clip;
    clip.width = 32;
    clip.height = 16;
    clip.frames = frames;
    clip.pixel = [](int n, int x, int) { return RgbToYuv(x * 8, n * 40, 100); };
    return clip;
}

// The headers of the clip end where its first page of frame data begins.
size_t HeaderBytes(const std::string& file)
{
    for (const PageRef& ref : Pages(file)) {
        // Theora header packets set the top bit of their first byte and frame packets clear it.
        const unsigned char first = static_cast<unsigned char>(file[ref.offset + ref.headerLen]);
        if (ref.bodyLen > 0 && (first & 0x80) == 0 && ref.offset > 0)
            return ref.offset;
    }
    return file.size();
}

class VideoDamageTest : public VideoFixture
{
protected:
    // Opens, then plays with a steady clock until the video stops or
    // `steps` advances were made; every frame is converted.
    int PlayOut(TVideoWindow& video, int steps)
    {
        TexturePtr texture = MakeTexture(32, 16);
        int made = 0;
        // The step limit is tested first, so reaching it decodes nothing more.
        for (float clock = 0.0f; made < steps && video.Advance(clock); clock += 0.1f, ++made)
            video.UploadFrame(texture.Get(), true);
        return made;
    }
};

struct BrokenHeaderCase
{
    const char* name;
    std::function<std::string(const std::string& good)> damage;
};

TEST_F(VideoDamageTest, DamagedHeadersLeaveTheVideoClosed)
{
    const BrokenHeaderCase cases[] = {
        {"empty", [](const std::string&) { return std::string(); }},
        {"text", [](const std::string&) { return std::string("this is not a video at all\n"); }},
        {"noise",
         [](const std::string& good) {
             std::mt19937 random(7);
             std::string noise(good.size(), '\0');
             for (char& c : noise)
                 c = static_cast<char>(random());
             return noise;
         }},
        {"half first page", [](const std::string& good) { return good.substr(0, 30); }},
        {"first page only",
         [](const std::string& good) {
             const PageRef p = Pages(good).at(0);
             return good.substr(0, p.headerLen + p.bodyLen);
         }},
        {"cut inside headers", [](const std::string& good) { return good.substr(0, HeaderBytes(good) - 20); }},
        {"id page fails its check",
         [](const std::string& good) {
             std::string bad = good;
             // Without FixChecksum the stored check value no longer matches, and XOR with a
             // non-zero value is certain to change the byte.
             bad[Pages(good)[0].offset + 40] ^= 0x55;
             return bad;
         }},
        {"zero frame rate numerator",
         [](const std::string& good) { return PatchIdHeader(good, [](unsigned char* p) { Put32(p + 22, 0); }); }},
        {"zero frame rate denominator",
         [](const std::string& good) { return PatchIdHeader(good, [](unsigned char* p) { Put32(p + 26, 0); }); }},
        {"reserved chroma layout",
         [](const std::string& good) {
             // The pixel format is bits 4..3 of byte 41 of the header.
             return PatchIdHeader(good, [](unsigned char* p) { p[41] = static_cast<unsigned char>((p[41] & ~0x18) | 0x08); });
         }},
        {"picture larger than the frame",
         [](const std::string& good) {
             return PatchIdHeader(good, [](unsigned char* p) {
                 // The width takes three bytes: 0x007FFF is 32767, against a clip 32 pixels wide.
                 p[14] = 0;
                 p[15] = 0x7F; // picture width far beyond the coded frame
                 p[16] = 0xFF;
             });
         }},
        {"setup header scrambled",
         [](const std::string& good) {
             std::string bad = good;
             const std::vector<PageRef> pages = Pages(good);
             const PageRef& last = pages.at(1);
             // The first 40 body bytes stay, and the overwrite keeps the length, so the page
             // itself remains well formed.
             for (size_t i = last.offset + last.headerLen + 40; i < last.offset + last.headerLen + last.bodyLen; ++i)
                 bad[i] = static_cast<char>(0xFF);
             FixChecksum(bad, last);
             return bad;
         }},
    };
    const std::string good = EncodeTheoraClip(Clip());
    // The damage functions use pages 0 and 1, and HeaderBytes needs frame data after the headers.
    ASSERT_GE(Pages(good).size(), 3u);
    for (const BrokenHeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        TVideoWindow video;
        EXPECT_EQ(0.0f, video.Open(WriteClip("broken.ogg", c.damage(good))));
        EXPECT_FALSE(video.IsPlaying());
        EXPECT_FALSE(video.Advance(0.5f));
        TexturePtr texture = MakeTexture(32, 16);
        EXPECT_FALSE(video.UploadFrame(texture.Get(), true));
        EXPECT_EQ(0, video.GetAlphaAt(0, 0));
    }
}

TEST_F(VideoDamageTest, TruncatedDataPlaysWhatIsThereAndEnds)
{
    const std::string good = EncodeTheoraClip(Clip(20));
    const size_t headers = HeaderBytes(good);
    // The first cut leaves 10 bytes of a data page, less than its 27 fixed header bytes, so no
    // frame can be read; the others fall midway and just before the end.
    for (const size_t cut : {headers + 10, (headers + good.size()) / 2, good.size() - 5}) {
        SCOPED_TRACE(cut);
        TVideoWindow video;
        ASSERT_GT(video.Open(WriteClip("cut.ogg", good.substr(0, cut))), 0.0f);
        const int made = PlayOut(video, 100);
        // At one frame a step, 20 intact frames take 21 advances, the last one finding the end, so
        // a cut clip must take fewer.
        EXPECT_LT(made, 21);
        EXPECT_FALSE(video.IsPlaying());
        EXPECT_EQ(1, video.Passes());
    }
}

// A looping video whose data holds no usable frame stops instead of
// rereading the file for ever.
TEST_F(VideoDamageTest, EndlessLoopWithoutFramesStops)
{
    const std::string good = EncodeTheoraClip(Clip(8));
    std::string garbage = good;
    for (const PageRef& ref : Pages(good)) {
        if (ref.offset < HeaderBytes(good))
            continue;
        // 0xFF has the top bit set, so these packets do not pass as frames, while the fixed
        // checksum still lets them through to the decoder.
        for (size_t i = 0; i < ref.bodyLen; ++i)
            garbage[ref.offset + ref.headerLen + i] = static_cast<char>(0xFF);
        FixChecksum(garbage, ref);
    }
    const std::string cases[][2] = {{"headers only", EncodeTheoraClip(Clip(0))},
                                    {"data cut off", good.substr(0, HeaderBytes(good))},
                                    {"garbage packets", garbage}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        TVideoWindow video;
        ASSERT_GT(video.Open(WriteClip("empty.ogg", c[1])), 0.0f);
        // With endless looping only the video's own check for a pass without frames can end
        // playback.
        video.loops = -1;
        PlayOut(video, 50);
        EXPECT_FALSE(video.IsPlaying());
        EXPECT_FALSE(video.Advance(1.0f));
        EXPECT_LE(video.Passes(), 2);
    }
}

// Data damaged in the middle keeps playing without fault to the end.
TEST_F(VideoDamageTest, ScrambledFramesDoNotStopPlayback)
{
    const std::string good = EncodeTheoraClip(Clip(20));
    std::mt19937 random(11);
    const std::vector<PageRef> pages = Pages(good);
    for (int round = 0; round < 4; ++round) {
        std::string bad = good;
        for (const PageRef& ref : pages) {
            // Header pages stay whole so that Open succeeds, and an empty body would make the
            // modulo below divide by zero.
            if (ref.offset < HeaderBytes(good) || ref.bodyLen == 0)
                continue;
            for (int k = 0; k < 6; ++k)
                bad[ref.offset + ref.headerLen + random() % ref.bodyLen] = static_cast<char>(random());
            if (round % 2 == 0)
                FixChecksum(bad, ref); // otherwise the damaged pages are dropped
        }
        TVideoWindow video;
        ASSERT_GT(video.Open(WriteClip("scrambled.ogg", bad)), 0.0f);
        // Three passes of 20 frames need at most about 60 advances, so the limit of 200 leaves
        // room to stop by itself.
        video.loops = 3;
        PlayOut(video, 200);
        EXPECT_FALSE(video.IsPlaying());
    }
}

} // namespace
