#pragma once
// The spring launcher: the player pulls the spring handle down and lets go;
// the projectile flies up with a speed set by the pull, slows down and falls
// back onto the spring. Falling onto the moving target it rides along, and
// once the target has carried it past the release x it flies to the final
// point and the minigame is solved.
#include "engine/motion/MoveTween.h"
#include "scene/objects/BallShot.h"
#include "scene/objects/ContainerObjects.h"

#include <string>

class TSpringedObject;
class TUDFlexibleObject;

class TBallShooterObject : public TTransparentObject
{
public:
    static constexpr int kKind = 16;
    enum State
    {
        kWaiting,
        kReady,
        kFlying,
        kRiding,
        kFinishing
    };

    bool Update(float dt) override;
    int GetKind() const override { return kKind; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseMove(const TMouseRecord& mouse, bool& claimed) override;
    bool OnMouseUp(const TMouseRecord& mouse) override;
    bool AcceptsDrop(int arg) override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void OnShow() override;
    void OnEffectorDone(int channel) override;

    int GetState() const { return mState; }
    const TBallShot& Shot() const { return mShot; }
    TObject* Projectile() const { return mProjectile; }
    TObject* Target() const { return mTarget; }

private:
    bool IsComplete() const { return mTarget && mProjectile && mSpring && mHandle; }
    int RestTop() const;

    TObject* mTarget = nullptr;            // not owned
    TObject* mProjectile = nullptr;        // not owned
    TUDFlexibleObject* mSpring = nullptr;  // not owned
    TSpringedObject* mHandle = nullptr;    // not owned
    std::string mTargetId, mProjectileId, mHandleId, mSpringId;
    int mState = kWaiting;
    MoveTween mFinal;
    TBallShot mShot;
    int mRideX = 0, mRideY = 0;
    int mFinalX = 0, mFinalY = 0;
    int mReleaseX = 0;
    std::string mShotSound, mKickSound;
};
