/*
 * Adds frame-sheet setup and parent signalling to the keyframe effector. Frame values go from XML
 * into the fields and reach an image in SetTarget, so they have to be loaded before the target is
 * set.
 */
#include "scene/CadrEffector.h"

#include "engine/draw/CadrImage.h"
#include "engine/files/Xml.h"
#include "scene/EffectorListener.h"
#include "scene/EffectorTarget.h"

void TCadrEffector::LoadFromXml(const TiXmlElement* element)
{
    // Not TEffector::LoadFromXml, which could start the effector before the frame values are read.
    LoadBaseXml(element);
    mFrameWidth = XmlGetInt(element, "cadr_width", -1);
    mFrameHeight = XmlGetInt(element, "cadr_height", -1);
    mFrameCount = XmlGetInt(element, "frames", -1);
    mSpeed = XmlGetFloat(element, "speed", 0.0f);
    mTileWidth = XmlGetInt(element, "tw", 0);
    mTileHeight = XmlGetInt(element, "th", 0);
    if (mPlaying && !mRepeater)
        Start();
}

void TCadrEffector::ConfigureFrames(TCadrImage& image, float scale) const
{
    image.sheetWidth = mTileWidth;
    image.sheetHeight = mTileHeight;
    image.SetupFrames(mSpeed, mFrameCount, mFrameWidth, mFrameHeight);
    image.SetScale(scale);
}

void TCadrEffector::SetTarget(DrawObject* target)
{
    TEffector::SetTarget(target);
    if (TCadrImage* image = TargetFrameImage(target))
        ConfigureFrames(*image, target->GetScaleX());
}

std::unique_ptr<TEffector> TCadrEffector::Clone() const
{
    // The copy constructor is protected, so std::make_unique could not call it.
    return std::unique_ptr<TEffector>(new TCadrEffector(*this));
}

void TParentSignalEffector::OnChannelFinished(int channel)
{
    // True addresses the parent; the base class passes false here.
    TellEffectorDone(mTarget, channel, true);
    if (mListener)
        mListener->OnEffectorChannelFinished(this, channel);
}

std::unique_ptr<TEffector> TParentSignalEffector::Clone() const
{
    return std::unique_ptr<TEffector>(new TParentSignalEffector(*this));
}
