/*
 * Runs an animation whose frames each own an image, a name and an offset. Loading builds the frame
 * list, and the setters then copy position, scale and blend mode into the frames that exist at
 * that moment. Update moves the frame index while playing, and Draw shows just the frame at that
 * index.
 */
#include "engine/draw/CadrImage2.h"

#include "engine/draw/Angles.h"
#include "engine/files/Xml.h"

#include <tinyxml.h>

void TCadrImage2::LoadFromXml(const TiXmlElement* element, bool loadImages)
{
    frameTime = XmlGetFloat(element, "time", 0.2f);
    const int px = XmlGetInt(element, "x", 0);
    const int py = XmlGetInt(element, "y", 0);
    const float sx = XmlGetFloat(element, "scalex", 1.0f);
    const float sy = XmlGetFloat(element, "scaley", 1.0f);
    alphaFactor = XmlGetFloat(element, "a", 1.0f);
    angle = XmlGetFloat(element, "angle", 0.0f) * kDegToRad;
    frames.clear();
    std::vector<TiXmlElement*> items;
    XmlGetChildren(element, "item", items);
    for (const TiXmlElement* item : items) {
        auto frame = std::make_unique<Frame>();
        frame->name = XmlGetString(item, "name", "");
        frame->offsetX = XmlGetInt(item, "x", 0);
        frame->offsetY = XmlGetInt(item, "y", 0);
        frames.push_back(std::move(frame));
    }
    frameCount = static_cast<int>(frames.size());
    // Without loadImages the frames hold just their names, and ReloadImages can fetch the images
    // later.
    if (loadImages)
        ReloadImages();
    // These calls come after the frames are built because each one writes into the frames; made
    // earlier, they would miss the new ones.
    SetPosition(static_cast<float>(px), static_cast<float>(py), false);
    SetScaleXY(sx, sy);
    SetAdditive(XmlGetBool(element, "additive", false));
}

void TCadrImage2::ReloadImages()
{
    for (auto& frame : frames)
        frame->image.SetImage(frame->name);
}

// The frames and their names stay, so ReloadImages can bring the images back.
void TCadrImage2::FreeImages()
{
    for (auto& frame : frames)
        frame->image.FreeImage();
}

void TCadrImage2::SetAdditive(bool additive)
{
    for (auto& frame : frames)
        frame->image.params.blendMode = additive ? kBlendAdd : kBlendAlpha;
}

void TCadrImage2::SetPosition(float px, float py, bool positionIsCentre)
{
    DrawObject::SetPosition(px, py, positionIsCentre);
    for (auto& frame : frames) {
        // Cut toward zero to whole numbers: 10.7 becomes 10.
        frame->baseX = static_cast<int>(px);
        frame->baseY = static_cast<int>(py);
        frame->posIsCenter = positionIsCentre;
    }
}

void TCadrImage2::SetScaleXY(float sx, float sy)
{
    DrawObject::SetScaleXY(sx, sy);
    for (auto& frame : frames)
        frame->image.SetScaleXY(sx, sy);
}

void TCadrImage2::Reset()
{
    frameElapsed = 0.0f;
    currentFrame = 0;
    playing = true;
}

bool TCadrImage2::Update(float dt)
{
    if (!playing)
        return true;
    if (frameCount <= 0)
        return false;
    frameElapsed += dt;
    // At most one frame is passed per call and surplus time is dropped: at 0.2 s a frame, a dt of
    // 0.5 still moves one step.
    if (frameElapsed >= frameTime) {
        ++currentFrame;
        frameElapsed = 0.0f;
        // With 3 frames, index 3 becomes 2 under stayOnLast, else 0; playing stays set, so a held
        // last frame is still drawn.
        if (currentFrame >= frameCount)
            currentFrame = stayOnLast ? frameCount - 1 : 0;
    }
    if (currentFrame >= 0 && currentFrame < static_cast<int>(frames.size()))
        frames[static_cast<size_t>(currentFrame)]->angle = angle;
    return false;
}

void TCadrImage2::Draw(float parentAlpha)
{
    if (!playing || currentFrame < 0 || currentFrame >= static_cast<int>(frames.size()))
        return;
    Frame& frame = *frames[static_cast<size_t>(currentFrame)];
    frame.image.SetAngle(frame.angle);
    frame.image.SetPosition(frame.baseX + frame.offsetX, frame.baseY + frame.offsetY, frame.posIsCenter);
    frame.image.Draw(alphaFactor * parentAlpha);
}
