#pragma once
// Plays an Ogg Theora video into a streaming texture supplied by its owner.
// The owner advances the video with its own play clock and asks for the
// current frame to be converted into the texture after each advance. A video
// with alpha carries its picture side by side: colour on the left half, the
// opacity as a grey matte on the right half.
#include "engine/images/Texture.h"
#include "engine/video/VideoPacketReader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct YuvFrame;

class TVideoWindowDataListener
{
public:
    virtual ~TVideoWindowDataListener() = default;
    // The video's data ran out; `passes` completed passes so far.
    virtual void OnVideoDataEnd(int passes) = 0;
};

class TVideoWindow
{
public:
    TVideoWindow();
    ~TVideoWindow();
    TVideoWindow(const TVideoWindow&) = delete;
    TVideoWindow& operator=(const TVideoWindow&) = delete;

    // Opens a video file (path scheme names) and answers its frame rate.
    // A file that cannot be opened answers 0 and changes nothing; a file
    // without a usable Theora stream answers 0 and leaves the video closed.
    float Open(const std::string& name);
    // The same, unless the open video would hold more than maxBytes (as
    // HeldBytes estimates it from the stream's header, before the decoder is
    // made): then it answers 0, stays closed and RefusedBytes tells what it
    // would have held.
    float Open(const std::string& name, std::size_t maxBytes);
    std::size_t RefusedBytes() const { return refusedBytes; }
    // The memory the open video holds: its file, the decoder (tables and
    // frames) and the frame its owner converts into (texture texels and the
    // opacity grid). 0 when closed.
    std::size_t HeldBytes() const;
    // Decoders alive in the process (for diagnostics and tests).
    static int LiveDecoders();
    // Video files Open has tried to read since the start, whether they
    // opened or not (for diagnostics and tests).
    static int FilesTried();

    // Decodes up to the frame shown at `time` seconds of the current pass.
    // False when nothing is playing.
    bool Advance(float time);

    // Converts the current frame into the texture, which must have the
    // picture's size. With keepGrid every grid cell becomes 255. False when
    // there is no frame or the texture does not fit.
    bool UploadFrame(TTexture* texture, bool keepGrid);
    // The same for a side-by-side frame: the texture has the size of the
    // left half; the grid receives the alpha of every pixel.
    bool UploadFrameWithAlpha(TTexture* texture, bool keepGrid);

    // Opacity of a pixel of the last frame (kept grid); 0 outside the grid.
    int GetAlphaAt(int column, int row) const;

    // Frees the decoder and the file data.
    void Close();

    bool IsPlaying() const { return playing; }
    bool IsFrameReady() const { return frameReady; }
    bool IsSideBySide() const { return sideBySide; }
    bool IsAnyVisible() const { return anyVisible; }
    int Passes() const { return passes; }
    double FrameEndTime() const { return frameEndTime; }
    float FrameDurationMs() const { return frameDurationMs; }
    float TargetTime() const { return targetTime; }
    int PostProcessingLevel() const { return ppLevel; }
    int PostProcessingLevelMax() const { return ppLevelMax; }
    int PictureWidth() const;
    int PictureHeight() const;
    const std::string& FileName() const { return fileName; }

    // Set by the owner.
    int loops = 1; // -1 plays for ever
    TVideoWindowDataListener* listener = nullptr;
    TexturePtr eraser;
    int eraserOffsetX = 0;
    int eraserOffsetY = 0;

private:
    bool CreateDecoder();
    void FreeDecoder();
    bool CurrentFrame(YuvFrame& frame) const;
    bool FitsTexture(const TTexture* texture, int width, int height);
    void ApplyPendingPostProcessing();
    // The data ran out: counts the pass and tells whether to read it again.
    bool FinishPass(bool& rewoundBefore);

    VideoPacketReader reader;
    std::size_t heldBytes = 0;
    std::size_t refusedBytes = 0;
    th_dec_ctx* decoder = nullptr;
    std::string fileName;
    bool playing = false;
    bool frameDecoded = false;
    bool frameReady = false;
    bool sideBySide = false;
    bool anyVisible = false;
    bool sizeMismatchLogged = false;
    float frameDurationMs = 0.0f;
    double frameEndTime = 0.0;
    float targetTime = 0.0f;
    int ppLevel = 0;
    int ppLevelMax = 0;
    int ppChange = 0;
    int passes = 0;
    int framesThisPass = 0;
    int gridWidth = 0;
    int gridHeight = 0;
    std::vector<uint8_t> alphaGrid; // gridWidth x gridHeight, row by row
    std::vector<uint32_t> rowColour;
    std::vector<uint8_t> rowAlpha;
};
