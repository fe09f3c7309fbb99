/*
 * Plays an animation whose steps each last their own time. Play shows frame 0 and starts the
 * timer; Update waits for the timer, then moves to the next step and frame and starts it again.
 * stepIndex runs through stepTimes and timeFrame through frames, each wrapping at its own end, and
 * loops are counted by stepTimes.
 */
#include "engine/draw/TimeCadrImage.h"

#include "engine/files/BufferBin.h"
#include "engine/files/SaveStream.h"
#include "engine/text/StringUtils.h"
#include "engine/files/Xml.h"

void TTimeCadrImage::LoadTimes(const TiXmlElement* element)
{
    stepTimes.clear();
    std::vector<std::string> items;
    SplitString(XmlGetString(element, "ctime", "").c_str(), ',', items);
    for (const std::string& item : items)
        stepTimes.push_back(XmlNumber(item));
    stepIndex = 0;
}

float TTimeCadrImage::CurrentStepTime() const
{
    if (stepIndex < 0 || stepIndex >= static_cast<int>(stepTimes.size()))
        return 0.0f;
    return stepTimes[static_cast<size_t>(stepIndex)];
}

void TTimeCadrImage::StartStepTimer()
{
    // A step without a positive time starts no timer; if none is active, the next Update moves
    // straight on.
    const float time = CurrentStepTime();
    if (time <= 0.0f)
        return;
    stepTimer.mDuration = time;
    stepTimer.mElapsed = 0.0f;
    stepTimer.mActive = true;
    if (stepTimer.mListener)
        stepTimer.mListener->OnTimerStarted();
}

// A loopCount of -1 plays for ever; 0 and 1 both give a single pass, since Update subtracts before
// it compares.
void TTimeCadrImage::Play(int loopCount)
{
    stepIndex = 0;
    loopsLeft = loopCount;
    timePlaying = true;
    timeFrame = 0;
    ShowFrame(0);
    StartStepTimer();
}

void TTimeCadrImage::Stop()
{
    timePlaying = false;
}

bool TTimeCadrImage::Update(float dt)
{
    if (!timePlaying)
        return true;
    if (stepTimer.mActive && !stepTimer.Update(dt))
        return false;
    ++stepIndex;
    if (stepIndex >= static_cast<int>(stepTimes.size())) {
        if (loopsLeft != -1) {
            --loopsLeft;
            if (loopsLeft <= 0) {
                Stop();
                // Leaves before ShowFrame, so the last frame stays on show.
                return true;
            }
        }
        stepIndex = 0;
    }
    const int count = static_cast<int>(frames.size());
    ++timeFrame;
    if (timeFrame >= count)
        timeFrame = 0;
    ShowFrame(timeFrame);
    StartStepTimer();
    return false;
}

// Load reads these fields in the same order, after the base class's. The time spent in the current
// step isn't written here, so Load starts that step from its beginning.
void TTimeCadrImage::Save(TBaseBuffer& buffer) const
{
    TCadrImage::Save(buffer);
    SaveInt32(buffer, timeFrame);
    SaveInt32(buffer, loopsLeft);
    SaveBool(buffer, timePlaying);
    SaveInt32(buffer, stepIndex);
}

void TTimeCadrImage::Load(TBaseBuffer& buffer)
{
    TCadrImage::Load(buffer);
    timeFrame = LoadInt32(buffer);
    loopsLeft = LoadInt32(buffer);
    timePlaying = LoadBool(buffer);
    stepIndex = LoadInt32(buffer);
    // Indices from the save must fit this animation's frames and steps.
    if (timeFrame < 0 || timeFrame >= static_cast<int>(frames.size()))
        timeFrame = 0;
    if (stepIndex < 0 || stepIndex >= static_cast<int>(stepTimes.size()))
        stepIndex = 0;
    stepTimer.mActive = false;
    if (timePlaying) {
        ShowFrame(timeFrame);
        StartStepTimer();
    }
}
