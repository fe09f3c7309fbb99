#pragma once
// TShakeEffector: shakes its object about its position (right, up,
// down-left, up-left and back, with random reach and timing) until stopped,
// then brings it back home.
#include "engine/motion/MoveTween.h"
#include "scene/Effector.h"

class TShakeEffector : public TEffector
{
public:
    // Return time after Stop, in seconds.
    static constexpr float kReturnTime = 0.2f;

    TShakeEffector() = default;

    void Update(float dt) override;
    // Takes the origin at once when started unbound and then bound.
    void SetTarget(DrawObject* target) override;
    void Start() override;
    void Stop() override;
    void Reset() override {}
    // A shake saved while it ran starts again when loaded.
    void LoadState(TBaseBuffer& buffer) override;
    std::unique_ptr<TEffector> Clone() const override;

    const MoveTween& Move() const { return mMove; }
    float OriginX() const { return mOriginX; }
    float OriginY() const { return mOriginY; }
    bool IsStopped() const { return mStopped; }

protected:
    TShakeEffector(const TShakeEffector& other) = default;

private:
    MoveTween mMove;
    bool mStopped = false;
    // Started before it had a target: the shake begins once it is bound.
    bool mWaitingForTarget = false;
    float mOriginX = 0.0f;
    float mOriginY = 0.0f;
};
