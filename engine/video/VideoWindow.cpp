/*
 * Decodes Theora packets up to the owner's play clock and converts the decoded picture into the
 * owner's texture. Open loads the whole file into the packet reader, checks frame rate, chroma
 * layout and estimated memory, and only then makes the decoder. Advance feeds packets to the
 * decoder until a frame ends at or after the wanted time, with FinishPass stopping or rewinding
 * when the data runs out. The upload methods read the picture back through CurrentFrame, so an
 * Advance that decoded a frame has to come first. Playing and having a decoder are separate
 * states: after the last pass playing is false, yet the decoder still serves its final frame.
 */
#include "engine/video/VideoWindow.h"

#include "engine/files/Files.h"
#include "engine/files/Log.h"
#include "engine/video/VideoYuv.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace {

// Chroma subsampling shifts of a pixel format; false for unknown layouts.
bool ChromaShifts(th_pixel_fmt format, int& xShift, int& yShift)
{
    switch (format) {
    case TH_PF_420:
        xShift = 1;
        yShift = 1;
        return true;
    case TH_PF_422:
        xShift = 1;
        yShift = 0;
        return true;
    case TH_PF_444:
        xShift = 0;
        yShift = 0;
        return true;
    default:
        return false;
    }
}

// Copies the pointer and sizes, not the samples, so the view borrows the decoder's memory and must
// not outlive the decoder or be kept across the next decoded packet.
YuvPlane PlaneView(const th_img_plane& plane)
{
    YuvPlane view;
    view.data = plane.data;
    view.width = plane.width;
    view.height = plane.height;
    view.stride = plane.stride;
    return view;
}

// Texels written as 0xAARRGGBB words: the two 32-bit RGB layouts SDL names
// with red in the third byte.
bool HasArgbLayout(Uint32 format)
{
    return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
}

// Locks a texture for the duration of a conversion.
class TextureLock
{
public:
    // A failed lock leaves mPixels null; callers test IsLocked before they touch a row. The
    // texture is held by reference and must outlive the lock.
    explicit TextureLock(TTexture& texture) : mTexture(texture)
    {
        void* pixels = nullptr;
        if (mTexture.Lock(&pixels, &mPitch))
            mPixels = static_cast<uint32_t*>(pixels);
    }
    ~TextureLock()
    {
        // Unlocks only what was locked, on every way out of the upload methods.
        if (mPixels)
            mTexture.Unlock();
    }
    TextureLock(const TextureLock&) = delete;
    TextureLock& operator=(const TextureLock&) = delete;

    // The pitch is counted in texels here, because it is added to a uint32_t pointer; the upload
    // methods compare it with the width in the same unit.
    uint32_t* Row(int y) const { return mPixels + static_cast<std::ptrdiff_t>(y) * mPitch; }
    bool IsLocked() const { return mPixels != nullptr; }
    int Pitch() const { return mPitch; }

private:
    TTexture& mTexture;
    uint32_t* mPixels = nullptr;
    int mPitch = 0;
};

// The decoder's tables and state whatever the picture's size: Huffman and
// dequantisation tables, per-frame bookkeeping and the allocator's share.
constexpr std::size_t kDecoderFixedBytes = std::size_t{512} << 10;
// Decoder bytes per sample of the encoded frame (all three planes): four
// reference frames with their borders, the post-processing frame and the
// coefficient tokens of a frame.
constexpr std::size_t kDecoderBytesPerSample = 8;
// Bytes the owner holds per shown pixel: a 32-bit texel and a grid byte.
constexpr std::size_t kOwnerBytesPerPixel = 5;

int gLiveDecoders = 0;
int gFilesTried = 0;

// Works from header values alone, so Open can refuse a video before the decoder allocates
// anything. For 640x480 in 4:2:0 the samples are 307200 + 2 * 76800 = 460800, which gives 524288 +
// 3686400 + 1536000 = 5746688 bytes plus the file.
std::size_t EstimatedBytes(const th_info& info, int xShift, int yShift, std::size_t fileBytes)
{
    const uint64_t w = info.frame_width;
    const uint64_t h = info.frame_height;
    const uint64_t samples = w * h + 2 * ((w >> xShift) * (h >> yShift));
    const uint64_t shown = static_cast<uint64_t>(info.pic_width) * info.pic_height;
    const uint64_t total =
        kDecoderFixedBytes + samples * kDecoderBytesPerSample + shown * kOwnerBytesPerPixel + fileBytes;
    // The sum is made in 64 bits and capped, so a size_t of 32 bits gets its largest value instead
    // of a wrapped small one that would pass the limit.
    return static_cast<std::size_t>(std::min<uint64_t>(total, SIZE_MAX));
}

} // namespace

TVideoWindow::TVideoWindow() = default;

int TVideoWindow::LiveDecoders()
{
    return gLiveDecoders;
}

int TVideoWindow::FilesTried()
{
    return gFilesTried;
}

std::size_t TVideoWindow::HeldBytes() const
{
    // A video that has played out still counts as long as its decoder exists, since Close has not
    // released it yet.
    return playing || decoder ? heldBytes : 0;
}

TVideoWindow::~TVideoWindow()
{
    Close();
}

int TVideoWindow::PictureWidth() const
{
    return playing || decoder ? static_cast<int>(reader.Info().pic_width) : 0;
}

int TVideoWindow::PictureHeight() const
{
    return playing || decoder ? static_cast<int>(reader.Info().pic_height) : 0;
}

float TVideoWindow::Open(const std::string& name)
{
    return Open(name, SIZE_MAX);
}

float TVideoWindow::Open(const std::string& name, std::size_t maxBytes)
{
    ++gFilesTried;
    TFile file;
    if (!file.Open(name, false))
        return 0.0f;
    const int size = file.Size();
    std::vector<unsigned char> data(size > 0 ? static_cast<std::size_t>(size) : 0);
    // A negative size skips the read and counts as a failed one.
    const bool readOk = size >= 0 && file.Read(data.data(), data.size()) == 1;
    file.Close();

    // The old video is closed only here, after the new file could be opened; the early return
    // above leaves it playing. Everything belonging to the previous video is reset next, while the
    // owner's loops, listener and eraser are kept.
    Close();
    fileName = name;
    passes = 0;
    framesThisPass = 0;
    frameEndTime = 0.0;
    targetTime = 0.0f;
    ppChange = 0;
    frameReady = false;
    sideBySide = false;
    anyVisible = false;
    sizeMismatchLogged = false;
    heldBytes = 0;
    refusedBytes = 0;
    alphaGrid.clear();
    gridWidth = gridHeight = 0;

    // Damaged data ends playing silently.
    if (!readOk || !reader.Start(std::move(data)))
        return 0.0f;

    const th_info& info = reader.Info();
    // Both numbers are used as divisors further down, for the frame rate and for the frame times.
    if (info.fps_numerator == 0 || info.fps_denominator == 0) {
        TLog::Instance()->Printf("video %s has no frame rate", name.c_str());
        Close();
        return 0.0f;
    }
    int xShift = 0;
    int yShift = 0;
    if (!ChromaShifts(info.pixel_fmt, xShift, yShift)) {
        TLog::Instance()->Printf("video %s has an unsupported chroma layout %d", name.c_str(),
                                 static_cast<int>(info.pixel_fmt));
        Close();
        return 0.0f;
    }
    const std::size_t bytes = EstimatedBytes(info, xShift, yShift, reader.FileSize());
    if (bytes > maxBytes) {
        // Stored before Close, which leaves refusedBytes alone, so the owner can still ask for it
        // afterwards.
        refusedBytes = bytes;
        Close();
        return 0.0f;
    }
    heldBytes = bytes;
    if (info.pic_width == 0 || info.pic_height == 0 || !CreateDecoder()) {
        Close();
        return 0.0f;
    }
    // At 25/1 frames per second this is 1 * 1000 / 25 = 40 ms.
    frameDurationMs = static_cast<float>(info.fps_denominator * 1000.0 / info.fps_numerator);
    playing = true;
    return static_cast<float>(static_cast<double>(info.fps_numerator) / info.fps_denominator);
}

// Replaces any decoder there is, as FinishPass calls it with the old one still alive. Needs the
// headers that reader.Start has read. Post-processing starts at the highest level and Advance
// lowers it when decoding falls behind.
bool TVideoWindow::CreateDecoder()
{
    FreeDecoder();
    decoder = th_decode_alloc(&reader.Info(), reader.Setup());
    if (!decoder)
        return false;
    ++gLiveDecoders;
    th_decode_ctl(decoder, TH_DECCTL_GET_PPLEVEL_MAX, &ppLevelMax, sizeof(ppLevelMax));
    ppLevelMax = std::max(ppLevelMax, 0);
    ppLevel = ppLevelMax;
    th_decode_ctl(decoder, TH_DECCTL_SET_PPLEVEL, &ppLevel, sizeof(ppLevel));
    frameDecoded = false;
    return true;
}

void TVideoWindow::FreeDecoder()
{
    if (decoder) {
        th_decode_free(decoder);
        decoder = nullptr;
        --gLiveDecoders;
    }
    frameDecoded = false;
}

void TVideoWindow::Close()
{
    FreeDecoder();
    reader.Clear();
    playing = false;
}

// Runs just before a packet is decoded, so a level change takes effect from that packet on. The
// clamp absorbs a raise left pending across a rewind, where the new decoder already stands at its
// maximum.
void TVideoWindow::ApplyPendingPostProcessing()
{
    if (ppChange == 0)
        return;
    ppLevel = std::clamp(ppLevel + ppChange, 0, ppLevelMax);
    ppChange = 0;
    th_decode_ctl(decoder, TH_DECCTL_SET_PPLEVEL, &ppLevel, sizeof(ppLevel));
}

bool TVideoWindow::FinishPass(bool& rewoundBefore)
{
    ++passes;
    // The listener is told before loops is read, so a value it sets there already decides about
    // this pass.
    if (listener)
        listener->OnVideoDataEnd(passes);
    const bool emptyPass = framesThisPass == 0;
    if ((loops != -1 && passes >= loops) || emptyPass) {
        // A pass without a single frame would only repeat itself.
        playing = false;
        return false;
    }
    // Read the data again from the start with a fresh decoder, so that the
    // frame numbers of the new pass start at 0.
    reader.Rewind();
    framesThisPass = 0;
    // CreateDecoder clears frameDecoded, so the flag is saved around it.
    const bool lastFrame = frameDecoded;
    if (!CreateDecoder()) {
        playing = false;
        return false;
    }
    frameDecoded = lastFrame; // the last frame of the pass stays on show
    // The second rewind within one Advance answers false although playing goes on: the data is
    // ready at its start, but the call ends. This bounds the work when the target lies many passes
    // ahead.
    const bool again = !rewoundBefore;
    rewoundBefore = true;
    return again;
}

bool TVideoWindow::Advance(float time)
{
    targetTime = time;
    if (!playing)
        return false;

    // Frame times count from the start of the current pass.
    double target = time;
    bool skipped = false;
    bool rewound = false; // one call reads the data again at most once
    for (;;) {
        // While playing, a call takes at least one packet, even when the frame on show lasts
        // beyond the target; FrameEndTime tells the owner how long that frame lasts.
        ogg_packet packet;
        if (!reader.NextPacket(packet)) {
            // With a pass of 2.0 s and a target of 2.3 s, the new pass is decoded up to 0.3 s. The
            // shift is local to this call; targetTime keeps the value the owner passed.
            const double passLength = frameEndTime;
            if (!FinishPass(rewound))
                break;
            // The time past the end of the pass carries over into the next.
            target = std::max(0.0, target - passLength);
            continue;
        }
        ApplyPendingPostProcessing();
        // Packets without a granule position carry -1; the others set the decoder's frame count
        // from the stream.
        if (packet.granulepos >= 0)
            th_decode_ctl(decoder, TH_DECCTL_SET_GRANPOS, &packet.granulepos, sizeof(packet.granulepos));
        ogg_int64_t granule = -1;
        const int result = th_decode_packetin(decoder, &packet, &granule);
        // A packet the decoder refuses is passed over and does not count as a frame, so a pass
        // made only of such packets ends playing in FinishPass. A duplicate frame brings no new
        // picture but still takes up its time.
        if (result != 0 && result != TH_DUPFRAME)
            continue;
        frameDecoded = true;
        ++framesThisPass;
        const th_info& info = reader.Info();
        // The index counts from 0, so at 25 frames per second frame 2 ends at 3 / 25 = 0.12 s. A
        // target of 0.1 s passes frames 0 and 1, which end at 0.04 and 0.08, and stops there. An
        // unknown granule gives index -1 and an end time of 0.
        const double frameIndex = static_cast<double>(std::max<ogg_int64_t>(th_granule_frame(decoder, granule), -1));
        frameEndTime = (frameIndex + 1.0) * info.fps_denominator / info.fps_numerator;
        if (frameEndTime >= target)
            break;
        skipped = true;
        // Takes effect before the next packet of this same loop, so a long catch-up drops one
        // level per skipped frame until it reaches 0.
        if (ppLevel > 0)
            ppChange = -1;
    }
    if (playing) {
        // Keep the best post-processing the decoder can afford: raise it
        // again while no frame had to be skipped.
        if (!skipped && ppLevel < ppLevelMax)
            ppChange = 1;
    }
    return true;
}

// Fills the frame with views into the decoder's buffers. The final check matters because the row
// converters do no bounds checks of their own.
bool TVideoWindow::CurrentFrame(YuvFrame& frame) const
{
    if (!decoder || !frameDecoded)
        return false;
    th_ycbcr_buffer buffer;
    if (th_decode_ycbcr_out(decoder, buffer) != 0)
        return false;
    const th_info& info = reader.Info();
    frame.y = PlaneView(buffer[0]);
    frame.cb = PlaneView(buffer[1]);
    frame.cr = PlaneView(buffer[2]);
    frame.picX = static_cast<int>(info.pic_x);
    frame.picY = static_cast<int>(info.pic_y);
    frame.picWidth = static_cast<int>(info.pic_width);
    frame.picHeight = static_cast<int>(info.pic_height);
    if (!ChromaShifts(info.pixel_fmt, frame.xShift, frame.yShift))
        return false;
    return frame.IsValid();
}

bool TVideoWindow::FitsTexture(const TTexture* texture, int width, int height)
{
    if (!texture || texture->IsEmpty() || width <= 0 || height <= 0)
        return false;
    Uint32 format = 0;
    SDL_QueryTexture(texture->Handle(), &format, nullptr, nullptr, nullptr);
    const bool fits = texture->Width() == width && texture->Height() == height && HasArgbLayout(format);
    // Logged once per opened video, since the upload is tried again for each frame; Open clears
    // the flag.
    if (!fits && !sizeMismatchLogged) {
        sizeMismatchLogged = true;
        TLog::Instance()->Printf("video %s: frame %dx%d does not fit texture %dx%d (%s)", fileName.c_str(), width,
                                 height, texture->Width(), texture->Height(), SDL_GetPixelFormatName(format));
    }
    return fits;
}

bool TVideoWindow::UploadFrame(TTexture* texture, bool keepGrid)
{
    YuvFrame frame;
    if (!CurrentFrame(frame))
        return false;
    const int width = frame.picWidth;
    const int height = frame.picHeight;
    if (!FitsTexture(texture, width, height))
        return false;
    TextureLock lock(*texture);
    if (!lock.IsLocked() || lock.Pitch() < width)
        return false;
    for (int y = 0; y < height; ++y)
        ConvertYuvRow(frame, y, 0, width, lock.Row(y));
    sideBySide = false;
    // Without keepGrid the grid and its size stay as they were, and GetAlphaAt goes on answering
    // from them.
    if (keepGrid) {
        gridWidth = width;
        gridHeight = height;
        alphaGrid.assign(static_cast<std::size_t>(width) * height, 255);
    }
    frameReady = true;
    return true;
}

bool TVideoWindow::UploadFrameWithAlpha(TTexture* texture, bool keepGrid)
{
    YuvFrame frame;
    if (!CurrentFrame(frame))
        return false;
    // An odd picture width rounds down: 641 gives two halves of 320 and the last column is not
    // used.
    const int width = frame.picWidth / 2;
    const int height = frame.picHeight;
    if (!FitsTexture(texture, width, height))
        return false;
    TextureLock lock(*texture);
    if (!lock.IsLocked() || lock.Pitch() < width)
        return false;

    sideBySide = true;
    anyVisible = false;
    if (keepGrid) {
        gridWidth = width;
        gridHeight = height;
        alphaGrid.assign(static_cast<std::size_t>(width) * height, 0);
    }
    // The row buffers are members so that their memory is reused from frame to frame.
    rowColour.resize(static_cast<std::size_t>(width));
    rowAlpha.resize(static_cast<std::size_t>(width));
    const TTexture* mask = eraser.Get();
    for (int y = 0; y < height; ++y) {
        ConvertYuvRow(frame, y, 0, width, rowColour.data());
        // The matte starts at column width, the first one of the right half.
        ConvertMatteRow(frame, y, width, width, rowAlpha.data());
        if (mask) {
            // The offsets turn a picture position into an eraser position. Pixels outside the
            // eraser become transparent; inside, its alpha is taken away in proportion: 200 under
            // an eraser alpha of 51 becomes 200 * 204 / 255 = 160.
            const int ey = y + eraserOffsetY;
            for (int x = 0; x < width; ++x) {
                const int ex = x + eraserOffsetX;
                if (ex < 0 || ey < 0 || ex >= mask->Width() || ey >= mask->Height())
                    rowAlpha[x] = 0;
                else
                    rowAlpha[x] = static_cast<uint8_t>(rowAlpha[x] * (255 - mask->AlphaAt(ex, ey)) / 255);
            }
        }
        uint32_t* out = lock.Row(y);
        for (int x = 0; x < width; ++x) {
            const uint32_t alpha = rowAlpha[x];
            anyVisible = anyVisible || alpha != 0;
            // ConvertYuvRow delivers opaque texels, so their top byte is masked off before the
            // matte's alpha goes in. The colour is not multiplied by the alpha.
            out[x] = alpha << 24 | (rowColour[x] & 0x00FFFFFFu);
        }
        if (keepGrid)
            std::copy(rowAlpha.begin(), rowAlpha.end(), alphaGrid.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    frameReady = true;
    return true;
}

int TVideoWindow::GetAlphaAt(int column, int row) const
{
    // Before a grid has been kept both sizes are 0, so this check also covers the empty vector.
    if (column < 0 || row < 0 || column >= gridWidth || row >= gridHeight)
        return 0;
    return alphaGrid[static_cast<std::size_t>(row) * gridWidth + column];
}
