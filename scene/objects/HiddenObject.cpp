/*
 * Animates an object's opacity in one of four modes: a single fade, a flip between two alphas, a
 * single flash or a repeating flash. Start and OnClickStep call StartAnimation, which picks the
 * target and starts either the flash or the alpha tween. Update advances whichever runs and passes
 * its end to OnRunEnded, which begins the next run, waits out a pause, or reports. The alpha field
 * is the link between runs, since each new target is worked out from it, so it must be current
 * before a run begins.
 */
#include "scene/objects/HiddenObject.h"

#include "engine/files/BufferBin.h"
#include "engine/files/SaveStream.h"
#include "engine/draw/StaticImage.h"
#include "engine/files/Xml.h"
#include "scene/GameSpace.h"

#include <tinyxml.h>

namespace {

// Any other name, an empty one included, means a fade.
int ModeFromName(const std::string& name)
{
    if (name == "flipflop")
        return THiddenObject::kFlipFlop;
    if (name == "flash")
        return THiddenObject::kFlash;
    if (name == "flashrepeat")
        return THiddenObject::kFlashRepeat;
    return THiddenObject::kFade;
}

} // namespace

THiddenObject::THiddenObject()
{
    visible = false;
    mActive = false;
    mClickable = false;
    mAlphaTween.snapEqual = true;
    mAlphaTween.done = true;
    mPauseTween.snapEqual = true;
    mPauseTween.done = true;
}

void THiddenObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mSpeed = XmlGetFloat(element, "speed", 1.0f, "time");
    mMaxAlpha = XmlGetFloat(element, "maxalpha", 1.0f);
    mMinAlpha = XmlGetFloat(element, "minalpha", 1.0f);
    mMode = ModeFromName(XmlGetString(element, "animtype", ""));
    mAlphaTween.SetValue(alpha);
    // A flat run at the current alpha gives ApplyAnimatedAlpha a value to read before the first
    // real flash. The two flags below mark it as over, so Update does not advance it or report an
    // end.
    mFlash.Start(alpha, alpha, alpha, 0.0f);
    mFlash.finished = true;
    mFlash.active = false;
    mPause = XmlGetFloat(element, "pause", 0.0f);
    mPauseTween.SetValue(0.0f);
    mStepSounds.clear();
    XmlGetList(element, "soundasteps", ',', mStepSounds);
}

void THiddenObject::PlayStepSounds()
{
    TGameSpace* top = TopSpace();
    if (!top)
        return;
    for (const std::string& id : mStepSounds)
        top->PlaySound(id);
}

// With resume the stored target is kept, as needed after a load; otherwise it is worked out from
// the current alpha. A speed of 0 starts no run.
void THiddenObject::StartAnimation(bool resume)
{
    if (mSpeed != 0.0f) {
        if (UsesFlash()) {
            if (!resume)
                mTargetAlpha = mMaxAlpha - alpha;
            // The flash ends at the alpha it began with, so a repeated run gets the same target:
            // with a maximum of 1 and an alpha of 0.2, it is 0.8 each time.
            mFlash.Start(alpha, mTargetAlpha, alpha, mSpeed);
            PlayStepSounds();
        } else if (mMode == kFlipFlop) {
            // With limits 0.2 and 0.8, an alpha of 0.2 heads for 0.8, and the next run, starting
            // at 0.8, heads back to 0.2.
            if (!resume)
                mTargetAlpha = alpha > mMinAlpha ? mMinAlpha : mMaxAlpha;
            mAlphaTween.Start(alpha, mTargetAlpha, mSpeed, true);
            PlayStepSounds();
        } else {
            if (!resume)
                mTargetAlpha = mMaxAlpha - alpha;
            // A fade already at its target finishes at once: it runs no
            // end and reports nothing.
            mAlphaTween.Start(alpha, mTargetAlpha, mSpeed, true);
        }
    }
    ApplyAnimatedAlpha();
}

void THiddenObject::ApplyAnimatedAlpha()
{
    alpha = UsesFlash() ? mFlash.Value() : mAlphaTween.current;
    if (Image())
        Image()->SetAlpha(alpha);
}

void THiddenObject::OnRunEnded(bool repeating)
{
    // A repeating mode reports no end and stays active. With a pause, the pause tween runs first
    // and Update starts the next run when it finishes.
    if (repeating) {
        if (mPause == 0.0f)
            StartAnimation(false);
        else
            mPauseTween.Start(0.0f, 1.0f, mPause, true);
        return;
    }
    mActive = false;
    ReportEventReactions(0);
}

bool THiddenObject::Update(float dt)
{
    TObject::Update(dt);
    if (mAlphaTween.running && mAlphaTween.Update(dt)) {
        // Must be set before OnRunEnded, which may start the next run from this alpha at once.
        alpha = mAlphaTween.current;
        OnRunEnded(mMode == kFlipFlop);
    }
    if (mFlash.active && mFlash.Update(dt)) {
        alpha = mFlash.Value();
        OnRunEnded(mMode == kFlashRepeat);
    }
    if (mPauseTween.running && mPauseTween.Update(dt)) {
        if (mMode == kFlipFlop || mMode == kFlashRepeat)
            StartAnimation(false);
    }
    ApplyAnimatedAlpha();
    return false;
}

void THiddenObject::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
    // A fade runs once; the other modes start a fresh run on each call.
    if (mMode == kFade && mStarted)
        return;
    StartAnimation(false);
    mStarted = true;
    mClickDelayLeft = mClickDelay;
    mActive = true;
}

void THiddenObject::OnClickStep(int step, int px, int py)
{
    (void)step;
    (void)px;
    (void)py;
    // The same single-run rule for fades as in Start, but a click also needs the object to be
    // clickable.
    if (!mClickable || (mMode == kFade && mStarted))
        return;
    StartAnimation(false);
    mStarted = true;
    // The click sound is played once, by the base's click handling.
}

void THiddenObject::ResetKind()
{
    mMode = kFlipFlop;
    mSpeed = 0.0f;
    // The alpha field is not touched here; the tween's 0 reaches it at the next
    // ApplyAnimatedAlpha, and with speed 0 no run starts until a speed is set.
    mAlphaTween.SetValue(0.0f);
    mStarted = false;
    mTargetAlpha = 0.0f;
    mMinAlpha = 0.0f;
    mMaxAlpha = 1.0f;
    mPause = 0.0f;
}

void THiddenObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveBool(buffer, mActive);
    buffer.WriteByte(mMode);
    SaveScaled(buffer, mTargetAlpha);
    mFlash.Save(buffer);
    mAlphaTween.Save(buffer);
    // Whether the item has run once: a found fade item stays found.
    SaveBool(buffer, mStarted);
}

void THiddenObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mActive = LoadBool(buffer);
    // Taken as unsigned, so a byte of 0xFF reads as 255 and falls back to a fade instead of
    // passing the test as -1.
    const int mode = static_cast<uint8_t>(buffer.ReadByte());
    mMode = mode <= kFlashRepeat ? mode : kFade;
    mTargetAlpha = LoadScaled(buffer);
    mFlash.Load(buffer);
    // The active flag is worked out from the loaded flash, so an unfinished flash goes on at the
    // next Update.
    mFlash.active = !mFlash.finished;
    mAlphaTween.Load(buffer);
    mStarted = LoadBool(buffer);
    if (!mActive)
        return;
    // A run saved midway goes on where it was, towards the saved target.
    if (UsesFlash() ? mFlash.active : mAlphaTween.running)
        return;
    // Saved between two runs: a repeating item starts its next run, any
    // other goes to its saved target from where it is.
    StartAnimation(mMode == kFade || mMode == kFlash);
}

void TDoubleScoreObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    // The current value is the default, so a missing attribute leaves it unchanged.
    mTime = XmlGetFloat(element, "time", mTime);
}
