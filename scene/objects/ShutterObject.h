#pragma once
// A shutter that opens in two timed stages when started: it slides to the
// left, then its ball (the frame-animated descendant "sh_ball") plays while it
// moves down. The end of each stage is reported as an event step: 1 after the
// slide, 0 after the ball.
#include "engine/motion/MoveTween.h"
#include "scene/Object.h"

class TCadrObject;

class TShutterObject : public TObject
{
public:
    bool Update(float dt) override;
    int GetKind() const override { return 34; }
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void OnShow() override;
    void Start(int step, int px, int py) override;
    bool IsMovable() const override { return true; }

    // The frame-animated descendant "sh_ball", of any frame-sheet class.
    TCadrObject* mBall = nullptr; // not owned
    MoveTween mMove;
    int mShutterOffset = 0;
    int mBallOffset = 0;
    // 0 idle, 1 opening, 2 ball moving, 3 open.
    int mState = 0;

private:
    void FindBall();
    // The ball stands where the second stage has brought it.
    void PlaceBall();
};
