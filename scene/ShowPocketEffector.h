#pragma once
// TShowPocketEffector: zooms a pocket in from a point, or out towards it.
// The pocket that owns it writes the fields, then starts and binds it.
#include "engine/motion/MoveTween.h"
#include "engine/motion/Tween.h"
#include "scene/Effector.h"

class TShowPocketEffectorListener;

class TShowPocketEffector : public TEffector
{
public:
    TShowPocketEffector() = default;

    void Update(float dt) override;
    void Start() override;
    void Stop() override;
    void Reset() override {}
    std::unique_ptr<TEffector> Clone() const override;

    bool mClosing = false;
    MoveTween mMove;
    Tween mScaleX;
    Tween mScaleY;
    float mStartX = 0.0f;
    float mStartY = 0.0f;
    float mEndX = 0.0f;
    float mEndY = 0.0f;
    float mStartScaleX = 0.2f;
    float mStartScaleY = 0.2f;
    float mEndScaleX = 1.0f;
    float mEndScaleY = 1.0f;
    float mDuration = 0.3f;
    bool mDone = false;
    TShowPocketEffectorListener* mShowListener = nullptr; // not owned

protected:
    TShowPocketEffector(const TShowPocketEffector& other) = default;
};
