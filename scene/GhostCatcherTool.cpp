/*
 * Runs a held tool from its XML description to its drawing. LoadFromXml stores picture names and
 * offsets, and LoadResources then turns the names into images, so it must come second. OnApply
 * starts a finger timer, a glow pulse, a video and an optional burst together; Update advances
 * them and the two draw methods show their state. OnTake and StopEffects both cut the glow, burst
 * and video short.
 */
#include "scene/GhostCatcherTool.h"

#include "engine/files/Xml.h"

#include <tinyxml.h>

namespace {

// The video's showings are practically unlimited.
constexpr int kCatcherShowings = 10000000;
// How long the finger stays hidden after a use, in the unit of the dt given to Update.
constexpr float kFingerSeconds = 0.5f;
constexpr float kGlowPhaseSeconds = 0.3f;
// The burst falls this far below the point of use.
constexpr int kBurstDrop = 250;
// Eye records read from one element, at most.
constexpr int kMaxEyes = 64;

std::string InFolder(const std::string& folder, const std::string& name)
{
    // No separator is inserted: folder "textures/tools/a/" with name "eye" gives
    // "textures/tools/a/eye", so the folder must bring its own trailing slash. An empty name stays
    // empty and doesn't turn into a bare folder path.
    return name.empty() || folder.empty() ? name : folder + name;
}

} // namespace

TGhostCatcherTool::TGhostCatcherTool()
{
    // No use is in progress yet, so the timer starts out finished.
    mFingerTimer.done = true;
    mVideo.mShowingLimit = kCatcherShowings;
    mVideo.mStretch = false;
    mVideo.mWithAlpha = true;
}

TGhostCatcherTool::~TGhostCatcherTool() = default;

void TGhostCatcherTool::LoadFromXml(const TiXmlElement* element)
{
    TTool::LoadFromXml(element);
    if (!element)
        return;
    std::string folder = XmlGetString(element, "folder");
    // An empty folder stays empty, which makes InFolder leave the picture names exactly as written
    // in the XML.
    if (!folder.empty())
        folder = "textures/tools/" + folder;
    mShapeName = InFolder(folder, XmlGetString(element, "shape"));
    mTargetName = InFolder(folder, XmlGetString(element, "target"));
    mFingerName = InFolder(folder, XmlGetString(element, "finger"));
    mGlowName = InFolder(folder, XmlGetString(element, "glow"));
    mFingerX = XmlGetInt(element, "fingerx", 0);
    mFingerY = XmlGetInt(element, "fingery", 0);
    mFinger.SetPosition(mFingerX, mFingerY, false);
    mEyeX = XmlGetInt(element, "eyex", 0);
    mEyeY = XmlGetInt(element, "eyey", 0);
    mGlowX = XmlGetInt(element, "glowx", 0);
    mGlowY = XmlGetInt(element, "glowy", 0);
    // Loading again replaces the eyes and doesn't add to them.
    mEyes.clear();
    // The size test runs before each record is read, so a 65th eye element is ignored.
    for (const TiXmlElement* child = element->FirstChildElement("eye");
         child && static_cast<int>(mEyes.size()) < kMaxEyes; child = child->NextSiblingElement("eye")) {
        auto eye = std::make_unique<TCatcherEye>();
        eye->name = InFolder(folder, XmlGetString(child, "name"));
        eye->x = XmlGetInt(child, "x", 0);
        eye->y = XmlGetInt(child, "y", 0);
        mEyes.push_back(std::move(eye));
    }
    mVideoX = XmlGetInt(element, "videox", 0);
    mVideoY = XmlGetInt(element, "videoy", 0);
    mVideo.mTextureName = InFolder(folder, XmlGetString(element, "video"));
    mVideo.mShowingLimit = kCatcherShowings;
    mVideo.mStretch = false;
    mVideo.mWithAlpha = true;
    mRunEffect = XmlGetBool(element, "runeffect", false);
}

void TGhostCatcherTool::LoadResources()
{
    if (mResourcesLoaded)
        return;
    TTool::LoadResources();
    // The shape's alpha is the lens through which ghosts are seen.
    mShape.SetHitTestedImage(mShapeName);
    mTarget.SetImage(mTargetName);
    mFinger.SetImage(mFingerName);
    mGlow.SetImage(mGlowName);
    for (const auto& eye : mEyes)
        eye->image.SetImage(eye->name);
    mVideo.LoadResources();
}

// Frees the pictures but keeps the names, offsets and eye records, which a later LoadResources
// needs.
void TGhostCatcherTool::UnloadResources()
{
    TTool::UnloadResources();
    for (StaticImage* image : {&mShape, &mTarget, &mFinger, &mGlow})
        image->FreeImage();
    for (const auto& eye : mEyes)
        eye->image.FreeImage();
    mVideo.UnloadResources();
}

void TGhostCatcherTool::EndVideo()
{
    // The finished flag is set before the end handler runs, so that handler already sees a
    // finished video.
    mVideo.mFinished = true;
    mVideo.OnVideoEnd();
}

void TGhostCatcherTool::OnTake()
{
    mCatchEffect.reset();
    mFinger.SetVisible(true);
    mFingerHidden = 0;
    mFingerTimer = Tween();
    mFingerTimer.done = true;
    mGlowPulse = BlinkValue();
    EndVideo();
}

void TGhostCatcherTool::OnApply(int x, int y, int step)
{
    TTool::OnApply(x, y, step);
    mFingerTimer = Tween();
    // Update shows the finger again when this tween reports its end.
    mFingerTimer.Start(0.0f, 1.0f, kFingerSeconds, true);
    // 0 up to 1 and back to 0, then it stops.
    mGlowPulse = BlinkValue();
    mGlowPulse.Start(0.0f, 1.0f, 1.0f, kGlowPhaseSeconds, 1);
    // Set after Start so that these durations are the ones in force: 0.3 up, no time in the two
    // middle phases, 0.3 down, about 0.6 in all.
    mGlowPulse.phaseDurations = {kGlowPhaseSeconds, 0.0f, 0.0f, kGlowPhaseSeconds};
    mFinger.SetVisible(false);
    mFingerHidden = 1;
    mTargetAlpha = 0.0f;
    // The draw code uses this as a one-based index, so with three eyes the eye at index 2 is
    // drawn. With no eyes it is 0 and none is drawn.
    mLitEyes = static_cast<int>(mEyes.size());
    // A use at (100, 200) makes an effect from there to (100, 450). Assigning a new one destroys a
    // burst still running from an earlier use.
    if (mRunEffect)
        mCatchEffect = std::make_unique<TEffectCatchGhostFull>(x, y, x, y + kBurstDrop);
    // The previous showing is ended and its resources dropped before the new start, so repeated
    // uses don't overlap.
    EndVideo();
    mVideo.UnloadResources();
    mVideo.Start(0, 0, 0);
    // The frame size is only used once there is a frame texture. A 200 by 100 frame used at (400,
    // 300) is placed at (300, 250), which centres it on the point.
    if (!mVideo.FrameTexture().IsEmpty()) {
        const int w = mVideo.FrameWidth();
        const int h = mVideo.FrameHeight();
        mVideo.SetPosition(static_cast<float>(x - w / 2), static_cast<float>(y - h / 2), true);
    }
}

void TGhostCatcherTool::StopEffects()
{
    TTool::StopEffects();
    mTargetAlpha = 0.0f;
    mFingerHidden = 0;
    mGlowPulse = BlinkValue();
    mCatchEffect.reset();
    EndVideo();
}

void TGhostCatcherTool::Update(float dt)
{
    TTool::Update(dt);
    // The flag is tested first, so the timer only advances while the finger is hidden.
    if (mFingerHidden == 1 && mFingerTimer.Update(dt)) {
        mFinger.SetVisible(true);
        mFingerHidden = 0;
    }
    mGlowPulse.Update(dt);
    mGlow.SetAlpha(mGlowPulse.Value());
    // A true result means the burst is over, and it is destroyed at once.
    if (mCatchEffect && mCatchEffect->Update(dt))
        mCatchEffect.reset();
    mVideo.Update(dt);
}

void TGhostCatcherTool::DrawAtPoint(float x, float y, float c, float d)
{
    TTool::DrawAtPoint(x, y, c, d);
    // The video and the burst keep the place given in OnApply, while the target below follows the
    // x and y of this call.
    mVideo.Draw(1.0f);
    if (mCatchEffect)
        mCatchEffect->DrawEffect();
    const ToolPoint hotspot = GetHotspot();
    mTarget.SetPosition(x + static_cast<float>(hotspot.x), y + static_cast<float>(hotspot.y), true);
    mTarget.SetAlpha(mTargetAlpha);
    mTarget.Draw(1.0f);
}

void TGhostCatcherTool::DrawOverlayAtPoint(float x, float y, float c, float d)
{
    TTool::DrawOverlayAtPoint(x, y, c, d);
    if (mFinger.IsVisible()) {
        // The position is worked out anew from the stored offset on each draw, so the finger
        // follows the tool without drift.
        mFinger.SetPosition(x + static_cast<float>(mFingerX), y + static_cast<float>(mFingerY), false);
        mFinger.SetAlpha(1.0f);
        mFinger.Draw(1.0f);
    }
    mGlow.SetPosition(x + static_cast<float>(mGlowX), y + static_cast<float>(mGlowY), false);
    mGlow.Draw(1.0f);
    // Guards the index below: 0 means no eye is lit, and a reload may have left fewer eyes than
    // the stored number.
    if (mLitEyes >= 1 && mLitEyes <= static_cast<int>(mEyes.size())) {
        TCatcherEye& eye = *mEyes[static_cast<size_t>(mLitEyes - 1)];
        // Two offsets add up: with x 100, a row offset of 10 and an eye offset of 5, the eye is
        // drawn at 115.
        eye.image.SetPosition(static_cast<float>(mEyeX + eye.x) + x, static_cast<float>(mEyeY + eye.y) + y, false);
        eye.image.Draw(1.0f);
    }
}
