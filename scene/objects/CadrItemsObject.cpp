/*
 * Plays the object's children as the frames of an animation, with one tween as the frame clock:
 * each time it completes, the next child becomes the visible one. Start arms the clock and shows
 * the current child; Update advances it and counts the passes, and the pass that meets the loop
 * count ends the run and reports the reactions. Loading reads the values in the order they were
 * saved, then resumes the run, restarts it or, for an idle object, just keeps them.
 */
#include "scene/objects/CadrItemsObject.h"

#include "engine/files/BufferBin.h"
#include "engine/files/SaveStream.h"
#include "engine/files/Xml.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

TCadrItemsObject::TCadrItemsObject()
{
    mFrameTween.done = true;
}

void TCadrItemsObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mFrameTime = XmlGetFloat(element, "speed", mFrameTime);
    mLoopCount = XmlGetInt(element, "count", mLoopCount);
    mShowOnFirstEnter = XmlGetBool(element, "dovisibleonfirstenter", mShowOnFirstEnter);
    mCurrentChild = 0;
}

void TCadrItemsObject::ShowOnly(int index)
{
    int i = 0;
    for (const auto& child : Children())
        child->SetVisible(i++ == index);
}

void TCadrItemsObject::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
    mActive = true;
    // The pass count begins again but mCurrentChild is kept, so a start after a stop part way goes
    // on from the child that was showing.
    mLoopsDone = 0;
    mFrameTween.Init(mFrameTime);
    ShowOnly(mCurrentChild);
}

void TCadrItemsObject::Stop(int step, int px, int py)
{
    TObject::Stop(step, px, py);
    mActive = false;
}

bool TCadrItemsObject::Update(float dt)
{
    if (!mActive)
        return false;
    TObject::Update(dt);
    if (!mFrameTween.Update(dt))
        return false;
    ++mCurrentChild;
    if (mCurrentChild >= static_cast<int>(Children().size())) {
        ++mLoopsDone;
        mCurrentChild = 0;
        // With three children and a count of 2 the second wrap ends the run. It returns before
        // ShowOnly, so the third child stays visible although mCurrentChild is already 0. A count
        // of -1 runs until Stop.
        if (mLoopsDone == mLoopCount && mLoopCount != -1) {
            mFrameTween.SetValue(0.0f);
            mActive = false;
            ReportEventReactions(0);
            return false;
        }
    }
    mFrameTween.Init(mFrameTime);
    ShowOnly(mCurrentChild);
    return false;
}

void TCadrItemsObject::Draw(float parentAlpha)
{
    if (visible)
        TObject::Draw(parentAlpha);
}

void TCadrItemsObject::OnFirstEnter()
{
    if (IsActive())
        Start(0, 0, 0);
    else if (mShowOnFirstEnter)
        ShowOnly(mCurrentChild);
}

// After the child shown: the loops done and the time the child has been
// shown, so that a run saved part way shows its remaining children for
// their remaining time and reports when it would have.
void TCadrItemsObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveInt32(buffer, mCurrentChild);
    SaveInt32(buffer, mLoopsDone);
    mFrameTween.Save(buffer);
}

void TCadrItemsObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mCurrentChild = LoadInt32(buffer);
    if (mCurrentChild < 0 || mCurrentChild >= static_cast<int>(Children().size()))
        mCurrentChild = 0;
    const int32_t loops = LoadInt32(buffer);
    Tween frame;
    frame.Load(buffer);
    if (frame.running) {
        // A frame under way runs from 0 to 1 over the frame time the element
        // gives.
        frame.from = 0.0f;
        frame.to = 1.0f;
        frame.duration = std::fabs(mFrameTime);
        frame.paused = false;
        frame.elapsed = std::isfinite(frame.elapsed) ? std::clamp(frame.elapsed, 0.0f, frame.duration) : 0.0f;
        // Negated so that a NaN fails the test too. The value is then rebuilt from the time run:
        // 0.1 s of 0.4 s gives 0.25.
        if (!(frame.current >= 0.0f && frame.current <= 1.0f))
            frame.current = frame.duration > 0.0f ? frame.elapsed / frame.duration : 1.0f;
    }
    // A count the run can't have reached (a damaged save) starts it afresh.
    const bool counted = loops >= 0 && (mLoopCount == -1 || loops <= mLoopCount);
    // ShowOnly is not called for an idle object: the children keep the visibility they have at
    // this point.
    if (!mActive) {
        mLoopsDone = counted ? loops : 0;
        mFrameTween = frame;
        return;
    }
    if (!counted || loops == mLoopCount || !frame.running) {
        Start(0, 0, 0);
        return;
    }
    mLoopsDone = loops;
    mFrameTween = frame;
    ShowOnly(mCurrentChild);
}
