/*
 * Keeps a value from 0 to 1 in step with a thumb picture on a track. A press goes through
 * PickUpOrDrop, which notes where the thumb was grabbed; moves then go through FollowPointer,
 * which turns the pointer's coordinate into a thumb place and a value. Loading, resetting and
 * restoring a save set the value instead, and SetValue derives the thumb's place from it. The drag
 * kind ends the drag on release, and the springed kind then runs a tween whose steps Update feeds
 * to SetValue.
 */
#include "scene/objects/SliderObject.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Xml.h"
#include "sound/SoundManager.h"

#include <cmath>

// With start 100 and length 200, p 150 gives 50 / 200 = 0.25 and p 300 still divides to exactly 1.
// The length test comes before the division, so a track of no length never divides by zero.
float SliderValueAt(int p, int start, int length)
{
    if (p < start || length <= 0)
        return 0.0f;
    if (p > start + length)
        return 1.0f;
    return static_cast<float>(p - start) / static_cast<float>(length);
}

void TSliderObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mLength = XmlGetInt(element, "length", mLength);
    mSlideSound = XmlGetString(element, "slide_sound", mSlideSound);
    mTrack.imageName = folder + XmlGetString(element, "slider");
    mThumb.imageName = folder + XmlGetString(element, "thumb");
    // Both pictures must stand at the object's place before SetValue runs below, because a
    // horizontal slider keeps the thumb's own Y there.
    mTrack.SetPosition(static_cast<int>(GetX()), static_cast<int>(GetY()), false);
    mThumb.SetPosition(static_cast<int>(GetX()), static_cast<int>(GetY()), false);
    mDefaultValue = XmlGetFloat(element, "def_val", mDefaultValue);
    mHorizontal = XmlGetBool(element, "horiz", mHorizontal != 0) ? 1 : 0;
    mDragging = 0;
    SetValue(XmlGetFloat(element, "val", 0.0f));
}

void TSliderObject::SetValue(float v)
{
    // Written as a negated range test so that a NaN, which fails both comparisons, is ignored too.
    if (!(v >= 0.0f && v <= 1.0f))
        return;
    mValue = v;
    const int left = static_cast<int>(GetX());
    const int top = static_cast<int>(GetY());
    // The place is cut to whole pixels while mValue stays exact: length 150 and value 0.25 give
    // 37, not 37.5.
    const int along = static_cast<int>(static_cast<float>(mLength) * v);
    if (mHorizontal)
        mThumb.SetPosition(left + along, static_cast<int>(mThumb.GetY()), false);
    else
        mThumb.SetPosition(left, top + along, false);
}

void TSliderObject::PickUpOrDrop(const TMouseRecord& mouse)
{
    // A thumb already in hand is dropped even when the press lands on it, which makes the second
    // press end the drag.
    if (!mThumb.HitTest(mouse.x, mouse.y) || mDragging || mLocked) {
        mDragging = 0;
        return;
    }
    mDragging = 1;
    // The offset keeps the thumb from jumping to the pointer: a thumb at 120 pressed at 126 stores
    // 6, so a pointer at 176 puts it at 170.
    mGrabOffset = mHorizontal ? mouse.x - static_cast<int>(mThumb.GetX()) : mouse.y - static_cast<int>(mThumb.GetY());
}

bool TSliderObject::OnMouseDown(const TMouseRecord& mouse)
{
    const bool result = TObject::OnMouseDown(mouse);
    if (mouse.press != 1)
        return result;
    PickUpOrDrop(mouse);
    return result;
}

bool TSliderObject::FollowPointer(const TMouseRecord& mouse)
{
    if (!mDragging)
        return false;
    // Moves come in quick succession, so the sound is started again only once it has stopped
    // playing.
    if (!mSlideSound.empty() && !TSoundManager::Instance()->IsSoundPlaying(mSlideSound))
        TSoundManager::Instance()->PlaySound(mSlideSound);
    const int p = (mHorizontal ? mouse.x : mouse.y) - mGrabOffset;
    const int start = TrackStart();
    if (p < start) {
        SetValue(0.0f);
    } else if (p > start + mLength) {
        SetValue(1.0f);
    } else {
        // The thumb goes straight to pixel p; going through SetValue would multiply the rounded
        // value back, which can fall just short of p and lose a pixel.
        mValue = SliderValueAt(p, start, mLength);
        if (mHorizontal)
            mThumb.SetPosition(p, static_cast<int>(mThumb.GetY()), false);
        else
            mThumb.SetPosition(static_cast<int>(mThumb.GetX()), p, false);
    }
    return true;
}

bool TSliderObject::OnMouseMove(const TMouseRecord& mouse, bool& claimed)
{
    const bool result = TObject::OnMouseMove(mouse, claimed);
    FollowPointer(mouse);
    return result;
}

bool TSliderObject::HitTestTree(int px, int py, bool respectLock)
{
    return TObject::HitTestTree(px, py, respectLock) || mTrack.HitTest(px, py) || mThumb.HitTest(px, py);
}

void TSliderObject::DrawImages()
{
    TObject::Draw(1.0f);
    if (!visible)
        return;
    mTrack.Draw(1.0f);
    mThumb.Draw(1.0f);
}

void TSliderObject::Reset()
{
    if (!mDragging)
        SetValue(mDefaultValue);
}

void TSliderObject::LoadResources()
{
    TObject::LoadResources();
    mTrack.SetHitTestedImage(mTrack.imageName);
    mThumb.SetHitTestedImage(mThumb.imageName);
}

void TSliderObject::UnloadResources()
{
    TObject::UnloadResources();
    mTrack.FreeImage();
    mThumb.FreeImage();
}

void TSliderObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    // Only the value is saved, as LoadState gets the thumb's place back through SetValue.
    SaveScaled(buffer, mValue);
}

void TSliderObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    SetValue(LoadScaled(buffer));
}

// ---- Drag slider ----------------------------------------------------------------

bool TDragSliderObject::OnMouseMove(const TMouseRecord& mouse, bool& claimed)
{
    // The thumb in hand follows the pointer while the button is held; the
    // scene hands those moves over as ordinary moves.
    if (mDragging)
        return FollowPointer(mouse);
    return TObject::OnMouseMove(mouse, claimed);
}

bool TDragSliderObject::OnMouseUp(const TMouseRecord& mouse)
{
    if (!mDragging)
        return false;
    // The release only drops the thumb: the press that picked it up was the
    // one click of this drag.
    mDragging = 0;
    // The base call is made for its effects; a release that ended a drag returns true whatever it
    // answers.
    return TObject::OnMouseUp(mouse) || true;
}

// ---- Springed slider ---------------------------------------------------------------

TSpringedObject::TSpringedObject()
{
    mSpring.snapEqual = true;
}

void TSpringedObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TSliderObject::LoadFromXml(element, folder);
    mTime = XmlGetFloat(element, "time", mTime);
}

bool TSpringedObject::OnMouseUp(const TMouseRecord& mouse)
{
    const bool result = TDragSliderObject::OnMouseUp(mouse);
    SpringBack();
    return result;
}

void TSpringedObject::SpringBack()
{
    mSpring.Start(mValue, mDefaultValue, std::fabs(mTime), true);
    // A tween that did not start gets no steps from Update, so the default value is set here.
    if (!mSpring.running)
        SetValue(mDefaultValue);
}

bool TSpringedObject::Update(float dt)
{
    TObject::Update(dt);
    if (mSpring.running) {
        mSpring.Update(dt);
        // Set after the tween's step, so the step that stops the tween still moves the thumb to
        // its last value.
        SetValue(mSpring.current);
    }
    return false;
}

void TSpringedObject::SaveState(TBaseBuffer& buffer)
{
    TSliderObject::SaveState(buffer);
    mSpring.Save(buffer);
}

void TSpringedObject::LoadState(TBaseBuffer& buffer)
{
    TSliderObject::LoadState(buffer);
    mSpring.Load(buffer);
}
