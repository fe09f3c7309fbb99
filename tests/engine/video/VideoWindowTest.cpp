/*
 * Encodes small generated Theora clips, plays them through TVideoWindow and compares the resulting
 * texels with the colours that went in. The usual order is WriteClip, Open, Advance to a clock
 * time, an upload into a streaming texture, then ReadTexels to fetch the result through the
 * renderer. The caller supplies the time, so no test has to wait for real playback. Colour
 * comparisons allow a small tolerance, because Theora coding and the YUV conversion lose
 * precision. Uploads also decide what GetAlphaAt and IsSideBySide answer afterwards.
 */
#include "engine/video/VideoWindow.h"

#include "VideoTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace {

// Colours of the solid clip, one per frame.
const int kSolid[][3] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {220, 220, 40}, {40, 200, 200}, {128, 128, 128}};
// Must equal the row count of kSolid, because the pixel function indexes that table by frame
// number.
constexpr int kSolidFrames = 6;

TheoraClipSettings SolidClip(int fps = 10)
{
    TheoraClipSettings clip;
    clip.width = 32;
    clip.height = 24;
    clip.fpsNumerator = fps;
    clip.frames = kSolidFrames;
    clip.pixel = [](int n, int, int) { return RgbToYuv(kSolid[n][0], kSolid[n][1], kSolid[n][2]); };
    return clip;
}

class PassRecorder : public TVideoWindowDataListener
{
public:
    void OnVideoDataEnd(int passes) override { heard.push_back(passes); }
    std::vector<int> heard;
};

class VideoWindowTest : public VideoFixture
{
protected:
    // Index of the solid colour the texture shows, -1 when none matches.
    int ShownSolidFrame(const TexturePtr& texture)
    {
        const std::vector<uint32_t> texels = ReadTexels(texture);
        for (int n = 0; n < kSolidFrames; ++n) {
            const uint32_t want = Opaque(kSolid[n][0], kSolid[n][1], kSolid[n][2]);
            // A colour counts only when the whole picture lies within 4 of it. The closest two
            // table colours, (40, 200, 200) and (128, 128, 128), are 88 apart, so one picture
            // cannot match both.
            bool all = true;
            for (uint32_t t : texels)
                all = all && ColourDistance(t, want) <= 4;
            if (all)
                return n;
        }
        return -1;
    }
};

TEST_F(VideoWindowTest, OpensAndReportsTheFrameRate)
{
    TVideoWindow video;
    EXPECT_FLOAT_EQ(10.0f, video.Open(WriteClip("solid.ogg", SolidClip())));
    EXPECT_TRUE(video.IsPlaying());
    EXPECT_FLOAT_EQ(100.0f, video.FrameDurationMs());
    EXPECT_EQ(32, video.PictureWidth());
    EXPECT_EQ(24, video.PictureHeight());
    EXPECT_EQ(video.PostProcessingLevelMax(), video.PostProcessingLevel());

    // Reopening the same object replaces the clip while it still plays. 30000 / 1001 gives 29.97
    // frames a second, and 1000 / 29.97 gives 33.367 ms.
    TheoraClipSettings ntsc = SolidClip();
    ntsc.fpsNumerator = 30000;
    ntsc.fpsDenominator = 1001;
    EXPECT_NEAR(29.97f, video.Open(WriteClip("ntsc.ogg", ntsc)), 0.01f);
    EXPECT_NEAR(33.367f, video.FrameDurationMs(), 0.01f);
}

TEST_F(VideoWindowTest, MissingFileAnswersZeroAndChangesNothing)
{
    TVideoWindow video;
    ASSERT_GT(video.Open(WriteClip("solid.ogg", SolidClip())), 0.0f);
    EXPECT_EQ(0.0f, video.Open("nothing-here.ogg"));
    EXPECT_TRUE(video.IsPlaying());
    EXPECT_EQ("solid.ogg", video.FileName());
    EXPECT_TRUE(video.Advance(0.0f));

    TVideoWindow closed;
    EXPECT_EQ(0.0f, closed.Open("nothing-here.ogg"));
    EXPECT_FALSE(closed.IsPlaying());
    EXPECT_FALSE(closed.Advance(0.5f));
    TexturePtr texture = MakeTexture(32, 24);
    EXPECT_FALSE(closed.UploadFrame(texture.Get(), true));
    EXPECT_FALSE(closed.IsFrameReady());
}

// Frame times at 10 frames a second: the frame shown at t is the first whose
// end time reaches t.
TEST_F(VideoWindowTest, DecodesTheFrameForEachTime)
{
    struct Step
    {
        float time;
        int frame;
    };
    // Frame n ends at (n + 1) * 0.1. For 0.35 the ends 0.1, 0.2 and 0.3 fall short and 0.4 reaches
    // it, so frame 3 shows and frame 2 is skipped. The times keep off exact ends such as 0.4,
    // where float rounding could pick the neighbour.
    const Step steps[] = {{0.0f, 0}, {0.15f, 1}, {0.35f, 3}, {0.41f, 4}, {0.55f, 5}};
    TVideoWindow video;
    ASSERT_GT(video.Open(WriteClip("solid.ogg", SolidClip())), 0.0f);
    TexturePtr texture = MakeTexture(32, 24);
    for (const Step& step : steps) {
        ASSERT_TRUE(video.Advance(step.time)) << step.time;
        EXPECT_NEAR((step.frame + 1) * 0.1, video.FrameEndTime(), 1e-6) << step.time;
        ASSERT_TRUE(video.UploadFrame(texture.Get(), false));
        EXPECT_EQ(step.frame, ShownSolidFrame(texture)) << step.time;
    }
    EXPECT_TRUE(video.IsFrameReady());
    EXPECT_FALSE(video.IsSideBySide());
}

TEST_F(VideoWindowTest, EarlyTimeDecodesExactlyOneFrame)
{
    TVideoWindow video;
    ASSERT_GT(video.Open(WriteClip("solid.ogg", SolidClip())), 0.0f);
    ASSERT_TRUE(video.Advance(0.25f));
    EXPECT_NEAR(0.3, video.FrameEndTime(), 1e-9);
    // The clock goes back from 0.25 to 0, yet the call still takes the next frame, ending at 0.4,
    // and does not rewind.
    ASSERT_TRUE(video.Advance(0.0f));
    EXPECT_NEAR(0.4, video.FrameEndTime(), 1e-9);
    EXPECT_FLOAT_EQ(0.0f, video.TargetTime());
}

// A bar moves right by 4 pixels a frame; a manual clock with 40 ms steps
// shows it where the frame of that time puts it.
TEST_F(VideoWindowTest, MovingBarFollowsTheClock)
{
    TheoraClipSettings clip;
    clip.width = 48;
    clip.height = 16;
    clip.frames = 10;
    clip.fpsNumerator = 25;
    const YuvPixel bar = RgbToYuv(250, 250, 250);
    const YuvPixel back = RgbToYuv(10, 10, 80);
    // The bar covers columns 4n to 4n + 7; in the last frame, n = 9, that is 36 to 43, still
    // inside the 48 columns. Capturing by reference is enough because the clip is encoded while
    // bar and back are in scope.
    clip.pixel = [&](int n, int x, int) { return x >= 4 * n && x < 4 * n + 8 ? bar : back; };
    TVideoWindow video;
    ASSERT_FLOAT_EQ(25.0f, video.Open(WriteClip("bar.ogg", clip)));
    TexturePtr texture = MakeTexture(48, 16);
    const float dt = 0.04f;
    float clock = 0.0f;
    for (int n = 0; n < 10; ++n, clock += dt) {
        // Half a step puts the time mid-frame: for n = 3 it is 0.14, between the ends 0.12 and
        // 0.16. Rounding in the summed clock then cannot move it to another frame.
        ASSERT_TRUE(video.Advance(clock + dt / 2));
        ASSERT_TRUE(video.UploadFrame(texture.Get(), false));
        const std::vector<uint32_t> texels = ReadTexels(texture);
        for (int y : {0, 8, 15})
            for (int x = 0; x < 48; ++x) {
                const bool inBar = x >= 4 * n && x < 4 * n + 8;
                const uint32_t want = inBar ? Opaque(250, 250, 250) : Opaque(10, 10, 80);
                // Edges of the bar may blur in the lossy coding.
                const bool edge = x == 4 * n || x == 4 * n - 1 || x == 4 * n + 7 || x == 4 * n + 8;
                if (!edge) {
                    ASSERT_LE(ColourDistance(texels[static_cast<size_t>(y * 48 + x)], want), 8)
                        << "frame " << n << " at " << x << "," << y;
                }
            }
    }
}

struct WindowLayoutCase
{
    const char* name;
    th_pixel_fmt format;
    int picX;
    int picY;
};

void PrintTo(const WindowLayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class VideoLayoutTest : public VideoWindowTest, public ::testing::WithParamInterface<WindowLayoutCase>
{
};

// Four coloured quadrants with the picture offset inside the coded frame.
TEST_P(VideoLayoutTest, ConvertsEveryChromaLayout)
{
    const WindowLayoutCase c = GetParam();
    const int colours[4][3] = {{220, 40, 40}, {40, 200, 60}, {50, 60, 210}, {230, 210, 60}};
    TheoraClipSettings clip;
    clip.width = 32;
    clip.height = 32;
    clip.picX = c.picX;
    clip.picY = c.picY;
    clip.format = c.format;
    clip.frames = 1;
    clip.pixel = [&](int, int x, int y) {
        const int* rgb = colours[(y >= 16 ? 2 : 0) + (x >= 16 ? 1 : 0)];
        return RgbToYuv(rgb[0], rgb[1], rgb[2]);
    };
    TVideoWindow video;
    ASSERT_GT(video.Open(WriteClip(std::string(c.name) + ".ogg", clip)), 0.0f);
    ASSERT_TRUE(video.Advance(0.0f));
    TexturePtr texture = MakeTexture(32, 32);
    ASSERT_TRUE(video.UploadFrame(texture.Get(), false));
    const std::vector<uint32_t> texels = ReadTexels(texture);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (std::abs(2 * x - 31) < 8 || std::abs(2 * y - 31) < 8)
                continue; // the lossy coding blurs the quadrant borders
            const int* rgb = colours[(y >= 16 ? 2 : 0) + (x >= 16 ? 1 : 0)];
            ASSERT_LE(ColourDistance(texels[static_cast<size_t>(y * 32 + x)], Opaque(rgb[0], rgb[1], rgb[2])), 10)
                << c.name << " at " << x << "," << y;
        }
}

// Offsets are whole chroma samples: 4:2:0 halves both directions, so 6 and 4 are even; 4:2:2
// halves only the width, so y may be 3; 4:4:4 halves nothing and takes 5 and 7.
INSTANTIATE_TEST_SUITE_P(Formats, VideoLayoutTest,
                         ::testing::Values(WindowLayoutCase{"yuv420", TH_PF_420, 0, 0}, WindowLayoutCase{"yuv420_offset", TH_PF_420, 6, 4},
                                           WindowLayoutCase{"yuv422", TH_PF_422, 0, 0}, WindowLayoutCase{"yuv422_offset", TH_PF_422, 2, 3},
                                           WindowLayoutCase{"yuv444", TH_PF_444, 0, 0}, WindowLayoutCase{"yuv444_offset", TH_PF_444, 5, 7}),
                         [](const ::testing::TestParamInfo<WindowLayoutCase>& info) { return std::string(info.param.name); });

TEST_F(VideoWindowTest, RefusesTexturesThatDoNotFitThePicture)
{
    TVideoWindow video;
    ASSERT_GT(video.Open(WriteClip("solid.ogg", SolidClip())), 0.0f);
    ASSERT_TRUE(video.Advance(0.0f));
    struct Case
    {
        int w, h;
        Uint32 format;
    };
    const Case refused[] = {{16, 24, SDL_PIXELFORMAT_ARGB8888},
                            {32, 12, SDL_PIXELFORMAT_ARGB8888},
                            {64, 48, SDL_PIXELFORMAT_ARGB8888},
                            {32, 24, SDL_PIXELFORMAT_ABGR8888}};
    for (const Case& c : refused) {
        TexturePtr texture = MakeTexture(c.w, c.h, c.format, 0xFF102030u);
        EXPECT_FALSE(video.UploadFrame(texture.Get(), false)) << c.w << "x" << c.h;
        if (c.w != 16) { // half the picture's width fits a side-by-side frame
            EXPECT_FALSE(video.UploadFrameWithAlpha(texture.Get(), false)) << c.w << "x" << c.h;
        }
        EXPECT_FALSE(texture->IsLocked());
        // The fill is written as raw words, so in the ABGR texture it would read back with red and
        // blue exchanged; only the ARGB cases can be compared with it.
        if (c.format == SDL_PIXELFORMAT_ARGB8888) {
            for (uint32_t t : ReadTexels(texture))
                ASSERT_EQ(0xFF102030u, t) << "texture written " << c.w << "x" << c.h;
        }
    }
    // Advance alone does not make a frame ready; that takes an upload that succeeds.
    EXPECT_FALSE(video.IsFrameReady());
    EXPECT_FALSE(video.UploadFrame(nullptr, false));
    TexturePtr empty = TexturePtr::CreateEmpty();
    EXPECT_FALSE(video.UploadFrame(empty.Get(), false));
    // The older 32-bit layout without alpha takes the colour.
    TexturePtr rgb = MakeTexture(32, 24, SDL_PIXELFORMAT_RGB888);
    EXPECT_TRUE(video.UploadFrame(rgb.Get(), false));
}

// Side by side: colour on the left half, the matte on the right.
TheoraClipSettings AlphaClip(const std::function<int(int x, int y)>& matte)
{
    TheoraClipSettings clip;
    clip.width = 64;
    clip.height = 16;
    clip.frames = 2;
    // The matte is captured by value, because the clip carries this function out of the scope that
    // owns the parameter.
    clip.pixel = [matte](int, int x, int y) {
        if (x < 32)
            return RgbToYuv(30, 140, 220);
        const int grey = matte(x - 32, y);
        return RgbToYuv(grey, grey, grey);
    };
    return clip;
}

TEST_F(VideoWindowTest, AlphaComesFromTheRightHalf)
{
    // Opaque left, transparent right, a half-grey band in the middle rows.
    TVideoWindow video;
    ASSERT_GT(video.Open(WriteClip("alpha.ogg", AlphaClip([](int x, int y) {
        if (y >= 6 && y < 10)
            return 128;
        return x < 16 ? 255 : 0;
    }))), 0.0f);
    ASSERT_TRUE(video.Advance(0.0f));
    TexturePtr texture = MakeTexture(32, 16);
    // The texture is half as wide as the clip, as the right 32 columns become alpha. The tests
    // that read GetAlphaAt pass true as the second argument.
    ASSERT_TRUE(video.UploadFrameWithAlpha(texture.Get(), true));
    EXPECT_TRUE(video.IsSideBySide());
    EXPECT_TRUE(video.IsAnyVisible());
    const std::vector<uint32_t> texels = ReadTexels(texture);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            // The lossy coding blurs the matte where its grey level changes, at columns 15 and 16
            // and at both borders of the band of rows 6 to 9.
            if (x == 15 || x == 16 || y == 5 || y == 6 || y == 9 || y == 10)
                continue;
            const int want = (y >= 6 && y < 10) ? 128 : (x < 16 ? 255 : 0);
            const uint32_t t = texels[static_cast<size_t>(y * 32 + x)];
            ASSERT_NEAR(want, int(t >> 24), 4) << x << "," << y;
            ASSERT_NEAR(want, video.GetAlphaAt(x, y), 4) << x << "," << y;
            ASSERT_LE(ColourDistance(t, Opaque(30, 140, 220)), 5) << x << "," << y;
        }
    // Column 32 and row 16 are the first past the grid, which has the texture's size and not the
    // clip's 64 columns.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {32, 0}, {0, 16}, {1000, 1000}})
        EXPECT_EQ(0, video.GetAlphaAt(x, y));

    // A plain upload of a frame makes the whole grid opaque.
    TexturePtr wide = MakeTexture(64, 16);
    ASSERT_TRUE(video.UploadFrame(wide.Get(), true));
    EXPECT_FALSE(video.IsSideBySide());
    // Column 40 lay outside the 32-column grid before; the plain upload replaced it with one 64
    // wide.
    EXPECT_EQ(255, video.GetAlphaAt(40, 8));
    EXPECT_EQ(0, video.GetAlphaAt(64, 8));
}

TEST_F(VideoWindowTest, BlackMatteIsFullyTransparent)
{
    TVideoWindow video;
    ASSERT_GT(video.Open(WriteClip("black.ogg", AlphaClip([](int, int) { return 0; }))), 0.0f);
    ASSERT_TRUE(video.Advance(0.0f));
    TexturePtr texture = MakeTexture(32, 16);
    ASSERT_TRUE(video.UploadFrameWithAlpha(texture.Get(), true));
    EXPECT_FALSE(video.IsAnyVisible());
    // Exactly 0, with no tolerance: a matte that decodes slightly off black must still leave
    // nothing visible.
    for (uint32_t t : ReadTexels(texture))
        ASSERT_EQ(0u, t >> 24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(0, video.GetAlphaAt(x, y));
}

TEST_F(VideoWindowTest, EraserRemovesOpacity)
{
    // Eraser 16 x 16: columns 0..7 erase fully, 8..11 half, 12..15 not at all.
    RenderFixture::WritePng("eraser.png", 16, 16, [](int x, int) {
        const uint8_t a = x < 8 ? 255 : (x < 12 ? 128 : 0);
        return Rgba{0, 0, 0, a};
    });
    TVideoWindow video;
    ASSERT_GT(video.Open(WriteClip("opaque.ogg", AlphaClip([](int, int) { return 255; }))), 0.0f);
    ASSERT_TRUE(video.Advance(0.0f));
    video.eraser = TexturePtr::CreateEmpty();
    {
        // The eraser is the catcher's lens shape, loaded with its alpha map.
        ScopedTextureMaps maps(true, false);
        ASSERT_TRUE(video.eraser->LoadFromFile("eraser.png"));
    }
    ASSERT_TRUE(video.eraser->HasAlphaMap());
    // Texel (x, y) reads the eraser at (x + 4, y - 2). Texel (0, 2) reads column 4 and vanishes,
    // columns 4 to 7 read the half band, and columns 8 to 11 keep full opacity.
    video.eraserOffsetX = 4;
    video.eraserOffsetY = -2;
    TexturePtr texture = MakeTexture(32, 16);
    ASSERT_TRUE(video.UploadFrameWithAlpha(texture.Get(), true));
    EXPECT_TRUE(video.IsAnyVisible());
    const std::vector<uint32_t> texels = ReadTexels(texture);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const int ex = x + 4;
            const int ey = y - 2;
            int want = 0; // outside the eraser
            // Texels beyond the eraser are erased as well: column 12 reads 16, and rows 0 and 1
            // read above it. In the half band 255 * (255 - 128) / 255 leaves 127. No upper test on
            // ey is needed, as row 15 reads only 13.
            if (ex < 16 && ey >= 0)
                want = ex < 8 ? 0 : (ex < 12 ? 255 * 127 / 255 : 255);
            ASSERT_NEAR(want, int(texels[static_cast<size_t>(y * 32 + x)] >> 24), 1) << x << "," << y;
            ASSERT_NEAR(want, video.GetAlphaAt(x, y), 1) << x << "," << y;
        }
}

TEST_F(VideoWindowTest, LoopsAndEnds)
{
    TVideoWindow video;
    PassRecorder recorder;
    ASSERT_GT(video.Open(WriteClip("solid.ogg", SolidClip())), 0.0f);
    video.loops = 2;
    video.listener = &recorder;
    TexturePtr texture = MakeTexture(32, 24);
    // The owner restarts its clock when a pass completes.
    float clock = 0.0f;
    int shown = 0;
    std::vector<int> frames;
    for (int step = 0; step < 40 && video.Advance(clock); ++step) {
        // The pass ends inside Advance, which already shows frame 0 of the next pass. Setting the
        // clock to 0 before the 0.1 is added makes the next call ask for 0.1 and get frame 1, as
        // in the first pass.
        if (static_cast<int>(recorder.heard.size()) != shown) {
            shown = static_cast<int>(recorder.heard.size());
            clock = 0.0f;
        }
        ASSERT_TRUE(video.UploadFrame(texture.Get(), false));
        frames.push_back(ShownSolidFrame(texture));
        clock += 0.1f;
    }
    EXPECT_EQ((std::vector<int>{1, 2}), recorder.heard);
    EXPECT_FALSE(video.IsPlaying());
    EXPECT_FALSE(video.Advance(0.0f));
    EXPECT_EQ(2, video.Passes());
    // Both passes showed every frame in order; the last frame stays on show.
    std::vector<int> want;
    for (int pass = 0; pass < 2; ++pass)
        for (int n = 0; n < kSolidFrames; ++n)
            want.push_back(n);
    // The advance that completes the second pass still returns true and leaves frame 5 in place,
    // so the list has 6 + 6 + 1 = 13 entries.
    want.push_back(kSolidFrames - 1);
    EXPECT_EQ(want, frames);
}

TEST_F(VideoWindowTest, EndlessLoopKeepsPlayingAndEachAdvanceEnds)
{
    TVideoWindow video;
    PassRecorder recorder;
    ASSERT_GT(video.Open(WriteClip("solid.ogg", SolidClip())), 0.0f);
    video.loops = -1;
    video.listener = &recorder;
    // A clock that is never restarted: every call runs to the end of the data
    // and must still come back.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(video.Advance(100.0f + i));
    EXPECT_TRUE(video.IsPlaying());
    // The clip lasts 0.6 s, so a call with 100 s or more runs past its end and completes at least
    // one pass; five calls give at least five.
    EXPECT_GE(recorder.heard.size(), 5u);
    // After a restart of the owner's clock the first frame is shown again.
    for (int i = 0; i < 2 * kSolidFrames && video.FrameEndTime() > 0.15; ++i)
        ASSERT_TRUE(video.Advance(0.0f));
    // End times start again with each pass. The loop above allows 12 advances, two passes, to get
    // back to frame 0, whose end 0.1 is the only one below 0.15.
    EXPECT_NEAR(0.1, video.FrameEndTime(), 1e-6);
    TexturePtr texture = MakeTexture(32, 24);
    ASSERT_TRUE(video.UploadFrame(texture.Get(), false));
    EXPECT_EQ(0, ShownSolidFrame(texture));
}

TEST_F(VideoWindowTest, PostProcessingFallsWhenFramesAreSkippedAndRecovers)
{
    TVideoWindow video;
    ASSERT_GT(video.Open(WriteClip("solid.ogg", SolidClip())), 0.0f);
    const int best = video.PostProcessingLevelMax();
    if (best == 0)
        GTEST_SKIP() << "decoder without post-processing";
    ASSERT_TRUE(video.Advance(0.55f)); // skips five frames
    EXPECT_LT(video.PostProcessingLevel(), best);
    EXPECT_GE(video.PostProcessingLevel(), 0);
    video.loops = -1;
    float clock = 0.0f;
    for (int i = 0; i < 3 * best + 6; ++i) {
        // Near 0.6 the last frame is showing, so the clock returns to 0 and the next advance wraps
        // round; 0.59 allows for rounding. Otherwise it moves on by one frame length. No frame is
        // skipped this way, so the level can climb back.
        clock = video.FrameEndTime() >= 0.59 ? 0.0f : clock + 0.1f;
        ASSERT_TRUE(video.Advance(clock));
    }
    EXPECT_EQ(best, video.PostProcessingLevel());
}

TEST_F(VideoWindowTest, FindsTheTheoraStreamAfterAnotherStream)
{
    TheoraClipSettings clip = SolidClip();
    clip.foreignStreamFirst = true;
    TVideoWindow video;
    ASSERT_FLOAT_EQ(10.0f, video.Open(WriteClip("muxed.ogg", clip)));
    TexturePtr texture = MakeTexture(32, 24);
    for (int n = 0; n < kSolidFrames; ++n) {
        // Mid-frame times again: n = 2 asks for 0.25 and gets the frame ending at 0.3.
        ASSERT_TRUE(video.Advance(0.1f * n + 0.05f));
        ASSERT_TRUE(video.UploadFrame(texture.Get(), false));
        EXPECT_EQ(n, ShownSolidFrame(texture));
    }
}

} // namespace
