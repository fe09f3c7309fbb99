#pragma once
// The gun ball: once started it flies out to an end point, pauses, falls
// back towards its start and, landing on the moving barrier, rides it until
// the barrier reaches a given x; then it flies to the delivery point,
// disappears and reports.
#include "engine/motion/MoveTween.h"
#include "scene/Object.h"

#include <string>

class TGunBallObject : public TObject
{
public:
    enum State
    {
        kIdle,
        kFlyingOut,
        kPausing,
        kFallingBack,
        kRiding,
        kDelivering,
        kDone
    };

    bool Update(float dt) override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void Start(int step, int px, int py) override;

    int GetState() const { return mState; }
    TObject* Barrier() const { return mBarrier; }

private:
    void Fly(float toX, float toY, float seconds);
    bool OverlapsBarrier() const;
    void FindBarrier();

    int mStartX = 0, mStartY = 0;
    int mEndX = 0, mEndY = 0;
    std::string mBarrierId;
    TObject* mBarrier = nullptr; // not owned
    int mOffBoardX = 0;
    int mDeliveryX = 0, mDeliveryY = 0;
    MoveTween mFlight;
    float mPause = 0.0f;
    int mRideX = 0, mRideY = 0;
    int mState = kIdle;
};
