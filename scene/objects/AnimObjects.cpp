/*
 * Scene objects with motion of their own: a frame sheet that runs timed line moves, an object that
 * passes input to its children, one that fades and one that stretches. The sheet's moves form a
 * cycle: NextMove starts a pause, Update turns the end of the pause into a line move, and MoveStep
 * calls NextMove on arrival. Fading and stretching work through a tween that Update advances and
 * copies into the object. Each SaveState and LoadState pair must keep the same field order, base
 * class first.
 */
#include "scene/objects/AnimObjects.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"
#include "engine/files/SaveStream.h"
#include "engine/work/WorkerWait.h"
#include "engine/files/Xml.h"
#include "scene/objects/LightObjects.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

// ---- TAnimObject -----------------------------------------------------------

void TAnimObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mPlay = XmlGetBool(element, "play", mPlay);
    const std::string file = XmlGetString(element, "filename");
    const int frameW = XmlGetInt(element, "cadr_width", -1);
    const int frameH = XmlGetInt(element, "cadr_height", -1);
    const int count = XmlGetInt(element, "frames", -1);
    const float speed = XmlGetFloat(element, "speed", 0.0f);
    mSheet.sheetWidth = XmlGetInt(element, "tw", 0);
    mSheet.sheetHeight = XmlGetInt(element, "th", 0);
    const bool test = XmlGetBool(element, "test", false);

    mSheet.fileName = file.empty() ? std::string() : folder + file;
    mSheet.SetupFrames(speed, count, frameW, frameH);
    // The casts drop the fraction, so the sheet stands on whole pixels.
    mSheet.image.SetPosition(static_cast<float>(static_cast<int>(GetX())),
                              static_cast<float>(static_cast<int>(GetY())), false);
    mSheet.image.SetScaleXY(scaleX, scaleX);
    mSheet.SetVisible(visible);
    if (test) {
        mPlay = false;
        mActive = true;
    } else {
        mSheet.Play(-1);
        if (!mPlay)
            mSheet.Stop();
    }
    // Must follow the positioning above, because a first record with "sflp" starts from the
    // sheet's place. StartMoves in turn needs the records.
    LoadMoveData(element);
    StartMoves();
}

void TAnimObject::LoadMoveData(const TiXmlElement* element)
{
    mMoves.clear();
    // Records past this count are ignored. The limit also keeps the move index within the 16 bits
    // SaveState gives it.
    constexpr size_t kMaxMoves = 4096;
    for (const TiXmlElement* child = element ? element->FirstChildElement("movedat") : nullptr;
         child && mMoves.size() < kMaxMoves; child = child->NextSiblingElement("movedat")) {
        TAnimMoveRecord r;
        r.pause = XmlGetFloat(child, "pause", 0.0f);
        r.diff = XmlGetFloat(child, "diff", 0.0f);
        // With "sflp" a move starts where the record before it ended: after one ending at (100,
        // 50), this one starts at (100, 50).
        if (XmlGetBool(child, "sflp", false)) {
            if (mMoves.empty()) {
                r.startX = static_cast<int>(mSheet.GetX());
                r.startY = static_cast<int>(mSheet.GetY());
            } else {
                r.startX = mMoves.back().endX;
                r.startY = mMoves.back().endY;
            }
        } else {
            r.startX = XmlGetInt(child, "startX", 0);
            r.startY = XmlGetInt(child, "startY", 0);
        }
        r.endX = XmlGetInt(child, "endX", 0);
        r.endY = XmlGetInt(child, "endY", 0);
        r.time = XmlGetFloat(child, "time", 0.0f);
        r.dontMove = XmlGetBool(child, "dont_move", true);
        mMoves.push_back(r);
    }
}

void TAnimObject::StartMoves()
{
    // A pause or move in progress goes on undisturbed, so calling this again is harmless.
    if (mMoves.empty() || mMoving || mPausing)
        return;
    // NextMove steps the index before using it, so -1 makes it begin with record 0.
    mMoveIndex = -1;
    NextMove();
}

void TAnimObject::NextMove()
{
    if (mMoves.empty())
        return;
    // Wraps after the last record: three records run 0, 1, 2, 0 and so on without end.
    mMoveIndex = mMoveIndex + 1 >= static_cast<int>(mMoves.size()) ? 0 : mMoveIndex + 1;
    mPausing = true;
    const TAnimMoveRecord& r = mMoves[static_cast<size_t>(mMoveIndex)];
    // The pause is drawn from pause - diff to pause + diff, so 2 and 0.5 span 1.5 to 2.5 seconds.
    // When diff exceeds pause the low end is negative, and fabs turns it round: 1 and 3 span -2 to
    // 4, and a draw of -2 waits 2 seconds.
    const float lo = r.pause - r.diff;
    const float hi = r.pause + r.diff;
    const float seconds = std::fabs(lo + RandomFraction() * (hi - lo));
    mPauseTween.Start(0.0f, 1.0f, seconds, true);
    // The sheet's animation rests during the pause of such a record; Update plays it again when
    // the move begins.
    if (r.dontMove)
        StopAnim();
}

void TAnimObject::StopAnim()
{
    mPlay = false;
    mSheet.Stop();
}

void TAnimObject::StopMoves()
{
    ClearMoveFlags();
    mMoveIndex = -1;
}

void TAnimObject::Play()
{
    mPlay = true;
    mSheet.Play(-1);
}

void TAnimObject::Reinit(const std::string& file, float speed, int count, int frameW, int frameH)
{
    // The old image is released but the new one isn't requested here; LoadResources makes the
    // LoadImage call.
    mSheet.image.FreeImage();
    mSheet.fileName = file;
    mSheet.SetupFrames(speed, count, frameW, frameH);
}

void TAnimObject::SetAnimPosition(int px, int py)
{
    mSheet.image.SetPosition(static_cast<float>(px), static_cast<float>(py), false);
}

bool TAnimObject::Update(float dt)
{
    if (!mActive)
        return false;
    // When the pause ends, the line move starts and takes its first step within this same update.
    if (mPausing && mPauseTween.Update(dt)) {
        mMoving = true;
        mPausing = false;
        // A restored state can hold a pause together with index -1, which is read here as the
        // first record. The list isn't empty, since NextMove and LoadState allow a pause only when
        // there are records.
        const TAnimMoveRecord& r = mMoves[static_cast<size_t>(std::max(mMoveIndex, 0))];
        if (r.dontMove)
            Play();
        StartLineMove(static_cast<float>(r.startX), static_cast<float>(r.startY), static_cast<float>(r.endX),
                      static_cast<float>(r.endY), r.time);
    }
    // On arrival MoveStep has already set the next pause through NextMove, and its false result
    // ends the move here.
    if (mMoving)
        mMoving = MoveStep(dt);
    mSheet.Update(dt);
    return false;
}

void TAnimObject::DrawAnim()
{
    if (mActive)
        mSheet.Draw(1.0f);
}

void TAnimObject::SetVisible(bool value)
{
    TObject::SetVisible(value);
    mSheet.SetVisible(value);
}

void TAnimObject::LoadResources()
{
    mSheet.LoadImage();
    if (!mSheet.fileName.empty() && !mSheet.image.GetTexture() && !QuitGaveUpLoads())
        TLog::Instance()->Printf("anim object \"%s\": sheet \"%s\" not found, nothing shown", name.c_str(),
                                 mSheet.fileName.c_str());
}

void TAnimObject::UnloadResources()
{
    mSheet.image.FreeImage();
}

void TAnimObject::Start(int step, int px, int py)
{
    (void)step;
    (void)px;
    (void)py;
    // Step and position are ignored: starting makes the object active, which Update and DrawAnim
    // require, and plays the sheet.
    mActive = true;
    Play();
}

void TAnimObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveInt16(buffer, mMoveIndex);
    buffer.WriteByte(mPlay ? 1 : 0);
    buffer.WriteByte(mMoving ? 1 : 0);
    buffer.WriteByte(mPausing ? 1 : 0);
    buffer.WriteByte(mActive ? 1 : 0);
}

void TAnimObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mMoveIndex = LoadInt16(buffer);
    // The state may come from a longer list of moves, so an index outside the present one falls
    // back to the first record, or to -1 without records. A saved -1 is kept.
    if (mMoveIndex < -1 || mMoveIndex >= static_cast<int>(mMoves.size()))
        mMoveIndex = mMoves.empty() ? -1 : 0;
    mPlay = buffer.ReadByte() != 0;
    mMoving = buffer.ReadByte() != 0;
    mPausing = buffer.ReadByte() != 0;
    mActive = buffer.ReadByte() != 0;
    // Without records a set flag would make Update index an empty list.
    if (mMoves.empty())
        mMoving = mPausing = false;
    // The pause itself is not kept: a restored pause ends on the next update.
    mPauseTween = Tween();
    // The sheet's own running state isn't saved here, so it is set again from mPlay.
    if (mPlay)
        mSheet.Play(-1);
    else
        mSheet.Stop();
}

// ---- TLineMovingAnimObject -------------------------------------------------

void TLineMovingAnimObject::StartLineMove(float sx, float sy, float ex, float ey, float time)
{
    // What the last move, or a restored one, left in the segments and delay is cleared before the
    // new line is set.
    mLineMove.segments.clear();
    mLineMove.startDelay = 0.0f;
    mLineMove.Start(sx, sy, ex, ey, time, 0.0f, 0, false);
}

bool TLineMovingAnimObject::MoveStep(float dt)
{
    const bool arrived = mLineMove.Update(dt);
    // Positions are cut to whole pixels, so 12.9 is shown at 12. The move keeps its exact value,
    // so the cut doesn't add up over the steps.
    mSheet.image.SetPosition(static_cast<float>(static_cast<int>(mLineMove.currentX)),
                              static_cast<float>(static_cast<int>(mLineMove.currentY)), false);
    if (arrived) {
        // Comes after the final position is set, so the sheet waits out the next pause at the end
        // point.
        NextMove();
        return false;
    }
    return true;
}

void TLineMovingAnimObject::SaveState(TBaseBuffer& buffer)
{
    TAnimObject::SaveState(buffer);
    mLineMove.Save(buffer);
}

void TLineMovingAnimObject::LoadState(TBaseBuffer& buffer)
{
    TAnimObject::LoadState(buffer);
    mLineMove.Load(buffer);
    // The line's position counts only during a move; in a pause or at rest the image is left where
    // it is.
    if (mMoving)
        mSheet.image.SetPosition(static_cast<float>(static_cast<int>(mLineMove.currentX)),
                                  static_cast<float>(static_cast<int>(mLineMove.currentY)), false);
}

// ---- TAnimFileObject -------------------------------------------------------

namespace {

template <class Offer>
bool FirstChildTaking(const std::vector<std::unique_ptr<TObject>>& children, Offer offer)
{
    // Children are asked in list order and the first to answer true ends the search, so later ones
    // don't see the event. An empty list answers false.
    for (const auto& child : children)
        if (offer(*child))
            return true;
    return false;
}

} // namespace

bool TAnimFileObject::OnMouseDown(const TMouseRecord& mouse)
{
    return FirstChildTaking(mChildren, [&](TObject& c) { return c.OnMouseDown(mouse); });
}

bool TAnimFileObject::OnMouseMove(const TMouseRecord& mouse, bool& claimed)
{
    return FirstChildTaking(mChildren, [&](TObject& c) { return c.OnMouseMove(mouse, claimed); });
}

bool TAnimFileObject::OnMouseUp(const TMouseRecord& mouse)
{
    return FirstChildTaking(mChildren, [&](TObject& c) { return c.OnMouseUp(mouse); });
}

bool TAnimFileObject::AcceptsDrop(int arg)
{
    return FirstChildTaking(mChildren, [&](TObject& c) { return c.AcceptsDrop(arg); });
}

// ---- TFocuserObject --------------------------------------------------------

void TFocuserObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    // The loaded alpha becomes the target of the fade in, and the object itself begins fully
    // transparent.
    mShownAlpha = alpha;
    alpha = 0.0f;
    mTime = XmlGetFloat(element, "time", mTime);
    mFade.snapEqual = true;
    mFade.SetValue(0.0f);
}

void TFocuserObject::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
    mFade.snapEqual = true;
    // Fades from the present value, so a Start in mid-fade causes no jump. The toggle flips at the
    // end of a fade, so such a Start keeps the same direction but takes the full time again. With
    // a shown alpha of 0.8, finished runs alternate between 0.8 and 0.
    mFade.Start(mFade.current, mToggle ? mShownAlpha : 0.0f, std::fabs(mTime), true);
}

bool TFocuserObject::Update(float dt)
{
    if (mFade.running) {
        const bool done = mFade.Update(dt);
        SetAlpha(mFade.current);
        if (done)
            mToggle = !mToggle;
    }
    TObject::Update(dt);
    return false;
}

void TFocuserObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    // Stored as a whole number of thousandths: 800 is read back as 0.8.
    buffer.WriteInt(FloatToThousandths(mFade.current));
    buffer.WriteByte(mToggle ? 1 : 0);
    buffer.WriteByte(mFade.running ? 1 : 0);
}

void TFocuserObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mFade.snapEqual = true;
    mFade.SetValue(static_cast<float>(buffer.ReadInt()) / 1000.0f);
    mToggle = buffer.ReadByte() != 0;
    // A fade saved while running is taken up again once its value and direction are in place. The
    // time it had left isn't saved.
    if (buffer.ReadByte() != 0)
        Activate();
}

// ---- TFlexibleObject -------------------------------------------------------

void TFlexibleObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mTime = XmlGetFloat(element, "time", mTime);
    mFlexTween.snapEqual = true;
    // Sets the tween to the present factor without starting it, so Update leaves the image alone
    // until SetScaleXY.
    mFlexTween.SetValue(mFlex);
}

void TFlexibleObject::OnShow()
{
    TObject::OnShow();
    if (mBaseTaken) {
        // A later show stands the image back on the rectangle taken first,
        // so repeated shows can't move it.
        mFlexTween.SetValue(1.0f);
        ApplyFlex(1.0f);
    } else if (mImage) {
        // The rectangle all later stretching is measured from. Without an image nothing is taken,
        // and the next show tries again.
        mBase[0] = static_cast<int>(x);
        mBase[1] = static_cast<int>(y);
        mBase[2] = mImage->GetWidth();
        mBase[3] = mImage->GetHeight();
        for (int i = 0; i < 4; ++i)
            mCurrentRect[i] = mBase[i];
        mBaseTaken = true;
    }
    mFlex = 1.0f;
}

void TFlexibleObject::SetScaleXY(float value, float time)
{
    mFlexTween.snapEqual = true;
    // A negative time stands for the object's own "time" value. The tween starts from the factor
    // last applied, so a call during a stretch continues from there.
    mFlexTween.Start(mFlex, value, time < 0.0f ? mTime : time, true);
    // Update applies the factor only while the tween runs, so one that is done at once must be
    // applied here.
    if (mFlexTween.done)
        ApplyFlex(value);
}

bool TFlexibleObject::Update(float dt)
{
    if (mFlexTween.running) {
        mFlexTween.Update(dt);
        ApplyFlex(mFlexTween.current);
    }
    return false;
}

void TUDFlexibleObject::ApplyFlex(float factor)
{
    if (!mImage)
        return;
    mFlex = factor;
    // Measured from the base height rather than the current one, so repeated calls don't compound.
    const int h = HeightFor(factor);
    mImage->SetScaleXY(1.0f, factor);
    scaleX = 1.0f;
    scaleY = factor;
    // Keeps the bottom edge in place while the top moves: a base at y 100 with height 200 and
    // factor 0.5 gives height 100 and top 200, and the bottom stays at 300.
    const int top = mBase[1] + mBase[3] - h;
    SetPosition(static_cast<float>(mBase[0]), static_cast<float>(top), true);
    mCurrentRect[0] = mBase[0];
    mCurrentRect[1] = top;
    mCurrentRect[2] = mImage->GetWidth();
    mCurrentRect[3] = h;
}

float TUDFlexibleObject::FactorFor(int h) const
{
    return h != 0 ? static_cast<float>(mBase[3]) / static_cast<float>(h) : 0.0f;
}

int TUDFlexibleObject::HeightFor(float factor) const
{
    // The fraction is dropped: a base height of 75 at factor 0.5 gives 37.
    return static_cast<int>(static_cast<float>(mBase[3]) * factor);
}
