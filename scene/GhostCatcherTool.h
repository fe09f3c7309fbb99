#pragma once
// TGhostCatcherTool: the special tool the player moves over the scene to
// reveal and catch ghosts. Held, it is drawn at the cursor as a device with a
// pointing finger, a pulsing glow and a row of eye lamps; applied, it plays
// its own video at the point of use, lights its eyes, hides the finger for
// half a second and may burst into green sparkle trails.
#include "engine/motion/BlinkValue.h"
#include "engine/draw/StaticImage.h"
#include "scene/CatchGhostEffect.h"
#include "scene/Tool.h"
#include "scene/objects/VideoObject.h"

#include <memory>
#include <string>
#include <vector>

struct TCatcherEye
{
    StaticImage image;
    std::string name;
    int x = 0;
    int y = 0;
};

class TGhostCatcherTool : public TTool
{
public:
    TGhostCatcherTool();
    ~TGhostCatcherTool() override;

    int GetKind() const override { return kKindGhostCatcher; }
    void OnTake() override;
    void OnApply(int x, int y, int step) override;
    void StopEffects() override;
    void Update(float dt) override;
    void DrawAtPoint(float x, float y, float c, float d) override;
    void DrawOverlayAtPoint(float x, float y, float c, float d) override;
    void LoadFromXml(const TiXmlElement* element) override;
    void LoadResources() override;
    void UnloadResources() override;

    // The lens through which rooms show ghosts and infrared objects: the
    // shape image.
    const StaticImage& ViewImage() const { return mShape; }
    bool IsFingerHidden() const { return mFingerHidden != 0; }
    TEffectCatchGhostFull* CatchEffect() const { return mCatchEffect.get(); }
    TVideoObject& Video() { return mVideo; }

    StaticImage mShape, mTarget, mFinger, mGlow;
    std::string mShapeName, mTargetName, mFingerName, mGlowName;
    int mFingerX = 0;
    int mFingerY = 0;
    float mTargetAlpha = 0.0f;
    Tween mFingerTimer;
    BlinkValue mGlowPulse;
    int mFingerHidden = 0;
    std::vector<std::unique_ptr<TCatcherEye>> mEyes;
    int mLitEyes = 0;
    int mEyeX = 0, mEyeY = 0, mGlowX = 0, mGlowY = 0;
    std::unique_ptr<TEffectCatchGhostFull> mCatchEffect;
    TVideoObject mVideo;
    int mVideoX = 0, mVideoY = 0;
    bool mRunEffect = false;

private:
    // Ends the tool's own showing.
    void EndVideo();
};
