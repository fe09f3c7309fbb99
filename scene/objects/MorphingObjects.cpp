/*
 * Fades pictures back and forth between two alphas. In the first kind a finished fade either
 * starts a pause or at once the opposite fade, and because StartMorph is virtual, the double kind
 * runs a mirrored tween on the object's own image from the same trigger. The second kind keeps a
 * pointer to the current one of its two pictures: its fade-out also starts a timer, and when that
 * runs out the pointer switches and the other picture fades in. Both kinds pick the next fade from
 * the alpha a picture has reached, so loading has to set the starting alphas first.
 */
#include "scene/objects/MorphingObjects.h"

#include "engine/files/Log.h"
#include "engine/images/Texture.h"
#include "engine/work/WorkerWait.h"
#include "engine/files/Xml.h"
#include "scene/SceneCoordinate.h"

#include <algorithm>

namespace {

// An empty name means the object has no such picture, which is not an error and is not logged.
void LoadMorphPicture(StaticImage& picture, const std::string& textureName, bool boundsOnly, const std::string& owner)
{
    if (textureName.empty())
        return;
    {
        // The inner block ends the life of maps right after SetImage, so the setting does not
        // reach the check below.
        ScopedTextureMaps maps(!boundsOnly, false);
        picture.SetImage(textureName);
    }
    // A missing picture does not stop the load; it is only logged, and not even that once
    // QuitGaveUpLoads answers true.
    if (!picture.GetTexture() && !QuitGaveUpLoads())
        TLog::Instance()->Printf("morph object \"%s\": image \"%s\" not found", owner.c_str(), textureName.c_str());
}

bool InRect(int px, int py, int left, int top, int right, int bottom)
{
    // The right and bottom edges are outside: left 10 and right 20 accept 10 to 19, and a
    // rectangle of zero width accepts nothing.
    return px >= left && py >= top && px < right && py < bottom;
}

// A finished step of the pause timer: the timer is advanced by dt and
// answers true once its time has run out.
bool PauseRunOut(TTimer& timer, float dt)
{
    // Time beyond the duration is dropped: with duration 1.0, elapsed 0.9 and dt 0.3 the pause
    // ends at 1.2, and the extra 0.2 is not passed on to the fade that follows.
    timer.mElapsed += dt;
    if (timer.mElapsed >= timer.mDuration)
        timer.mActive = false;
    return timer.mElapsed >= timer.mDuration;
}

} // namespace

// ---- TMorphingObject -------------------------------------------------------

TMorphingObject::TMorphingObject()
{
    mActive = true;
}

void TMorphingObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    const std::string morphName = XmlGetString(element, "mname");
    mMorphImage.imageName = morphName.empty() ? std::string() : folder + morphName;
    mMorphTime = XmlGetFloat(element, "time", mMorphTime);
    mMinAlpha = XmlGetFloat(element, "min_alpha", mMinAlpha);
    mMaxAlpha = XmlGetFloat(element, "max_alpha", mMaxAlpha);
    const float first = XmlGetFloat(element, "pause", 0.0f);
    // Without "pause2" both pauses are equal, so a single "pause" value holds after every fade.
    const float second = XmlGetFloat(element, "pause2", first);
    mPauses = SharedPtr<MorphPauses>(new MorphPauses{first, second, 0});
    mMorphX = ScenePixel(XmlGetInt(element, "mx", mMorphX));
    mMorphY = ScenePixel(XmlGetInt(element, "my", mMorphY));
    PlaceMorphImage();
    mScore = XmlGetInt(element, "score", mScore);
    ResetMorph();
}

void TMorphingObject::PlaceMorphImage()
{
    if (mMorphX == -1 || mMorphY == -1)
        mMorphImage.SetPosition(static_cast<float>(static_cast<int>(GetX())),
                                static_cast<float>(static_cast<int>(GetY())), false);
    else
        mMorphImage.SetPosition(static_cast<float>(mMorphX), static_cast<float>(mMorphY), false);
}

void TMorphingObject::ResetMorph()
{
    // Only sets the resting alpha and starts no fade. LoadFromXml calls it after the alphas are
    // read, since it needs the final mMinAlpha.
    mMorphImage.SetAlpha(mMinAlpha);
}

void TMorphingObject::StartMorph(bool up)
{
    if (up)
        mMorphImage.StartFade(mMinAlpha, mMaxAlpha, mMorphTime);
    else
        mMorphImage.StartFade(mMaxAlpha, mMinAlpha, mMorphTime);
}

bool TMorphingObject::Update(float dt)
{
    TObject::Update(dt);
    if (!mActive)
        return false;
    mMorphImage.SetScaleXY(scaleX, scaleY);
    // The picture follows the object unless the room gives it a place.
    PlaceMorphImage();
    // While the pause runs, the picture's own Update is not reached, so its alpha stays where the
    // last fade left it.
    if (mPauseTimer.mActive) {
        // The alpha tells which end the last fade reached. The comparison is exact: only a picture
        // at mMinAlpha goes up, any other value goes down.
        if (PauseRunOut(mPauseTimer, dt))
            StartMorph(mMorphImage.alpha == mMinAlpha);
        return false;
    }
    if (mMorphImage.Update(dt)) {
        float pause = 0.0f;
        if (mPauses) {
            // The two pauses take turns, and the turn passes even when the pause is zero. With
            // pause 0 and pause2 3, the first finished fade turns round at once, the second waits
            // 3, the third turns round at once again.
            pause = mPauses->next == 0 ? mPauses->first : mPauses->second;
            mPauses->next = 1 - mPauses->next;
        }
        if (pause > 0.0f) {
            mPauseTimer.mDuration = pause;
            mPauseTimer.mElapsed = 0.0f;
            mPauseTimer.mActive = true;
        } else {
            StartMorph(mMorphImage.alpha == mMinAlpha);
        }
    }
    return false;
}

void TMorphingObject::Start(int step, int px, int py)
{
    // Read before the base's Start, which may change the flag. The constructor sets mActive, so a
    // start restarts the fade only on an object that was made inactive in between.
    const bool wasActive = mActive;
    TObject::Start(step, px, py);
    if (!wasActive)
        StartMorphUp();
}

void TMorphingObject::Draw(float parentAlpha)
{
    TObject::Draw(parentAlpha);
    if (visible)
        mMorphImage.Draw(parentAlpha);
}

void TMorphingObject::LoadResources()
{
    TObject::LoadResources();
    LoadMorphPicture(mMorphImage, mMorphImage.imageName, mBoundsOnly, name);
    // The picture lends its size only where the object still has none after the base has loaded,
    // so a size already set is kept.
    if (width == 0.0f && mMorphImage.GetWidth() > 0)
        width = static_cast<float>(mMorphImage.GetWidth());
    if (height == 0.0f && mMorphImage.GetHeight() > 0)
        height = static_cast<float>(mMorphImage.GetHeight());
}

void TMorphingObject::UnloadResources()
{
    TObject::UnloadResources();
    mMorphImage.FreeImage();
}

bool TMorphingObject::HitTest(int px, int py)
{
    // A hit must lie in both rectangles. With the object at 100 and 50 wide, and the picture at
    // 120 and 60 wide, only x from 120 to 149 counts.
    const int ox = static_cast<int>(x), oy = static_cast<int>(y);
    const int mx = static_cast<int>(mMorphImage.GetX()), my = static_cast<int>(mMorphImage.GetY());
    return InRect(px, py, ox, oy, ox + GetWidth(), oy + GetHeight()) &&
           InRect(px, py, mx, my, mx + mMorphImage.GetWidth(), my + mMorphImage.GetHeight());
}

// ---- TDoubleMorphingObject -------------------------------------------------

void TDoubleMorphingObject::ResetMorph()
{
    TMorphingObject::ResetMorph();
    // The own image rests at the opposite end from the laid-over picture: one at mMaxAlpha, the
    // other at mMinAlpha.
    mOwnImageTween.snapEqual = true;
    mOwnImageTween.SetValue(mMaxAlpha);
    if (mImage)
        mImage->SetAlpha(mMaxAlpha);
}

void TDoubleMorphingObject::StartMorph(bool up)
{
    TMorphingObject::StartMorph(up);
    mOwnImageTween.snapEqual = true;
    // Same length, swapped ends: with alphas 0.2 and 1.0 the picture rises from 0.2 to 1.0 while
    // the own image falls from 1.0 to 0.2.
    if (up)
        mOwnImageTween.Start(mMaxAlpha, mMinAlpha, mMorphTime, true);
    else
        mOwnImageTween.Start(mMinAlpha, mMaxAlpha, mMorphTime, true);
}

bool TDoubleMorphingObject::Update(float dt)
{
    TMorphingObject::Update(dt);
    mOwnImageTween.Update(dt);
    // The tween's value is written again on each update, so an image that did not exist yet at
    // ResetMorph still gets the right alpha.
    if (mImage)
        mImage->SetAlpha(mOwnImageTween.current);
    return false;
}

// ---- TMorphingObject2 ------------------------------------------------------

TMorphingObject2::TMorphingObject2() = default;

void TMorphingObject2::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    const char* const names[2] = {"mname1", "mname2"};
    for (int i = 0; i < 2; ++i) {
        const std::string file = XmlGetString(element, names[i]);
        mPictures[i].imageName = file.empty() ? std::string() : folder + file;
    }
    mMorphTime = XmlGetFloat(element, "time", mMorphTime);
    mPause = XmlGetFloat(element, "pause", mPause);
    mScore = XmlGetInt(element, "score", mScore);
    mRunning = XmlGetBool(element, "active", mRunning);
    const char* const places[2][2] = {{"x1", "y1"}, {"x2", "y2"}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            mPlaces[i][j] = ScenePixel(XmlGetInt(element, places[i][j], mPlaces[i][j]));
    mPictures[0].SetAlpha(1.0f);
    mPictures[1].SetAlpha(0.0f);
    for (int i = 0; i < 2; ++i) {
        // A -1 in either coordinate takes the object's place, but only once, here at load. Unlike
        // the first kind, Update does not place the pictures again.
        if (mPlaces[i][0] == -1 || mPlaces[i][1] == -1)
            mPictures[i].SetPosition(static_cast<float>(static_cast<int>(GetX())),
                                     static_cast<float>(static_cast<int>(GetY())), false);
        else
            mPictures[i].SetPosition(static_cast<float>(mPlaces[i][0]), static_cast<float>(mPlaces[i][1]), false);
    }
    if (mRunning)
        StartMorph(false);
}

void TMorphingObject2::StartMorph(bool fadeIn)
{
    if (fadeIn) {
        mCurrent->StartFade(0.0f, 1.0f, mMorphTime);
        return;
    }
    mCurrent->StartFade(1.0f, 0.0f, mMorphTime);
    // The pause counts from the start of the fade-out, not from its end. With time 2 and pause 1
    // the other picture starts to appear at 1, when this one is half gone; with pause 5 neither
    // shows between 2 and 5.
    if (mPause > 0.0f) {
        mPauseTimer.mDuration = mPause;
        mPauseTimer.mElapsed = 0.0f;
        mPauseTimer.mActive = true;
    }
}

void TMorphingObject2::SwitchPicture()
{
    // The old picture may still be fading out here; it finishes by itself, because Update advances
    // both pictures and not just the current one.
    mCurrent = mCurrent == &mPictures[0] ? &mPictures[1] : &mPictures[0];
    StartMorph(true);
}

bool TMorphingObject2::Update(float dt)
{
    TObject::Update(dt);
    if (mPauseTimer.mActive && PauseRunOut(mPauseTimer, dt))
        SwitchPicture();
    // A picture resting at full alpha starts fading out, so "active" 0 only
    // holds the first fade-out back until the first update. Without a pause
    // the timer never runs: the first picture fades out once and the
    // pictures rest.
    for (AlphaStaticImage& picture : mPictures)
        if (picture.Update(dt) && picture.alpha == 1.0f)
            StartMorph(false);
    return false;
}

void TMorphingObject2::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
    mRunning = true;
    StartMorph(false);
}

void TMorphingObject2::LoadResources()
{
    TObject::LoadResources();
    for (AlphaStaticImage& picture : mPictures)
        LoadMorphPicture(picture, picture.imageName, mBoundsOnly, name);
    // The object takes its place and size from the first picture alone, so this must come after
    // the pictures are loaded.
    x = baseX = static_cast<float>(static_cast<int>(mPictures[0].GetX()));
    y = baseY = static_cast<float>(static_cast<int>(mPictures[0].GetY()));
    width = static_cast<float>(mPictures[0].GetWidth());
    height = static_cast<float>(mPictures[0].GetHeight());
}

void TMorphingObject2::UnloadResources()
{
    TObject::UnloadResources();
    for (AlphaStaticImage& picture : mPictures)
        picture.FreeImage();
}

bool TMorphingObject2::HitTest(int px, int py)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < 2; ++i) {
        const AlphaStaticImage& p = mPictures[i];
        const int l = static_cast<int>(p.GetX()), t = static_cast<int>(p.GetY());
        const int r = l + p.GetWidth(), b = t + p.GetHeight();
        // The first picture seeds the bounds, so the zeros above don't stretch them to the origin.
        // The result is one box around both pictures: with pictures at 0 to 50 and 100 to 150, a
        // press at 75 in the gap hits too.
        left = i == 0 ? l : std::min(left, l);
        top = i == 0 ? t : std::min(top, t);
        right = i == 0 ? r : std::max(right, r);
        bottom = i == 0 ? b : std::max(bottom, b);
    }
    return InRect(px, py, left, top, right, bottom);
}

void TMorphingObject2::Draw(float parentAlpha)
{
    if (!visible)
        return;
    TObject::Draw(parentAlpha);
    for (AlphaStaticImage& picture : mPictures)
        picture.Draw(parentAlpha);
}
