#pragma once
// A scene object that steps through a list of frame pictures, each with its
// own position: a step jumps to the next frame or cross-fades to it, and in
// run mode the next step follows by itself after a delay.
#include "engine/draw/Point.h"
#include "engine/motion/Tween.h"
#include "scene/Object.h"

#include <memory>
#include <string>
#include <vector>

class StaticImage;

class TSwitcherObject : public TObject
{
public:
    TSwitcherObject();
    ~TSwitcherObject() override;

    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    int GetKind() const override { return 2; }
    void LoadResources() override;
    void UnloadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void OnShow() override;
    void Start(int step, int px, int py) override;
    void OnClickStep(int step, int px, int py) override;
    void ResetKind() override;
    void FreeContent() override;

    // Makes one picture per frame name: folder + name, or "textures/" + name
    // without a folder. Only the frame pictures are replaced.
    virtual void LoadFrames(const std::string& folder);

    void Step();
    void AdvanceNext();
    int FrameCount() const { return static_cast<int>(mFrameImages.size()); }

    int mRunMode = 1;
    int mLooped = 1;
    std::vector<std::unique_ptr<StaticImage>> mFrameImages;
    std::vector<std::string> mFrameNames;
    float mFadeTime = 0.0f;
    float mDelay = 0.0f;
    Tween mDelayTween;
    int mShownFrame = 0;
    int mNextFrame = 0;
    int mFrameCount = 0;
    std::vector<Point> mPositions;
    Tween mFadeTween;
    int mFading = 0;
    bool mStarted = false;
    bool mActivateOnShow = false;
    std::string mFolder;

private:
    void FreeFrames();
    // Stands at the shown frame's position, the children moved along.
    void PlaceAtShownFrame();
    StaticImage* Frame(int index) const;
};
