#pragma once
// TCadrItemsObject: a frame animation made of its children, shown one at a
// time for a fixed time each, a given number of times through.
#include "engine/motion/Tween.h"
#include "scene/Object.h"

class TCadrItemsObject : public TObject
{
public:
    TCadrItemsObject();

    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    int GetKind() const override { return 19; }
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void OnFirstEnter() override;
    void Start(int step, int px, int py) override;
    void Stop(int step, int px, int py) override;

    // Shows the child at index and hides every other.
    void ShowOnly(int index);

    Tween mFrameTween;
    float mFrameTime = 0.0f;
    int mLoopCount = 1;
    int mCurrentChild = 0;
    int mLoopsDone = 0;
    bool mShowOnFirstEnter = true;
};
