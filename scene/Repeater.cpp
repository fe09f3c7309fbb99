/*
 * Restarts an effector after random pauses. The settings are read once from the XML element or
 * copied from another repeater. From then on Arm draws each pause, Update counts it down, starts
 * the effector and arms the next one. The effector is held by plain pointer, so it must outlive
 * its repeater.
 */
#include "scene/Repeater.h"

#include "engine/files/BufferBin.h"
#include "engine/files/SaveStream.h"
#include "engine/text/StringUtils.h"
#include "engine/files/Xml.h"
#include "scene/Effector.h"

std::unique_ptr<TRepeater> CreateRepeater(const TiXmlElement* element, TEffector& effector)
{
    if (!element || XmlGetString(element, "type", "vartime") != "vartime")
        return nullptr;
    return std::make_unique<TVariousTimeRepeater>(element, effector);
}

TVariousTimeRepeater::TVariousTimeRepeater(const TiXmlElement* element, TEffector& effector)
    : mTime(XmlGetFloat(element, "time", 0.0f))
    , mOffset(XmlGetFloat(element, "offset", 0.0f))
    , mStartTime(XmlGetFloat(element, "stime", 0.0f))
    , mStartOffset(XmlGetFloat(element, "soffset", 0.0f))
    , mEffector(&effector)
{
    Arm(mStartTime, mStartOffset);
}

TVariousTimeRepeater::TVariousTimeRepeater(const TVariousTimeRepeater& other, TEffector& effector)
    : mTime(other.mTime)
    , mOffset(other.mOffset)
    , mStartTime(other.mStartTime)
    , mStartOffset(other.mStartOffset)
    , mEffector(&effector)
{
    Arm(mStartTime, mStartOffset);
}

std::unique_ptr<TRepeater> TVariousTimeRepeater::CloneFor(TEffector& effector) const
{
    // The copying constructor is private, so make_unique could not reach it.
    return std::unique_ptr<TRepeater>(new TVariousTimeRepeater(*this, effector));
}

void TVariousTimeRepeater::Arm(float mean, float spread)
{
    // With mean 5 and spread 2 the pause lies between 3 and 7. With mean 1 and spread 3 the range
    // is -2 to 4, and a draw of 0 or less leaves the timer stopped.
    const float pause = RandomFloat(mean - spread, mean + spread);
    mTimer.mElapsed = 0.0f;
    mTimer.mDuration = pause;
    mTimer.mActive = pause > 0.0f;
}

void TVariousTimeRepeater::Update(float dt)
{
    // TTimer::Update answers true once run out, and at once when stopped.
    if (!mTimer.Update(dt))
        return;
    mEffector->Start();
    // The start pair serves the first pause only; from here on the regular pair applies.
    Arm(mTime, mOffset);
}

void TVariousTimeRepeater::SaveState(TBaseBuffer& buffer) const
{
    SaveScaled(buffer, mTimer.mDuration);
    buffer.WriteBool(mTimer.mActive);
}

void TVariousTimeRepeater::LoadState(TBaseBuffer& buffer)
{
    mTimer.Load(buffer);
}
