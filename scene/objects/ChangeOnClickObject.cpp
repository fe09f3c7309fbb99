/*
 * Shows one picture out of several and changes it on a click, on a start or by sliding a strip,
 * with the parents watching for the wanted combination. An index names the current picture and
 * fades or tweens, run by Update, carry the change. The click changer moves its index at once,
 * while the activate changer moves it only when the old picture has faded out, so its parent sees
 * a match no earlier than that. Saved state follows the base state and must be read back in the
 * order written; damaged indices leave the current picture in place.
 */
#include "scene/objects/ChangeOnClickObject.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"
#include "engine/files/Xml.h"
#include "scene/objects/PuzzleState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

using Pictures = std::vector<std::unique_ptr<AlphaStaticImage>>;

// Adds to the list without emptying it, so callers clear it first.
void ReadPictures(const TiXmlElement* element, const std::string& folder, Pictures& pictures)
{
    for (const TiXmlElement* child : PictureElements(element)) {
        auto picture = std::make_unique<AlphaStaticImage>();
        LoadStaticImageXml(child, *picture, folder);
        pictures.push_back(std::move(picture));
    }
}

void LoadPictures(Pictures& pictures)
{
    for (const auto& picture : pictures)
        picture->SetHitTestedImage(picture->imageName);
}

void FreePictures(Pictures& pictures)
{
    for (const auto& picture : pictures)
        picture->FreeImage();
}

bool ValidIndex(int index, const Pictures& pictures)
{
    return index >= 0 && index < static_cast<int>(pictures.size());
}

// The first picture for an index that names none, with a log line; -1
// without pictures.
int CheckedIndex(const TObject& object, int index, const Pictures& pictures)
{
    if (ValidIndex(index, pictures))
        return index;
    if (pictures.empty()) {
        TLog::Instance()->Printf("object %s: no \"img\" pictures", object.name.c_str());
        return -1;
    }
    TLog::Instance()->Printf("object %s: picture %d does not exist, the first is shown", object.name.c_str(), index);
    return 0;
}

} // namespace

// ---- Change on click -------------------------------------------------------------

void TChangeOnClickObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mPictures.clear();
    ReadPictures(element, folder, mPictures);
    mCorrectIndex = XmlGetInt(element, "correct_idx", mCorrectIndex);
    mFadeTime = XmlGetFloat(element, "morphing_time", mFadeTime);
    mCurrent = CheckedIndex(*this, XmlGetInt(element, "cur_idx", 0), mPictures);
    // Only a placeholder: Draw uses mPrevious during a fade between two pictures, and a click sets
    // it before starting one.
    mPrevious = mPictures.empty() ? -1 : 0;
}

void TChangeOnClickObject::LoadResources()
{
    TObject::LoadResources();
    LoadPictures(mPictures);
}

void TChangeOnClickObject::UnloadResources()
{
    TObject::UnloadResources();
    FreePictures(mPictures);
}

bool TChangeOnClickObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (!TObject::OnMouseDown(mouse))
        return false;
    // The click still counts as handled, but without pictures the remainder below would divide by
    // zero.
    if (mPictures.empty())
        return true;
    // The index wraps: with three pictures a click on picture 2 makes mPrevious 2 and mCurrent 0.
    // With a single picture both are equal, and Draw then leaves out the one underneath.
    mPrevious = mCurrent;
    mCurrent = (mCurrent + 1) % PictureCount();
    mPictures[static_cast<size_t>(mCurrent)]->StartFade(0.0f, 1.0f, mFadeTime);
    return true;
}

bool TChangeOnClickObject::Update(float dt)
{
    TObject::Update(dt);
    if (ValidIndex(mCurrent, mPictures))
        mPictures[static_cast<size_t>(mCurrent)]->Update(dt);
    return false;
}

bool TChangeOnClickObject::HitTest(int px, int py)
{
    // A hit on the visible picture is enough; otherwise the base object's own test decides.
    if (ValidIndex(mCurrent, mPictures) && mPictures[static_cast<size_t>(mCurrent)]->HitTest(px, py))
        return true;
    return TObject::HitTest(px, py);
}

void TChangeOnClickObject::Draw(float parentAlpha)
{
    if (!visible)
        return;
    TObject::Draw(parentAlpha);
    if (!ValidIndex(mCurrent, mPictures))
        return;
    AlphaStaticImage& current = *mPictures[static_cast<size_t>(mCurrent)];
    // The old picture is drawn underneath while the new one fades in over it, so the change
    // dissolves from one to the other.
    if (current.IsFading() && ValidIndex(mPrevious, mPictures) && mPrevious != mCurrent)
        mPictures[static_cast<size_t>(mPrevious)]->Draw(parentAlpha);
    current.Draw(parentAlpha);
}

void TChangeOnClickObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    // The fade is not saved, only the picture it leads to.
    SaveInt32(buffer, mCurrent);
}

void TChangeOnClickObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    const int index = LoadInt32(buffer);
    // A damaged index leaves the picture shown.
    if (ValidIndex(index, mPictures))
        mCurrent = index;
}

bool TChangeOnClickParentObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (mLocked)
        return false;
    if (!TTransparentObject::OnMouseDown(mouse))
        return false;
    // Checked after the base has handled the click, so that a changer clicked just now is judged
    // by its new index. That index changes at once, so the report does not wait for the fade.
    if (AllCorrect())
        ReportEventReactions(0);
    return true;
}

bool TChangeOnClickParentObject::AllCorrect() const
{
    // The kind test is what makes the static_cast valid: 70 is the kind TChangeOnClickObject
    // returns. Children of other kinds are passed over.
    for (const auto& child : mChildren)
        if (child->GetKind() == 70 && !static_cast<const TChangeOnClickObject&>(*child).IsCorrect())
            return false;
    return true;
}

// ---- Change on activate ------------------------------------------------------------

void TChangeOnActivateObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mFadeTime = XmlGetFloat(element, "alpha_time", mFadeTime);
    mPictures.clear();
    ReadPictures(element, folder, mPictures);
    const int index = XmlGetInt(element, "cur_idx", -1);
    // A missing or negative index becomes 0 before the check, so only one that is too large is
    // logged as not existing.
    mCurrent = CheckedIndex(*this, index < 0 ? 0 : index, mPictures);
}

void TChangeOnActivateObject::LoadResources()
{
    TObject::LoadResources();
    LoadPictures(mPictures);
}

void TChangeOnActivateObject::UnloadResources()
{
    TObject::UnloadResources();
    FreePictures(mPictures);
}

// Begins just the first half of a change, the fade-out; Update starts the fade-in. A start while
// either half runs does not begin another change, so quick repeated starts do not skip pictures.
void TChangeOnActivateObject::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
    if (!ValidIndex(mCurrent, mPictures))
        return;
    AlphaStaticImage& current = *mPictures[static_cast<size_t>(mCurrent)];
    if (!current.IsFading())
        current.StartFade(current.alpha, 0.0f, mFadeTime);
}

bool TChangeOnActivateObject::Update(float dt)
{
    TObject::Update(dt);
    if (!ValidIndex(mCurrent, mPictures))
        return false;
    AlphaStaticImage& current = *mPictures[static_cast<size_t>(mCurrent)];
    if (!current.IsFading())
        return false;
    current.Update(dt);
    // Both halves of a change end here, and the alpha tells them apart: at 0 the old picture is
    // gone and the next takes over, at 1 the change is complete. Each half takes mFadeTime, so the
    // default of 0.1 s gives a change of about 0.2 s.
    if (!current.IsFading() && current.alpha == 0.0f) {
        mCurrent = (mCurrent + 1) % static_cast<int>(mPictures.size());
        mPictures[static_cast<size_t>(mCurrent)]->StartFade(0.0f, 1.0f, mFadeTime);
    }
    return false;
}

void TChangeOnActivateObject::Draw(float parentAlpha)
{
    if (!visible)
        return;
    TObject::Draw(parentAlpha);
    if (ValidIndex(mCurrent, mPictures))
        mPictures[static_cast<size_t>(mCurrent)]->Draw(parentAlpha);
}

// With three pictures, picture 2 fading out rests on 0, since the index has yet to move. During
// the fade-in the index has already moved and is the answer itself.
int TChangeOnActivateObject::RestingIndex() const
{
    if (!ValidIndex(mCurrent, mPictures))
        return mCurrent;
    const AlphaStaticImage& current = *mPictures[static_cast<size_t>(mCurrent)];
    // Fading out, the picture gives way to the next one.
    if (current.IsFading() && current.fade.to == 0.0f)
        return (mCurrent + 1) % static_cast<int>(mPictures.size());
    return mCurrent;
}

// The picture shown is the player's progress (a parent may have been solved
// by it): it is kept after the base state, as the picture a change under way
// comes to rest on. Then a change under way: the shown picture's fade (from,
// to, the time it has run), so that it goes on after loading and a parent
// waiting for it hears of the new picture when the fade-out is over.
void TChangeOnActivateObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveInt32(buffer, RestingIndex());
    const AlphaStaticImage* shown = ValidIndex(mCurrent, mPictures) ? mPictures[static_cast<size_t>(mCurrent)].get()
                                                                    : nullptr;
    const bool fading = shown && shown->IsFading();
    // Tells LoadState whether three more values follow, so the two methods must agree on it.
    SaveBool(buffer, fading);
    if (fading) {
        SaveScaled(buffer, shown->fade.from);
        SaveScaled(buffer, shown->fade.to);
        SaveScaled(buffer, shown->fade.elapsed);
    }
}

void TChangeOnActivateObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    const int index = LoadInt32(buffer);
    const bool fading = LoadBool(buffer);
    // Everything saved is read before the index is judged, so that even a rejected state leaves
    // the buffer at the start of what comes next.
    const float from = fading ? LoadScaled(buffer) : 1.0f;
    const float to = fading ? LoadScaled(buffer) : 1.0f;
    const float elapsed = fading ? LoadScaled(buffer) : 0.0f;
    // A damaged index leaves the picture shown.
    if (!ValidIndex(index, mPictures))
        return;
    // Fades from before the load are dropped and their pictures made opaque again; otherwise one
    // could stay half transparent, and Start would later fade it out from there.
    for (const auto& picture : mPictures)
        if (picture->IsFading())
            picture->SetAlpha(1.0f);
    mCurrent = index;
    mPictures[static_cast<size_t>(mCurrent)]->SetAlpha(1.0f);
    if (fading)
        ResumeFade(from, to, elapsed);
}

// The change saved under way goes on: a fade-out is of the picture before the
// resting one, a fade-in of the resting one itself.
void TChangeOnActivateObject::ResumeFade(float from, float to, float elapsed)
{
    // Negated so that a NaN counts as a fade-out.
    const bool out = !(to > 0.0f);
    const int count = static_cast<int>(mPictures.size());
    // Adding count keeps the remainder from going negative: resting on 0 of three pictures, (0 + 3
    // - 1) % 3 gives 2. LoadState calls this only with a valid index, so count is at least 1.
    if (out)
        mCurrent = (mCurrent + count - 1) % count;
    AlphaStaticImage& shown = *mPictures[static_cast<size_t>(mCurrent)];
    shown.StartFade(std::isfinite(from) ? std::clamp(from, 0.0f, 1.0f) : 1.0f, out ? 0.0f : 1.0f, mFadeTime);
    if (!shown.IsFading()) {
        // Nothing left to fade: a fade-out has ended where the update would
        // have gone on to the resting picture.
        if (out && shown.alpha == 0.0f) {
            mCurrent = (mCurrent + 1) % count;
            mPictures[static_cast<size_t>(mCurrent)]->SetAlpha(1.0f);
        }
        return;
    }
    // A time run that reaches the end (thousandths round it) ends the fade
    // on the next update, as it would have.
    Tween& fade = shown.fade;
    // The fade has just been started from its beginning and is moved on to the saved time here.
    // From 1 to 0 over 0.1 s with 0.04 s run, the value is 1 - 0.4 = 0.6. It is copied to the
    // alpha as well, so that a draw before the next update shows the right strength.
    fade.elapsed = std::isfinite(elapsed) ? std::clamp(elapsed, 0.0f, fade.duration) : 0.0f;
    fade.current = fade.duration > 0.0f ? fade.from + (fade.to - fade.from) * (fade.elapsed / fade.duration) : fade.from;
    shown.alpha = fade.current;
}

void TChangeOnActivateParentObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    const std::vector<int> wanted = IntList(element, "idxs");
    mWantedIndices.insert(mWantedIndices.end(), wanted.begin(), wanted.end());
}

void TChangeOnActivateParentObject::OnLoaded()
{
    // These are plain pointers into mChildren and hold only while those children live. The order
    // of the children decides which entry of "idxs" belongs to which changer.
    mWatched.clear();
    for (const auto& child : mChildren)
        if (auto* changer = dynamic_cast<TChangeOnActivateObject*>(child.get()))
            mWatched.push_back(changer);
    // Too few entries keep AllMatch false for good; surplus entries are ignored.
    if (mWantedIndices.size() < mWatched.size())
        TLog::Instance()->Printf("object %s: \"idxs\" names %d pictures for %d changers", name.c_str(),
                                 static_cast<int>(mWantedIndices.size()), static_cast<int>(mWatched.size()));
}

bool TChangeOnActivateParentObject::AllMatch() const
{
    // Without this an object with no changers would count as solved on its first update. The size
    // test also keeps the loop below inside mWantedIndices.
    if (mWatched.empty() || mWantedIndices.size() < mWatched.size())
        return false;
    for (size_t i = 0; i < mWatched.size(); ++i)
        if (mWatched[i]->CurrentIndex() != mWantedIndices[i])
            return false;
    return true;
}

bool TChangeOnActivateParentObject::Update(float dt)
{
    TObject::Update(dt);
    // The match is polled on each update, and the lock after the report keeps a lasting match from
    // being reported again and again.
    if (!mLocked && AllMatch()) {
        ReportEventReactions(0);
        Lock();
    }
    return false;
}

// ---- Blending ------------------------------------------------------------------------

void TBlendingObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mOnShow = XmlGetBool(element, "onshow", mOnShow);
    mTime = XmlGetFloat(element, "time", mTime);
    if (XmlGetBool(element, "active", false))
        Start(0, 0, 0);
    // Set after the possible Start, so the object stays invisible until an update gives it the
    // blend's first value.
    SetAlpha(0.0f);
}

void TBlendingObject::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
    mBlend.Start(0.0f, 0.5f, 1.0f, mTime);
}

bool TBlendingObject::Update(float dt)
{
    TObject::Update(dt);
    // A finished blend no longer touches the alpha, which other code may then set. The reactions
    // are reported once, on the update that finishes the blend and after its last value has been
    // applied.
    if (!mBlend.finished) {
        const bool finishedNow = mBlend.Update(dt);
        SetAlpha(mBlend.Value());
        if (finishedNow)
            ReportEventReactions(0);
    }
    return false;
}

// A blend under way is kept after the base state, so a glow saved while it
// shows goes on fading rather than staying lit.
void TBlendingObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    mBlend.Save(buffer);
}

void TBlendingObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mBlend.Load(buffer);
}

void TBlendingObject::OnShow()
{
    TObject::OnShow();
    if (mOnShow)
        Start(0, 0, 0);
}

void TBlendingObject::OnHide()
{
    TObject::OnHide();
    // Only the alpha is cleared; the blend keeps its place, and the next OnShow starts it from the
    // beginning.
    if (mOnShow)
        SetAlpha(0.0f);
}

// ---- Slide rotator -----------------------------------------------------------------

TSlideImageRotator::TSlideImageRotator()
{
    mSlide.snapEqual = true;
}

void TSlideImageRotator::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mSlideTime = XmlGetFloat(element, "rtime", mSlideTime);
    mCurrentPicture = XmlGetInt(element, "cur_image", mCurrentPicture);
    mPictureCount = XmlGetInt(element, "num_of_images", mPictureCount);
    const std::vector<const TiXmlElement*> images = PictureElements(element);
    if (!images.empty())
        LoadStaticImageXml(images.front(), mSlideImage, folder);
    XmlGetRect(element, "vis_rect", mSource[0], mSource[1], mSource[2], mSource[3], ".");
    // Must come before ShowPicture, which works out a picture's top from the height and checks the
    // index against the count. A "cur_image" outside the strip falls back to the first picture.
    HoldToSavedRange();
    if (!ShowPicture(mCurrentPicture))
        ShowPicture(0);
}

void TSlideImageRotator::HoldToSavedRange()
{
    constexpr int kLow = std::numeric_limits<int16_t>::min();
    constexpr int kHigh = std::numeric_limits<int16_t>::max();
    bool held = false;
    for (int& value : mSource) {
        const int inRange = std::clamp(value, kLow, kHigh);
        held = held || inRange != value;
        value = inRange;
    }
    // The last picture's top, (count - 1) x height, is a source value too.
    const int height = std::abs(mSource[3]);
    // With a height of 200, 32767 / 200 + 1 gives 164 pictures: the last top is 163 x 200 = 32600,
    // while one more would need 32800. With a height of 0 each top is 0, and just the index has to
    // fit.
    const int most = height > 0 ? kHigh / height + 1 : kHigh;
    if (mPictureCount > most) {
        mPictureCount = most;
        held = true;
    }
    if (held)
        TLog::Instance()->Printf("slide rotator \"%s\": \"vis_rect\" and \"num_of_images\" held to %d pictures of "
                                 "%d x %d pixels, as its saved state keeps them",
                                 name.c_str(), mPictureCount, mSource[2], mSource[3]);
}

void TSlideImageRotator::LoadResources()
{
    TObject::LoadResources();
    mSlideImage.SetImage(mSlideImage.imageName);
    // Applies the source rectangle again once the image has been set.
    ShowPicture(mCurrentPicture);
}

void TSlideImageRotator::UnloadResources()
{
    TObject::UnloadResources();
    mSlideImage.FreeImage();
}

void TSlideImageRotator::ApplySource()
{
    mSlideImage.SetSourceRect(static_cast<float>(mSource[0]), static_cast<float>(mSource[1]),
                              static_cast<float>(mSource[2]), static_cast<float>(mSource[3]));
}

bool TSlideImageRotator::ShowPicture(int i)
{
    if (i < 0 || i >= mPictureCount)
        return false;
    mCurrentPicture = i;
    // Multiplied in 64 bits so that the product can't overflow, then held to the 16 bits the saved
    // state has for it.
    const int64_t top = int64_t{i} * mSource[3];
    mSource[1] = static_cast<int>(std::clamp<int64_t>(top, std::numeric_limits<int16_t>::min(),
                                                      std::numeric_limits<int16_t>::max()));
    ApplySource();
    return true;
}

bool TSlideImageRotator::OnMouseDown(const TMouseRecord& mouse)
{
    if (!TObject::OnMouseDown(mouse))
        return false;
    // The result is ignored on purpose of the return below: a click during a slide starts nothing
    // but is still taken as handled.
    SlideNext();
    return true;
}

bool TSlideImageRotator::SlideNext()
{
    if (mSliding)
        return false;
    const float from = static_cast<float>(mSource[1]);
    // mCurrentPicture names the destination from the first moment of the slide, so IsSliding tells
    // whether the strip has arrived. With a height of 100, going from picture 1 to 2 slides the
    // top from 100 to 200.
    if (mCurrentPicture + 1 < mPictureCount) {
        ++mCurrentPicture;
        mSlide.Start(from, from + static_cast<float>(mSource[3]), std::fabs(mSlideTime), true);
    } else {
        // Winding back passes the whole strip in a third of the time single steps for that many
        // pictures would take: six pictures at 0.15 s give 6 x 0.15 / 3 = 0.3 s.
        mCurrentPicture = 0;
        mSlide.Start(from, 0.0f, std::fabs(static_cast<float>(mPictureCount) * mSlideTime / 3.0f), true);
    }
    mSliding = true;
    // A strip of one picture (or none) has nowhere to slide: the step ends
    // here, or the rotator would wait for it for ever.
    if (!mSlide.running)
        FinishSlide();
    return true;
}

void TSlideImageRotator::FinishSlide()
{
    // Cleared before the listener is told, so that a listener may call SlideNext from its callback
    // without being turned away.
    mSliding = false;
    if (mRotatorListener)
        mRotatorListener->OnRotatorChanged();
}

bool TSlideImageRotator::Update(float dt)
{
    TObject::Update(dt);
    if (mSlide.running) {
        mSlide.Update(dt);
        // The source moves in whole pixels; the tween keeps the fraction, so nothing is lost from
        // one update to the next.
        mSource[1] = static_cast<int>(mSlide.current);
        ApplySource();
        // Tested again because the update above may just have ended the slide; the final position
        // is applied before the listener hears of it.
        if (!mSlide.running)
            FinishSlide();
    }
    return false;
}

void TSlideImageRotator::Draw(float parentAlpha)
{
    if (!visible)
        return;
    TObject::Draw(parentAlpha);
    mSlideImage.Draw(alpha * parentAlpha);
}

void TSlideImageRotator::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    // The tween and the source rectangle are both kept, so a slide saved part way shows the same
    // strip position after loading and runs on from there.
    mSlide.Save(buffer);
    for (int value : mSource)
        SaveInt16(buffer, value);
    SaveInt16(buffer, mCurrentPicture);
    SaveBool(buffer, mSliding);
}

void TSlideImageRotator::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mSlide.Load(buffer);
    for (int& value : mSource)
        value = LoadInt16(buffer);
    const int picture = LoadInt16(buffer);
    mSliding = LoadBool(buffer);
    // A damaged picture index keeps the one shown; a slide with nothing left
    // to run is over.
    if (picture >= 0 && picture < mPictureCount)
        mCurrentPicture = picture;
    if (!mSlide.running)
        mSliding = false;
    // The loaded rectangle replaces the one from the element and reaches the image only through
    // this call; with no slide running, Update would not apply it.
    ApplySource();
}
