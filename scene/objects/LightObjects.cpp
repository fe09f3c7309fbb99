/*
 * Animates how an object's image is shown, through its alpha or its window of texture coordinates.
 * The light chains random steps: when one ends, Update begins the next from the alpha just set.
 * The window is cut at whole coordinates so that each piece can be drawn as a plain source
 * rectangle of one texture. The spinning window only shifts its v bounds in Update and leaves the
 * cutting and drawing to the inherited code.
 */
#include "scene/objects/LightObjects.h"

#include "engine/draw/StaticImage.h"
#include "engine/files/Xml.h"

#include <cmath>
#include <cstdlib>

// The remainder runs from 0 to 32766, so the result stays below 1 whatever the range of rand.
float RandomFraction()
{
    return static_cast<float>(std::rand() % 32767) / 32767.0f;
}

// ---- TLightObject ----------------------------------------------------------

void TLightObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mStepSize = XmlGetFloat(element, "da", mStepSize);
    mLower = XmlGetFloat(element, "mina", mLower);
    mUpper = XmlGetFloat(element, "maxa", mUpper);
    mShortest = XmlGetFloat(element, "mint", mShortest);
    mLongest = XmlGetFloat(element, "maxt", mLongest);
    // Must follow the reads above, since the first step is built from these bounds and times.
    NewStep(alpha);
}

void TLightObject::NewStep(float a)
{
    // r1 places the target within a band mStepSize wide at the far bound, r2 picks the duration
    // and r3 the easing. With the default fields, alpha 1 heads for 0 to 0.2 and alpha 0 for 0.8
    // to 1.
    const float r1 = RandomFraction();
    const float r2 = RandomFraction();
    const float r3 = RandomFraction();
    // Above half the range's width it steps down, otherwise up.
    if (a > (mUpper - mLower) * 0.5f)
        mTarget = mLower + r1 * mStepSize;
    else
        mTarget = mUpper - mStepSize + r1 * mStepSize;
    mDuration = mShortest + r2 * (mLongest - mShortest);
    // k is the ratio of end speed to start speed, from 3 up to 5. The speeds below make the
    // distance come out exactly: from 0 to 1 in one second with k = 3, the start speed is 0.5 and
    // the acceleration 1, so halfway in time alpha is 0.375 and at the end 0.5 + 0.5 = 1.
    const float k = 3.0f + 2.0f * r3;
    mElapsed = 0.0f;
    mStartAlpha = mCurrent = a;
    if (mDuration > 0.0f) {
        mStartSpeed = (mTarget - a) * 2.0f / ((k + 1.0f) * mDuration);
        mAcceleration = (mStartSpeed * k - mStartSpeed) / mDuration;
    } else {
        // A step without time reaches its target on the next update.
        mDuration = 0.0f;
        mStartSpeed = mAcceleration = 0.0f;
    }
    mStepping = true;
}

bool TLightObject::Update(float dt)
{
    TObject::Update(dt);
    if (mStepping) {
        mElapsed += dt;
        mStepping = mElapsed < mDuration;
        // The last update takes the target itself rather than the formula, which would overshoot
        // when dt runs past the duration.
        mCurrent = mStepping ? mStartSpeed * mElapsed + mStartAlpha + mAcceleration * mElapsed * mElapsed * 0.5f
                             : mTarget;
        SetAlpha(mCurrent);
        if (!mStepping)
            NewStep(alpha);
    }
    return false;
}

// ---- TUVObject -------------------------------------------------------------

void TUVObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mU1 = XmlGetFloat(element, "u1", mU1);
    mV1 = XmlGetFloat(element, "v1", mV1);
    mU2 = XmlGetFloat(element, "u2", mU2);
    mV2 = XmlGetFloat(element, "v2", mV2);
}

namespace {

// a, every whole number strictly between a and b, then b. The window is
// bounded so that a damaged room can't ask for millions of pieces, and the
// whole numbers are counted, not stepped to: from 2^24 on a float no longer
// changes by 1.
std::vector<float> Cuts(float a, float b)
{
    constexpr double kMaxRepeats = 64.0;
    std::vector<float> cuts{a};
    double end = b;
    // The negated test also catches a width that is not a number.
    if (!(end - a <= kMaxRepeats))
        end = static_cast<double>(a) + kMaxRepeats;
    // The first whole number above a, even when a is whole itself. For 0.25 to 2.5 it is 1 and the
    // count is 2, giving the cuts 0.25, 1, 2 and 2.5.
    const double first = std::floor(static_cast<double>(a)) + 1.0;
    const int count = end > first ? static_cast<int>(std::ceil(end - first)) : 0;
    for (int i = 0; i < count; ++i) {
        const double c = first + i;
        // A cut within a millionth of the end is dropped, as it would leave a sliver of a piece.
        if (c < end && end - c >= 0.000001)
            cuts.push_back(static_cast<float>(c));
    }
    cuts.push_back(static_cast<float>(end));
    return cuts;
}

} // namespace

std::vector<TUVCell> TUVObject::Cells() const
{
    std::vector<TUVCell> cells;
    // An empty, reversed or non-numeric window gives no cells, so nothing is drawn.
    if (!(mU1 < mU2 && mV1 < mV2))
        return cells;
    const std::vector<float> us = Cuts(mU1, mU2);
    const std::vector<float> vs = Cuts(mV1, mV2);
    for (size_t i = 0; i + 1 < us.size(); ++i)
        for (size_t j = 0; j + 1 < vs.size(); ++j)
            cells.push_back(TUVCell{us[i], vs[j], us[i + 1], vs[j + 1]});
    return cells;
}

void TUVObject::Draw(float parentAlpha)
{
    (void)parentAlpha;
    if (!visible || !mImage || !mImage->GetTexture())
        return;
    const float w = static_cast<float>(mImage->GetTexture()->Width());
    const float h = static_cast<float>(mImage->GetTexture()->Height());
    const float px = static_cast<float>(static_cast<int>(mImage->GetX()));
    const float py = static_cast<float>(static_cast<int>(mImage->GetY()));
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (const TUVCell& cell : Cells()) {
        // Subtracting the floor moves the piece into the first repeat: 1.25 starts at a quarter of
        // the width, and -0.5 at half.
        mImage->SetSourceRect((cell.u1 - std::floor(cell.u1)) * w, (cell.v1 - std::floor(cell.v1)) * h,
                              (cell.u2 - cell.u1) * w, (cell.v2 - cell.v1) * h);
        const float dx = (cell.u1 - mU1) * w;
        const float dy = (cell.v1 - mV1) * h;
        // The piece's offset from the window's corner is turned by the angle, so the pieces stay
        // joined when the object is rotated.
        mImage->SetPosition(px + dx * c - dy * s, py + dy * c + dx * s, false);
        mImage->Draw(1.0f);
    }
    // The image is shared by all pieces, so its source rectangle and position are put back after
    // the loop.
    mImage->ClearSourceRect();
    mImage->SetPosition(px, py, false);
}

// ---- TUVSpinObject ---------------------------------------------------------

TUVSpinObject::TUVSpinObject()
{
    // Counting as done makes the first Update without a delay start the first spin.
    mSpin.done = true;
}

void TUVSpinObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TUVObject::LoadFromXml(element, folder);
    mPeriod = XmlGetFloat(element, "time", mPeriod);
    mStartDelay = XmlGetFloat(element, "stime", mStartDelay);
    mAscending = XmlGetBool(element, "asc", mAscending);
    // Update overwrites mV1 and mV2, so the loaded values are kept as the base and rounding errors
    // do not add up.
    mBaseV1 = mV1;
    mBaseV2 = mV2;
    if (mStartDelay > 0.0f)
        mDelayTimer.Start(mStartDelay);
}

void TUVSpinObject::NewSpin()
{
    // One whole unit of v is one texture height, so the jump back to 0 shows the same picture. The
    // sign of the period is dropped; only mAscending sets the direction.
    mSpin.Start(0.0f, mAscending ? 1.0f : -1.0f, std::fabs(mPeriod), true);
}

bool TUVSpinObject::Update(float dt)
{
    TObject::Update(dt);
    if (mDelayTimer.mActive) {
        mDelayTimer.Update(dt);
        if (!mDelayTimer.mActive)
            NewSpin();
    } else {
        mSpin.Update(dt);
        mV1 = mBaseV1 + mSpin.current;
        mV2 = mBaseV2 + mSpin.current;
        if (mSpin.done)
            NewSpin();
    }
    return false;
}
