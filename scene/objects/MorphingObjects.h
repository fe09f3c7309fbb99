#pragma once
// Morphing kinds: a second picture laid over the object that fades between
// two alphas without end, with pauses between the fades; the double form
// fades the object's own image the other way; the second form cross-fades
// two pictures of its own.
#include "engine/draw/AlphaStaticImage.h"
#include "engine/app/Timer.h"
#include "engine/motion/Tween.h"
#include "engine/common/SharedPtr.h"
#include "scene/Object.h"

#include <string>

struct MorphPauses
{
    float first = 0.0f;
    float second = 0.0f;
    int next = 0;
};

class TMorphingObject : public TObject
{
public:
    TMorphingObject();
    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    int GetKind() const override { return 51; }
    void LoadResources() override;
    void UnloadResources() override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void Start(int step, int px, int py) override;
    bool HitTest(int px, int py) override;

    virtual void ResetMorph();
    virtual void StartMorph(bool up);
    virtual void StartMorphUp() { StartMorph(true); }

    const AlphaStaticImage& MorphImage() const { return mMorphImage; }

    AlphaStaticImage mMorphImage;
    TTimer mPauseTimer;
    float mMorphTime = 2.0f;
    SharedPtr<MorphPauses> mPauses;
    float mMinAlpha = 0.0f;
    float mMaxAlpha = 1.0f;
    int mScore = 0;
    // The picture's own place; -1 in either follows the object.
    int mMorphX = -1;
    int mMorphY = -1;

protected:
    void PlaceMorphImage();
};

class TDoubleMorphingObject : public TMorphingObject
{
public:
    bool Update(float dt) override;
    void ResetMorph() override;
    void StartMorph(bool up) override;
    void StartMorphUp() override { StartMorph(true); }

    Tween mOwnImageTween;
};

class TMorphingObject2 : public TObject
{
public:
    TMorphingObject2();
    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    int GetKind() const override { return 52; }
    void LoadResources() override;
    void UnloadResources() override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void Start(int step, int px, int py) override;
    bool HitTest(int px, int py) override;

    virtual void StartMorph(bool fadeIn);

    AlphaStaticImage mPictures[2];
    AlphaStaticImage* mCurrent = &mPictures[0];
    TTimer mPauseTimer;
    bool mRunning = true;
    float mMorphTime = 2.0f;
    float mPause = 1.0f;
    int mScore = 0;
    int mPlaces[2][2] = {{-1, -1}, {-1, -1}};

private:
    // The current picture has faded out: the other one fades in.
    void SwitchPicture();
};
