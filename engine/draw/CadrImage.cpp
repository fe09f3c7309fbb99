/*
 * Plays a frame animation from a sheet image whose frames lie in a grid, left to right and then
 * down. Init or LoadFromXml sets the frame size and count, BuildFrames derives the grid, and Play
 * starts the run. Update then advances currentFrame, and ShowFrame turns it into the source
 * rectangle that Draw uses. Frame rectangles are computed on demand from one cell and a column
 * count, so a change of sheet width only needs BuildFrames and ShowFrame again.
 */
#include "engine/draw/CadrImage.h"

#include "engine/draw/Angles.h"
#include "engine/files/BufferBin.h"
#include "engine/images/ImageFile.h"
#include "engine/files/SaveStream.h"
#include "engine/files/Xml.h"

#include <tinyxml.h>

#include <algorithm>

void TCadrImage::Init(float time, const std::string& file, int count, int width, int height, bool loadImage)
{
    fileName = file;
    // Loaded before the frames are set up, so that BuildFrames can use the texture's real width.
    if (loadImage)
        LoadImage();
    SetupFrames(time, count, width, height);
}

void TCadrImage::SetupFrames(float time, int count, int width, int height)
{
    currentFrame = startFrame;
    // No frame is larger than an image may be, so a sheet of kMaxFrames
    // rows of them is still within int.
    frameRect = IntRect{0, 0, std::clamp(width, -kMaxImageSide, kMaxImageSide),
                        std::clamp(height, -kMaxImageSide, kMaxImageSide)};
    frameCount = std::clamp(count, 0, kMaxFrames);
    frameTime = time;
    frameElapsed = 0.0f;
    playing = false;
    finished = false;
    BuildFrames();
    UseWholeImageIfNoFrames();
    ShowFrame(currentFrame);
}

IntRect TFrameLayout::operator[](size_t i) const
{
    const int w = cell.w;
    const int h = cell.h;
    if (w == 0 || h == 0)
        return IntRect{0, 0, w, h};
    // With 4 columns of 64x32 cells starting at 0,0, frame 6 is in column 2 of row 1, at 128,32.
    const int index = static_cast<int>(i);
    return IntRect{cell.x + w * (index % columns), cell.y + h * (index / columns), w, h};
}

void TCadrImage::BuildFrames()
{
    const int w = frameRect.w;
    int sheet = sheetWidth;
    // A loaded texture's width wins over the declared sheetWidth. Division drops any remainder: a
    // 256 pixel sheet with frames 100 wide has 2 columns.
    if (image.texture && image.texture->Width() > 0)
        sheet = image.texture->Width();
    // A frame wider than the sheet (or no sheet size at all) still gets a
    // layout: one frame per row.
    int columns = w > 0 ? sheet / w : 1;
    if (columns < 1)
        columns = 1;
    frames.count = frameCount;
    frames.columns = columns;
    frames.cell = IntRect{0, 0, w, frameRect.h};
}

void TCadrImage::UseWholeImageIfNoFrames()
{
    // A loaded sheet without frames plays as a single frame covering the whole texture, shown for
    // 1.0 of frameTime.
    if (frames.empty() && image.texture && image.texture->Width() > 0) {
        frames.count = 1;
        frames.columns = 1;
        frames.cell = IntRect{0, 0, image.texture->Width(), image.texture->Height()};
        frameTime = 1.0f;
    }
    frameCount = frames.count;
}

void TCadrImage::LoadImage()
{
    image.SetImage(fileName);
    // Frames laid out before the sheet was loaded follow its real width.
    if (frameRect.w > 0 && frameRect.h > 0 && !frames.empty()) {
        BuildFrames();
        ShowFrame(currentFrame);
    }
    UseWholeImageIfNoFrames();
}

void TCadrImage::ShowFrame(int index)
{
    currentFrame = index;
    if (frames.empty())
        BuildFrames();
    // An index outside the frames is still stored in currentFrame, but the source rectangle stays
    // as it was.
    if (index >= 0 && index < static_cast<int>(frames.size())) {
        const IntRect r = frames[static_cast<size_t>(index)];
        image.SetSourceRect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                            static_cast<float>(r.h));
    }
}

void TCadrImage::Draw(float parentAlpha)
{
    image.SetOffset(offsetX, offsetY);
    image.Draw(parentAlpha);
}

void TCadrImage::SetAngle(float radians)
{
    image.SetAngle(radians);
    const DrawParams& p = image.params;
    // Turns the image about the middle of the current frame, in sheet coordinates cut to whole
    // pixels: a frame at x 64 that is 33 wide gives 80. This replaces a centre set earlier.
    if (p.sourceW > 0.0f)
        image.SetCentre(static_cast<float>(static_cast<int>(p.sourceW * 0.5f + p.sourceX)),
                        static_cast<float>(static_cast<int>(p.sourceH * 0.5f + p.sourceY)));
}

void TCadrImage::Play(int loopCount)
{
    if (frames.empty())
        return;
    finished = false;
    // Resuming works once per request and keeps the frame, elapsed time and loop counts, so
    // loopCount is ignored then.
    if (resumeOnPlay) {
        resumeOnPlay = false;
    } else {
        currentFrame = startFrame;
        framesShown = 0;
        frameElapsed = 0.0f;
        ShowFrame(currentFrame);
        loops = loopCount;
        loopsDone = 0;
    }
    playing = true;
}

void TCadrImage::Stop()
{
    playing = false;
}

bool TCadrImage::Update(float dt)
{
    if (!playing)
        return true;
    if (frameCount <= 0) {
        // Nothing to show (a save restored onto an empty sheet).
        playing = false;
        return true;
    }
    frameElapsed += dt;
    if (frameElapsed < frameTime)
        return false;
    ++framesShown;
    // Time beyond frameTime is dropped and one call moves at most one frame: with a frameTime of
    // 0.1, a dt of 0.25 still advances by one.
    frameElapsed = 0.0f;
    currentFrame = (currentFrame + 1) % frameCount;
    if (currentFrame < 0)
        currentFrame = 0;
    // Counts frames advanced, not a return to frame 0: four frames started at 2 go 3, 0, 1, 2 and
    // end the cycle there. The listener is called before the loop count moves, so playing is still
    // set during the last cycle's call.
    if (framesShown >= frameCount) {
        if (listener)
            listener->OnCadrImageCycle(*this);
        framesShown = 0;
        // -1 repeats without end; a count of 0 or 1 stops after one cycle.
        if (loops != -1) {
            ++loopsDone;
            if (loopsDone >= loops) {
                loopsDone = 0;
                playing = false;
                finished = true;
                if (stayOnLast)
                    currentFrame = frameCount - 1;
            }
        }
    }
    ShowFrame(currentFrame);
    // The update that ends the last loop also returns false; the next one returns true.
    return false;
}

void TCadrImage::Save(TBaseBuffer& buffer) const
{
    SaveBool(buffer, playing);
    SaveScaled(buffer, frameElapsed);
    SaveInt32(buffer, currentFrame);
    SaveInt32(buffer, loopsDone);
    SaveInt32(buffer, loops);
}

void TCadrImage::Load(TBaseBuffer& buffer)
{
    // The fields must be read in the order Save writes them.
    playing = LoadBool(buffer);
    frameElapsed = LoadScaled(buffer);
    currentFrame = LoadInt32(buffer);
    loopsDone = LoadInt32(buffer);
    loops = LoadInt32(buffer);
    // A save from another sheet (or a damaged one) can't point past the
    // frames this animation has.
    if (currentFrame < 0 || currentFrame >= frameCount)
        currentFrame = 0;
    if (loopsDone < 0)
        loopsDone = 0;
    // Written as a negated comparison so that NaN is reset as well as negative values.
    if (!(frameElapsed >= 0.0f))
        frameElapsed = 0.0f;
    if (playing)
        ShowFrame(currentFrame);
}

void TCadrImage::LoadFromXml(const TiXmlElement* element, bool loadImage, const std::string& pathPrefix)
{
    fileName = pathPrefix + XmlGetString(element, "filename", "");
    image.SetPosition(XmlGetInt(element, "x", 0), XmlGetInt(element, "y", 0), false);
    loops = XmlGetInt(element, "count", 1);
    const int count = XmlGetInt(element, "frames", 0);
    const float speed = XmlGetFloat(element, "speed", 0.0f);
    const int width = XmlGetInt(element, "cadrw", 0);
    const int height = XmlGetInt(element, "cadrh", 0);
    sheetWidth = XmlGetInt(element, "tw", 0);
    sheetHeight = XmlGetInt(element, "th", 0);
    startFrame = XmlGetInt(element, "startcadr", 0);
    image.params.blendMode = XmlGetBool(element, "additive", false) ? kBlendAdd : kBlendAlpha;
    const float scale = XmlGetFloat(element, "scale", 1.0f);
    // The separate scalex and scaley are read only when scale is given as 0; a missing scale
    // counts as 1.
    if (scale == 0.0f)
        image.SetScaleXY(XmlGetFloat(element, "scalex", 1.0f), XmlGetFloat(element, "scaley", 1.0f));
    else
        image.SetScaleXY(scale, scale);
    image.SetAngle(XmlGetFloat(element, "angle", 0.0f) * kDegToRad);
    const int centreX = XmlGetInt(element, "centerx", 0);
    const int centreY = XmlGetInt(element, "centery", 0);
    if (centreX > 0 || centreY > 0)
        image.SetCentre(static_cast<float>(centreX), static_cast<float>(centreY));
    stayOnLast = XmlGetBool(element, "stayonlast", stayOnLast);
    // Init lays out the frames from sheetWidth, so that is read above; frameCount is final only
    // afterwards, which is why startFrame is checked below.
    Init(speed, fileName, count, width, height, loadImage);
    // The start frame must lie on the sheet.
    if (startFrame < 0 || startFrame >= frameCount)
        startFrame = 0;
    ShowFrame(startFrame);
}
