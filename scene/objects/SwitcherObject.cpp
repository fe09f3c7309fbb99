/*
 * Plays a picture sequence whose names and places come from XML and whose pictures are made later
 * by LoadFrames. Start, a click, being shown or the end of the delay in Update can each lead to
 * Step, which has AdvanceNext choose mNextFrame and then either shows it at once or begins a
 * cross-fade. Update ends the fade by moving mShownFrame on, and Draw blends the two frames from
 * the same indexes and tween. LoadFromXml has to run before LoadResources, because the pictures
 * are built from the names it reads.
 */
#include "scene/objects/SwitcherObject.h"

#include "engine/files/BufferBin.h"
#include "engine/files/SaveStream.h"
#include "engine/draw/StaticImage.h"
#include "engine/files/Xml.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>

TSwitcherObject::TSwitcherObject()
{
    ResetKind();
}

// Defaulted here rather than in the header, where StaticImage is only declared and the frame
// pointers could not delete it.
TSwitcherObject::~TSwitcherObject() = default;

// mFadeTween needs no reset, since it is advanced and read only while mFading is 1.
void TSwitcherObject::ResetKind()
{
    mShownFrame = 0;
    mFrameCount = 0;
    mNextFrame = 0;
    mLooped = 1;
    mRunMode = 1;
    mFadeTime = 0.0f;
    mFading = 0;
    mClickable = false;
    mStarted = false;
    mDelay = 0.0f;
    mDelayTween = Tween();
    mActivateOnShow = false;
}

void TSwitcherObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mFolder = folder;
    mFrameNames.clear();
    XmlGetList(element, "names", ';', mFrameNames);
    mShownFrame = mNextFrame = XmlGetInt(element, "startcadr", 0);
    mClickable = XmlGetBool(element, "onclick", false);
    std::vector<std::string> positions;
    XmlGetList(element, "poss", ';', positions);
    mPositions.clear();
    for (const std::string& entry : positions) {
        Point p;
        // An entry that doesn't give two numbers still takes a slot, so later positions stay
        // matched to their frames by index.
        if (std::sscanf(entry.c_str(), "%d,%d", &p.x, &p.y) == 2)
            mPositions.push_back(p);
        else
            mPositions.emplace_back(0, 0);
    }
    mFadeTime = XmlGetFloat(element, "speed", 0.0f);
    mDelay = XmlGetFloat(element, "delay", 0.0f);
    const std::string animType = XmlGetString(element, "animtype");
    // A missing type counts as looped, while another word makes the list stop at its last frame.
    mLooped = animType.empty() || animType == "looped" ? 1 : 0;
    const std::string runType = XmlGetString(element, "runtype");
    mRunMode = runType.empty() || runType == "run" ? 1 : 0;
    mActivateOnShow = XmlGetBool(element, "activate", false);
}

StaticImage* TSwitcherObject::Frame(int index) const
{
    if (index < 0 || index >= static_cast<int>(mFrameImages.size()))
        return nullptr;
    return mFrameImages[static_cast<size_t>(index)].get();
}

void TSwitcherObject::FreeFrames()
{
    mFrameImages.clear();
    mFrameCount = 0;
}

void TSwitcherObject::LoadFrames(const std::string& folder)
{
    FreeFrames();
    for (size_t i = 0; i < mFrameNames.size(); ++i) {
        auto image = std::make_unique<StaticImage>();
        image->SetImage((folder.empty() ? std::string("textures/") : folder) + mFrameNames[i]);
        if (i < mPositions.size())
            image->SetPosition(mPositions[i].x, mPositions[i].y, false);
        else
            image->SetPosition(static_cast<int>(GetX()), static_cast<int>(GetY()), false);
        mFrameImages.push_back(std::move(image));
    }
    mFrameCount = static_cast<int>(mFrameImages.size());
    // A start frame past the list shows the last frame.
    if (mFrameCount > 0) {
        // With 3 frames, a start of 5 becomes 2 and a start of -1 becomes 0. An index left over
        // from a longer list is pulled in the same way.
        if (mShownFrame < 0 || mShownFrame >= mFrameCount)
            mShownFrame = mShownFrame < 0 ? 0 : mFrameCount - 1;
        if (mNextFrame < 0 || mNextFrame >= mFrameCount)
            mNextFrame = mShownFrame;
    }
}

void TSwitcherObject::LoadResources()
{
    TObject::LoadResources();
    LoadFrames(mFolder);
}

void TSwitcherObject::UnloadResources()
{
    // The children stay: only the pictures are released.
    TObject::UnloadResources();
    FreeFrames();
}

void TSwitcherObject::FreeContent()
{
    TObject::FreeContent();
    FreeFrames();
}

void TSwitcherObject::AdvanceNext()
{
    if (mFrameCount <= 0) {
        mNextFrame = 0;
        return;
    }
    // With 3 frames, a looped list goes from 2 back to 0, while the other kind stays on 2.
    if (mLooped) {
        mNextFrame = mNextFrame + 1 >= mFrameCount ? 0 : mNextFrame + 1;
    } else {
        mNextFrame = mNextFrame + 1 > mFrameCount - 1 ? mFrameCount - 1 : mNextFrame + 1;
    }
}

void TSwitcherObject::Step()
{
    // Each step winds up the wait for the next one, and Update calls Step again when it runs out.
    // That is what keeps run mode going.
    if (mDelay != 0.0f && mRunMode == 1)
        mDelayTween.Start(0.0f, 1.0f, std::fabs(mDelay), true);
    AdvanceNext();
    if (mFadeTime != 0.0f) {
        // The shown frame fades out while the next one fades in; it takes
        // the next frame's place when the fade ends.
        mFadeTween.Start(1.0f, 0.0f, std::fabs(mFadeTime), true);
        mFading = 1;
        return;
    }
    mShownFrame = mNextFrame;
}

bool TSwitcherObject::Update(float dt)
{
    // The delay is handled before the fade, so a fade begun by this step already moves on by the
    // same dt.
    if (mDelayTween.running && mDelayTween.Update(dt) && mRunMode == 1)
        Step();
    if (mFading == 1 && mFadeTween.Update(dt)) {
        mFading = 0;
        mShownFrame = mNextFrame;
    }
    PlaceAtShownFrame();
    return false;
}

void TSwitcherObject::PlaceAtShownFrame()
{
    // A frame without a position of its own leaves the object where it is.
    if (mShownFrame >= 0 && mShownFrame < static_cast<int>(mPositions.size())) {
        const Point& p = mPositions[static_cast<size_t>(mShownFrame)];
        SetPosition(static_cast<float>(p.x), static_cast<float>(p.y), true);
    }
}

// The frame shown, whether a once-only switcher has had its step and the
// wait for the next automatic step are kept after the base state, so the
// switcher comes back as it was and goes on in step. A cross-fade under way
// is kept as the frame it ends on.
void TSwitcherObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveInt32(buffer, mFading == 1 ? mNextFrame : mShownFrame);
    SaveBool(buffer, mStarted);
    mDelayTween.Save(buffer);
}

void TSwitcherObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    // All three values are read before the index is judged, so a bad index doesn't shift what is
    // read after it. The check uses the names because they are known before the pictures are made.
    const int frame = LoadInt32(buffer);
    mStarted = LoadBool(buffer);
    mDelayTween.Load(buffer);
    // A damaged frame index keeps the frame shown.
    if (frame >= 0 && frame < static_cast<int>(mFrameNames.size())) {
        mShownFrame = mNextFrame = frame;
        mFading = 0;
    }
    PlaceAtShownFrame();
}

void TSwitcherObject::Start(int step, int px, int py)
{
    (void)step;
    (void)px;
    (void)py;
    // A once-only switcher takes a single Start, and mStarted remembers it across a save.
    if (mLooped || !mStarted) {
        mStarted = true;
        mClickDelayLeft = mClickDelay;
        Step();
    }
}

void TSwitcherObject::OnClickStep(int step, int px, int py)
{
    (void)step;
    (void)px;
    (void)py;
    if (mClickable && (mLooped || !mStarted))
        Step();
}

void TSwitcherObject::OnShow()
{
    TObject::OnShow();
    // This steps off the start frame straight away: with several frames loaded and no fade, a
    // start at 0 shows frame 1. In run mode it also sets the first delay going.
    if (mActivateOnShow)
        Step();
}

void TSwitcherObject::Draw(float parentAlpha)
{
    StaticImage* shown = Frame(mShownFrame);
    if (!visible || !shown)
        return;
    // The object takes its size from the frame shown, so the size can change with each step and is
    // zero without a texture.
    width = static_cast<float>(shown->GetTexture() ? shown->GetWidth() : 0);
    height = static_cast<float>(shown->GetTexture() ? shown->GetHeight() : 0);
    StaticImage* next = Frame(mNextFrame);
    if (mFading == 1 && next) {
        // The two alphas add up to 1: at a tween value of 0.3 the old frame has 0.3 and the new
        // one 0.7.
        shown->SetAlpha(mFadeTween.current);
        shown->Draw(parentAlpha);
        next->SetAlpha(1.0f - mFadeTween.current);
        next->Draw(parentAlpha);
        return;
    }
    // A fade leaves its last partial alpha on the picture, so full alpha is set again here.
    shown->SetAlpha(1.0f);
    shown->Draw(parentAlpha);
}
