// Playing a 640x360 Theora clip into a streaming texture, in frames per
// second, next to libtheora's decode alone of the same clip. The combined
// benchmark reports play/decode as "ratio" (1 means the conversion and the
// upload cost nothing).
#include "engine/images/Renderer.h"
#include "engine/images/Texture.h"
#include "engine/video/VideoWindow.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <theora/theoraenc.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Clip format shared by the encoder, the surface and the texture. EncodeClip makes one second of
// video (24 frames at 24 fps) in memory, and the one PlayBench object behind Bench() keeps those
// bytes and also writes them to disk. DecodeOnly then reads the bytes from memory through libogg
// and libtheora, while PlayBench::Play takes the file through TVideoWindow into a streaming
// texture. Both return the number of frames they got through, which the benchmarks turn into
// rates.
constexpr int kClipWidth = 640;
constexpr int kClipHeight = 360;
constexpr int kFrames = 24;
constexpr int kFps = 24;

// Moves finished pages from the stream to the end of out. With flush false libogg gives a page
// only once enough data has gathered; with flush true it also gives a partly filled one. The page
// points into the stream's own memory, so header and body are copied before the next call.
void AppendPages(std::string& out, ogg_stream_state& stream, bool flush)
{
    ogg_page page;
    while ((flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) > 0) {
        out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    }
}

// A moving colour gradient with a bar, so that every frame has content.
std::string EncodeClip()
{
    th_info info;
    th_info_init(&info);
    // Theora codes whole 16x16 blocks, so the frame size is rounded up to a multiple of 16: 640
    // stays 640, and 360 becomes (360 + 15) & ~15 = 368. The picture size below keeps the visible
    // 360 rows.
    info.frame_width = (kClipWidth + 15) & ~15;
    info.frame_height = (kClipHeight + 15) & ~15;
    info.pic_width = kClipWidth;
    info.pic_height = kClipHeight;
    info.fps_numerator = kFps;
    info.fps_denominator = 1;
    info.aspect_numerator = info.aspect_denominator = 1;
    info.pixel_fmt = TH_PF_420;
    info.quality = 48;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    const int fw = static_cast<int>(info.frame_width);
    const int fh = static_cast<int>(info.frame_height);
    std::vector<unsigned char> y(static_cast<size_t>(fw * fh)), cb(static_cast<size_t>(fw * fh / 4)),
        cr(cb.size());
    // The planes only point into the three vectors, which must therefore keep their size and
    // outlive the encoding. In 4:2:0 each chroma plane has half the width and height: 640x368 luma
    // samples, 320x184 for cb and for cr.
    th_ycbcr_buffer buffer;
    buffer[0] = th_img_plane{fw, fh, fw, y.data()};
    buffer[1] = th_img_plane{fw / 2, fh / 2, fw / 2, cb.data()};
    buffer[2] = th_img_plane{fw / 2, fh / 2, fw / 2, cr.data()};

    std::string out;
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        // The Ogg mapping of Theora wants the first header packet alone on the first page, so it
        // is flushed before the other headers go in.
        if (first)
            AppendPages(out, stream, true);
        first = false;
    }
    // Ends the header pages here, so that the first video packet begins on a fresh page.
    AppendPages(out, stream, true);
    for (int n = 0; n < kFrames; ++n) {
        for (int r = 0; r < fh; ++r)
            for (int c = 0; c < fw; ++c) {
                // The bar is 40 columns wide and moves 20 per frame: columns 0 to 39 in frame 0,
                // 460 to 499 in frame 23, so it stays inside the picture.
                const bool bar = c >= n * 20 && c < n * 20 + 40;
                // The gradient stays within 16 to 215, below the bar's 230. For n = 2, r = 100, c
                // = 300 the sum is 410, 410 % 200 = 10, and the sample is 26.
                y[static_cast<size_t>(r * fw + c)] = static_cast<unsigned char>(bar ? 230 : 16 + (c + r + n * 5) % 200);
            }
        for (int r = 0; r < fh / 2; ++r)
            for (int c = 0; c < fw / 2; ++c) {
                cb[static_cast<size_t>(r * fw / 2 + c)] = static_cast<unsigned char>(64 + (c + n) % 128);
                cr[static_cast<size_t>(r * fw / 2 + c)] = static_cast<unsigned char>(64 + (r * 2 + n) % 128);
            }
        th_encode_ycbcr_in(encoder, buffer);
        // The flag is true only for n = 23, which marks the last packet as the end of the stream.
        while (th_encode_packetout(encoder, n + 1 == kFrames, &packet) > 0) {
            ogg_stream_packetin(&stream, &packet);
            AppendPages(out, stream, false);
        }
    }
    // The loop leaves a partly filled page behind; without this flush the clip would lose its last
    // frames.
    AppendPages(out, stream, true);
    ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    return out;
}

// libtheora alone: demux and decode every frame of the clip, taking each
// frame's planes; at the decoder's default post-processing or at its best
// (which the video window keeps while it keeps pace).
int DecodeOnly(const std::string& clip, bool bestPostProcessing = false)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The whole clip goes into the sync buffer at once, so the page loop below needs no refill and
    // can stop as soon as no full page comes out.
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(clip.size()));
    std::copy(clip.begin(), clip.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(clip.size()));
    ogg_stream_state stream;
    bool haveStream = false;
    th_info info;
    th_info_init(&info);
    th_comment comment;
    th_comment_init(&comment);
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    int frames = 0;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (!haveStream) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            haveStream = true;
        }
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1) {
            if (!decoder) {
                // A positive result means a header was taken. At the first video packet the result
                // is 0, and that same packet goes on to the decoder made below, so the first frame
                // is not lost.
                if (th_decode_headerin(&info, &comment, &setup, &packet) > 0)
                    continue;
                decoder = th_decode_alloc(&info, setup);
                if (bestPostProcessing) {
                    int level = 0;
                    // The highest level depends on the library, so it is asked for and then set.
                    th_decode_ctl(decoder, TH_DECCTL_GET_PPLEVEL_MAX, &level, sizeof(level));
                    th_decode_ctl(decoder, TH_DECCTL_SET_PPLEVEL, &level, sizeof(level));
                }
            }
            ogg_int64_t granule;
            // Zero means a new frame; a packet that merely repeats the previous frame gives
            // another code and is not counted.
            if (th_decode_packetin(decoder, &packet, &granule) == 0) {
                th_ycbcr_buffer planes;
                // This hands out pointers to the decoder's own planes without converting or
                // copying the picture, so the baseline holds no colour conversion.
                th_decode_ycbcr_out(decoder, planes);
                benchmark::DoNotOptimize(planes[0].data);
                ++frames;
            }
        }
    }
    if (decoder)
        th_decode_free(decoder);
    th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    // The stream is initialised only when a first page came, so it may be cleared only then.
    if (haveStream)
        ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return frames;
}

// A working folder with the clip as assets/bench.ogg and a software
// renderer on a surface.
class PlayBench
{
public:
    PlayBench()
    {
        namespace fs = std::filesystem;
        mOldCwd = fs::current_path();
        mFolder = fs::temp_directory_path() / ("rzbench-" + std::to_string(::getpid()));
        fs::create_directories(mFolder / "assets");
        clip = EncodeClip();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anything opens it.
        std::ofstream(mFolder / "assets" / "bench.ogg", std::ios::binary) << clip;
        fs::current_path(mFolder);
        // The driver is picked when the video subsystem starts, so the hint must come before that.
        // The dummy driver needs no display.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        mSurface = SDL_CreateRGBSurfaceWithFormat(0, kClipWidth, kClipHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        InstallRenderer(SDL_CreateSoftwareRenderer(mSurface));
        texture = TexturePtr::CreateEmpty();
        texture->Adopt(SDL_CreateTexture(GetSDLRenderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         kClipWidth, kClipHeight));
    }
    ~PlayBench()
    {
        // Order matters: the texture belongs to the renderer and the renderer draws into the
        // surface, so they go in that order. The old working folder is restored before the
        // temporary one is removed.
        texture.Reset();
        DestroyRenderer();
        SDL_FreeSurface(mSurface);
        std::filesystem::current_path(mOldCwd);
        std::filesystem::remove_all(mFolder);
    }

    // Plays the whole clip frame by frame into the texture.
    int Play()
    {
        TVideoWindow video;
        const float fps = video.Open("bench.ogg");
        // The rate is the divisor of the time step below, so zero or less ends here with no
        // frames.
        if (fps <= 0.0f)
            return 0;
        int frames = 0;
        // The time is counted up by one frame's length, about 0.0417 s at 24 fps, and not read
        // from a clock, so the clip plays as fast as the work allows.
        for (float t = 0.0f; video.Advance(t) && video.IsPlaying(); t += 1.0f / fps) {
            video.UploadFrame(texture.Get(), false);
            ++frames;
        }
        return frames;
    }

    std::string clip;
    TexturePtr texture;

private:
    std::filesystem::path mOldCwd;
    std::filesystem::path mFolder;
    SDL_Surface* mSurface = nullptr;
};

PlayBench& Bench()
{
    // Built on first use and kept until the process ends, so the clip is encoded once for all the
    // benchmarks here.
    static PlayBench bench;
    return bench;
}

// Argument 1: the decoder's best post-processing.
void BM_TheoraDecodeOnly(benchmark::State& state)
{
    // Fetched ahead of the loop, so that encoding the clip is not part of the timed iterations.
    const std::string& clip = Bench().clip;
    int64_t frames = 0;
    for (auto _ : state)
        frames += DecodeOnly(clip, state.range(0) != 0);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TheoraDecodeOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_VideoDecodeAndUpload(benchmark::State& state)
{
    int64_t frames = 0;
    for (auto _ : state)
        frames += Bench().Play();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VideoDecodeAndUpload)->Unit(benchmark::kMillisecond);

// Both in the same run, alternating, so that both see the same machine load.
void BM_VideoPlayVsDecodeRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    double playSeconds = 0.0;
    double decodeSeconds = 0.0;
    double bestSeconds = 0.0;
    int64_t playFrames = 0;
    int64_t decodeFrames = 0;
    int64_t bestFrames = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        decodeFrames += DecodeOnly(Bench().clip);
        const auto t1 = Clock::now();
        bestFrames += DecodeOnly(Bench().clip, true);
        const auto t2 = Clock::now();
        playFrames += Bench().Play();
        const auto t3 = Clock::now();
        decodeSeconds += std::chrono::duration<double>(t1 - t0).count();
        bestSeconds += std::chrono::duration<double>(t2 - t1).count();
        playSeconds += std::chrono::duration<double>(t3 - t2).count();
    }
    // Gives 0 instead of dividing by zero when no time was measured.
    auto rate = [](int64_t frames, double seconds) { return seconds > 0.0 ? frames / seconds : 0.0; };
    const double decodeFps = rate(decodeFrames, decodeSeconds);
    const double bestFps = rate(bestFrames, bestSeconds);
    const double playFps = rate(playFrames, playSeconds);
    state.counters["decode_fps"] = decodeFps;
    state.counters["play_fps"] = playFps;
    // Above 0 and below 1 when playing is slower: 300 fps played against 400 fps decoded gives
    // 0.75.
    state.counters["ratio"] = decodeFps > 0.0 ? playFps / decodeFps : 0.0;
    // The same against a decode with the post-processing the window uses.
    state.counters["ratio_same_pp"] = bestFps > 0.0 ? playFps / bestFps : 0.0;
}
BENCHMARK(BM_VideoPlayVsDecodeRatio)->Unit(benchmark::kMillisecond);

} // namespace
