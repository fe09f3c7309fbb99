/*
 * Runs reels of clipped pictures, checks a group of reels against a wanted combination, and
 * mirrors one reel with another set of pictures. An accepted press makes Roll step the reel to the
 * picture before the current one; Update then advances a tween and PlaceRoll moves both pictures
 * by it until the outgoing one is hidden. The sequence gathers its child spinners once loaded and
 * polls them on each update, locking itself and them when all are right. The echo finds its
 * spinner by name when shown and draws its own picture of the same index.
 */
#include "scene/objects/SpinnerObject.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"
#include "engine/text/StringUtils.h"
#include "engine/files/Xml.h"
#include "scene/Pocket.h"
#include "scene/Room.h"
#include "scene/SceneCoordinate.h"
#include "scene/objects/PuzzleState.h"

#include <algorithm>
#include <cmath>

// ---- Spinner ---------------------------------------------------------------------------

TSpinnerObject::TSpinnerObject()
{
    mRoll.snapEqual = true;
}

void TSpinnerObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mDy = ScenePixel(XmlGetInt(element, "dy", mDy));
    mTime = XmlGetFloat(element, "time", mTime);
    int rect[4] = {0, 0, 0, 0};
    XmlGetRect(element, "rect", rect[0], rect[1], rect[2], rect[3], ",");
    if (HoldSceneRect(rect))
        TLog::Instance()->Printf("spinner %s: rect held within %d pixels of the origin", name.c_str(), kMaxScenePixel);
    mImages.clear();
    for (const TiXmlElement* child : PictureElements(element)) {
        auto image = std::make_unique<TClippingImage>();
        // All pictures of the reel share one clip rectangle, the window they roll through.
        image->SetClip(rect[0], rect[1], rect[2], rect[3]);
        LoadStaticImageXml(child, *image, folder);
        image->visible = false;
        mImages.push_back(std::move(image));
    }
    const int cur = XmlGetInt(element, "cur", 0);
    // The index is settled only after the pictures are loaded. An unusable "cur" falls back to the
    // first picture, and a reel without pictures keeps -1.
    mPrevious = -1;
    mCurrent = -1;
    if (Valid(cur))
        mCurrent = cur;
    else if (!mImages.empty())
        mCurrent = 0;
    if (!Valid(cur))
        TLog::Instance()->Printf("spinner %s: picture %d does not exist", name.c_str(), cur);
    if (Valid(mCurrent))
        mImages[static_cast<size_t>(mCurrent)]->visible = true;
}

bool TSpinnerObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (!TObject::OnMouseDown(mouse))
        return false;
    // A press during a roll is still taken but starts nothing, so the two indices of the running
    // roll stay as they are.
    if (!mRoll.running)
        Roll();
    return true;
}

void TSpinnerObject::Roll()
{
    if (!Valid(mCurrent))
        return;
    mPrevious = mCurrent;
    // Steps back by one and wraps: with three pictures, 2 goes to 1, 1 to 0 and 0 to 2.
    mCurrent = mCurrent == 0 ? static_cast<int>(mImages.size()) - 1 : mCurrent - 1;
    TClippingImage& outgoing = *mImages[static_cast<size_t>(mPrevious)];
    TClippingImage& incoming = *mImages[static_cast<size_t>(mCurrent)];
    const int px = static_cast<int>(outgoing.GetX());
    const int py = static_cast<int>(outgoing.GetY());
    incoming.visible = true;
    // The incoming picture starts mDy above the window's place. With the place at 100 and mDy 50
    // it starts at 50, and the tween runs from 50 to 100.
    incoming.SetPosition(px, py - mDy, false);
    mRoll.Start(static_cast<float>(py - mDy), static_cast<float>(py), std::fabs(mTime), true);
    // Update skips a tween that is not running, so a roll that did not start has to land here.
    if (!mRoll.running) {
        incoming.SetPosition(px, py, false);
        // On a reel of one picture both references are the same image, which must stay visible.
        if (mPrevious != mCurrent)
            outgoing.visible = false;
        mPrevious = -1;
    }
}

bool TSpinnerObject::Update(float dt)
{
    TObject::Update(dt);
    if (!mRoll.running || !Valid(mCurrent))
        return false;
    mRoll.Update(dt);
    // Placed after the tween's step, so the step that ends the roll also puts the pictures at
    // their end and hides the outgoing one.
    PlaceRoll();
    return false;
}

// The tween's value is the incoming picture's Y, and the outgoing picture keeps mDy below it. With
// mDy 50, a tween from 50 to 100 moves the outgoing picture from 100 to 150.
void TSpinnerObject::PlaceRoll()
{
    TClippingImage& incoming = *mImages[static_cast<size_t>(mCurrent)];
    incoming.SetPosition(static_cast<int>(incoming.GetX()), static_cast<int>(mRoll.current), false);
    // A reel of one picture rolls that picture in over itself: it must stay
    // shown where it lands.
    const bool sameImage = mPrevious == mCurrent;
    if (Valid(mPrevious) && !sameImage) {
        TClippingImage& outgoing = *mImages[static_cast<size_t>(mPrevious)];
        outgoing.SetPosition(static_cast<int>(outgoing.GetX()), static_cast<int>(static_cast<float>(mDy) + mRoll.current),
                             false);
    }
    if (!mRoll.running) {
        if (Valid(mPrevious) && !sameImage)
            mImages[static_cast<size_t>(mPrevious)]->visible = false;
        // No outgoing picture is left; -1 keeps DrawReel from drawing the old one.
        mPrevious = -1;
    }
}

bool TSpinnerObject::HitTest(int px, int py)
{
    if (TObject::HitTest(px, py))
        return true;
    return Valid(mCurrent) && mImages[static_cast<size_t>(mCurrent)]->HitTest(px, py);
}

void TSpinnerObject::DrawReel()
{
    TObject::Draw(1.0f);
    if (!visible)
        return;
    if (Valid(mCurrent))
        mImages[static_cast<size_t>(mCurrent)]->Draw(1.0f);
    if (Valid(mPrevious) && mPrevious != mCurrent)
        mImages[static_cast<size_t>(mPrevious)]->Draw(1.0f);
}

void TSpinnerObject::LoadResources()
{
    TObject::LoadResources();
    for (const auto& image : mImages)
        image->SetHitTestedImage(image->imageName);
}

void TSpinnerObject::UnloadResources()
{
    TObject::UnloadResources();
    for (const auto& image : mImages)
        image->FreeImage();
}

void TSpinnerObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveInt32(buffer, mCurrent);
    // A roll under way: the picture rolling out and the time the roll has run.
    const bool rolling = mRoll.running && Valid(mCurrent);
    // The flag tells LoadState whether the two roll fields follow, so both methods must keep the
    // same order.
    SaveBool(buffer, rolling);
    if (rolling) {
        SaveInt32(buffer, mPrevious);
        SaveScaled(buffer, mRoll.elapsed);
    }
}

void TSpinnerObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    const int index = LoadInt32(buffer);
    // A roll in progress is finished first, so the shown picture sits in the
    // window.
    if (mRoll.running && Valid(mCurrent)) {
        // A step of the whole duration brings the tween to its end, and PlaceRoll then lands the
        // picture.
        mRoll.Update(mRoll.duration);
        PlaceRoll();
    }
    mRoll.running = false;
    if (Valid(mPrevious) && mPrevious != mCurrent)
        mImages[static_cast<size_t>(mPrevious)]->visible = false;
    mPrevious = -1;
    if (!Valid(index))
        return; // a damaged index keeps the picture shown
    const int shownX = Valid(mCurrent) ? static_cast<int>(mImages[static_cast<size_t>(mCurrent)]->GetX()) : 0;
    const int shownY = Valid(mCurrent) ? static_cast<int>(mImages[static_cast<size_t>(mCurrent)]->GetY()) : 0;
    if (Valid(mCurrent) && mCurrent != index) {
        mImages[static_cast<size_t>(mCurrent)]->visible = false;
        // The picture taken in sits where the window shows its pictures.
        mImages[static_cast<size_t>(index)]->SetPosition(shownX, shownY, false);
    }
    mCurrent = index;
    mImages[static_cast<size_t>(mCurrent)]->visible = true;
    if (!LoadBool(buffer))
        return;
    // The roll goes on from where it was: the picture rolling out above the
    // window's place, the one rolling in coming down to it.
    const int previous = LoadInt32(buffer);
    const float elapsed = LoadScaled(buffer);
    // Without a usable outgoing picture the saved current one simply stands in the window, with no
    // roll.
    if (!Valid(previous))
        return;
    mPrevious = previous;
    TClippingImage& outgoing = *mImages[static_cast<size_t>(mPrevious)];
    TClippingImage& incoming = *mImages[static_cast<size_t>(mCurrent)];
    const int px = static_cast<int>(incoming.GetX());
    const int py = static_cast<int>(incoming.GetY());
    outgoing.visible = true;
    // The outgoing picture is placed first because on a reel of one picture both are the same
    // image, and the roll has to start from the incoming place.
    outgoing.SetPosition(px, py, false);
    incoming.SetPosition(px, py - mDy, false);
    mRoll.Start(static_cast<float>(py - mDy), static_cast<float>(py), std::fabs(mTime), true);
    // A saved time that is negative or not finite counts as 0, and one past the end is cut to the
    // duration: 3 in a roll of 0.5 becomes 0.5.
    if (mRoll.running)
        mRoll.Update(std::isfinite(elapsed) && elapsed > 0.0f ? std::min(elapsed, mRoll.duration) : 0.0f);
    // Called even when the tween is not running, because PlaceRoll then hides the outgoing picture
    // and clears mPrevious.
    PlaceRoll();
}

// ---- Sequence ----------------------------------------------------------------------------

void TSpinnerSequenceObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mCorrect = IntList(element, "correct");
}

void TSpinnerSequenceObject::OnLoaded()
{
    // Emptied first so that a second call does not list a spinner twice. The pointers are borrowed
    // from mChildren, and child order decides which entry of "correct" belongs to which spinner.
    mSpinners.clear();
    for (const auto& child : mChildren)
        if (auto* spinner = dynamic_cast<TSpinnerObject*>(child.get()))
            mSpinners.push_back(spinner);
    if (mCorrect.size() < mSpinners.size())
        TLog::Instance()->Printf("spinner sequence %s: \"correct\" names %d pictures for %d spinners", name.c_str(),
                                 static_cast<int>(mCorrect.size()), static_cast<int>(mSpinners.size()));
}

// With "correct" 2,0 the first spinner must show picture 2 and the second picture 0. A spinner
// without an entry makes the answer false, entries beyond the last spinner are ignored, and a
// sequence with no spinners counts as correct.
bool TSpinnerSequenceObject::AllCorrect() const
{
    for (size_t i = 0; i < mSpinners.size(); ++i)
        if (i >= mCorrect.size() || mSpinners[i]->PositionIndex() != mCorrect[i])
            return false;
    return true;
}

void TSpinnerSequenceObject::LockSpinners()
{
    // The qualified call runs TObject's own Lock, passing over any override in a spinner class.
    for (TSpinnerObject* spinner : mSpinners)
        spinner->TObject::Lock();
}

bool TSpinnerSequenceObject::Update(float dt)
{
    TObject::Update(dt);
    // Locking itself is what stops the report from being repeated on the next update while the
    // pictures stay right.
    if (AllCorrect() && !mLocked) {
        ReportEventReactions(0);
        TObject::Lock();
        LockSpinners();
    }
    return false;
}

// ---- Echo ------------------------------------------------------------------------------------

void TSpinnerEchoObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mObjectName = XmlGetString(element, "objname", mObjectName);
    mImages.clear();
    for (const TiXmlElement* child : PictureElements(element)) {
        auto image = std::make_unique<StaticImage>();
        LoadStaticImageXml(child, *image, folder);
        mImages.push_back(std::move(image));
    }
}

void TSpinnerEchoObject::LoadResources()
{
    TObject::LoadResources();
    for (const auto& image : mImages)
        image->SetHitTestedImage(image->imageName);
}

void TSpinnerEchoObject::UnloadResources()
{
    TObject::UnloadResources();
    for (const auto& image : mImages)
        image->FreeImage();
}

void TSpinnerEchoObject::OnShow()
{
    TObject::OnShow();
    // The link is kept once found; a failed search leaves it null, so the next show tries again.
    if (mLinked)
        return;
    std::vector<std::string> parts;
    SplitString(mObjectName.c_str(), '.', parts);
    TGameSpace* space = TopSpace();
    if (parts.empty() || !space)
        return;
    // All parts but the last name pockets. For "p1.reel" the top space must be a room, its pocket
    // p1 is entered and "reel" is looked up there; plain "reel" is looked up in the top space
    // itself.
    for (size_t i = 0; i + 1 < parts.size() && space; ++i) {
        auto* room = dynamic_cast<TRoom*>(space);
        space = room ? room->FindPocket(parts[i]) : nullptr;
    }
    if (!space)
        return;
    // An object of another kind casts to null, which leaves the echo unlinked.
    mLinked = dynamic_cast<TSpinnerObject*>(space->FindObjectById(parts.back()));
}

void TSpinnerEchoObject::DrawEcho()
{
    TObject::Draw(1.0f);
    if (!visible || !mLinked)
        return;
    const int index = mLinked->PositionIndex();
    // The echo may have fewer pictures than the reel; for an index past its last one it draws no
    // picture.
    if (index >= 0 && index < static_cast<int>(mImages.size()))
        mImages[static_cast<size_t>(index)]->Draw(1.0f);
}
