#pragma once
// TCadrImage: a sheet of equally sized frames laid out in rows in one
// texture, played at a fixed time per frame a given number of times.
#include "engine/draw/DrawObject.h"
#include "engine/images/Renderer.h"
#include "engine/draw/StaticImage.h"

#include <cstddef>
#include <string>

class TBaseBuffer;
class TCadrImage;
class TiXmlElement;

class TCadrImageListener
{
public:
    virtual ~TCadrImageListener() = default;
    // A full cycle of frames has been shown.
    virtual void OnCadrImageCycle(TCadrImage& animation) { (void)animation; }
};

// Where the frames of a sheet lie: equally sized cells in rows, the first at
// the origin. A frame's rectangle is computed from its index, so a sheet of
// any frame count holds these few numbers and no table.
struct TFrameLayout
{
    int count = 0;
    int columns = 1;
    IntRect cell; // the size of every frame (the first frame's rectangle)

    size_t size() const { return static_cast<size_t>(count); }
    bool empty() const { return count <= 0; }
    // The rectangle of frame i (0 <= i < count); a cell without width or
    // height is every frame's rectangle.
    IntRect operator[](size_t i) const;
    void clear() { count = 0; }
};

class TCadrImage : public DrawObject
{
public:
    // Frame counts above this are data errors and are held at it.
    static constexpr int kMaxFrames = 65536;

    TCadrImage() = default;
    ~TCadrImage() override = default;

    void Draw(float parentAlpha) override;
    // Advances the frames; true when not playing (stopped or finished).
    bool Update(float dt) override;
    void SetVisible(bool value) override { image.SetVisible(value); }
    bool IsVisible() const override { return image.IsVisible(); }
    float GetX() const override { return image.GetX(); }
    float GetY() const override { return image.GetY(); }
    using DrawObject::SetScale;
    void SetScale(float s) override { image.SetScale(s); }
    void SetScaleXY(float sx, float sy) override { image.SetScaleXY(sx, sy); }
    float GetAngle() const override { return image.GetAngle(); }
    // Turns the image about the middle of the current frame.
    void SetAngle(float radians) override;

    // Restores the playing state written by Save.
    virtual void Load(TBaseBuffer& buffer);
    // The object's own Play keeps the default: an animation starts only
    // with its count of loops.
    using DrawObject::Play;
    // Plays loops cycles (-1 for ever) from the start frame, or on from the
    // current frame once after resumeOnPlay was set.
    virtual void Play(int loopCount);
    // Freezes on the current frame.
    virtual void Stop();
    virtual void Save(TBaseBuffer& buffer) const;

    void Init(float time, const std::string& file, int count, int width, int height, bool loadImage);
    void SetupFrames(float time, int count, int width, int height);
    // Loads the sheet by fileName; without a frame layout the whole image is
    // one frame shown for a second.
    void LoadImage();
    void ShowFrame(int index);
    // Reads the animation from an element; with loadImage the sheet is
    // loaded at once. The file name is prefixed with pathPrefix.
    void LoadFromXml(const TiXmlElement* element, bool loadImage, const std::string& pathPrefix);

    int FrameCount() const { return frameCount; }
    int CurrentFrame() const { return currentFrame; }
    bool IsPlaying() const { return playing; }
    const TFrameLayout& Frames() const { return frames; }

    bool playing = false;
    IntRect frameRect;
    int frameCount = 1;
    float frameTime = 0.0f;
    float frameElapsed = 0.0f;
    int currentFrame = 0;
    int framesShown = 0;
    int startFrame = 0;
    StaticImage image;
    std::string fileName;
    int loops = 1;
    int loopsDone = 0;
    int sheetWidth = 0;
    int sheetHeight = 0;
    bool resumeOnPlay = false;
    bool stayOnLast = false;
    TCadrImageListener* listener = nullptr; // not owned
    TFrameLayout frames;

protected:
    // Lays the frames out from the template rectangle and the sheet width.
    void BuildFrames();
    // The frame count follows the rectangles; with none, a loaded image
    // becomes the single frame.
    void UseWholeImageIfNoFrames();
};
