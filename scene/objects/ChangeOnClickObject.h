#pragma once
// Image changers: objects that change the picture they show on each click
// (TChangeOnClickObject), each time they are started (TChangeOnActivateObject)
// or by a soft blend in and out (TBlendingObject); a strip of pictures that
// slides like a wheel (TSlideImageRotator); and two parents that report their
// after-event reactions once every changer shows its wanted picture.
#include "engine/draw/AlphaStaticImage.h"
#include "engine/motion/BlinkValue.h"
#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"
#include "scene/objects/ContainerObjects.h"

#include <memory>
#include <vector>

class TChangeOnClickObject : public TObject
{
public:
    int GetKind() const override { return 70; }
    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    bool OnMouseDown(const TMouseRecord& mouse) override;
    void LoadResources() override;
    void UnloadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    bool HitTest(int px, int py) override;

    // The shown picture's index; -1 without pictures.
    int CurrentIndex() const { return mCurrent; }
    bool IsCorrect() const { return mCurrent >= 0 && mCurrent == mCorrectIndex; }
    int PictureCount() const { return static_cast<int>(mPictures.size()); }

    int mCorrectIndex = 0;
    float mFadeTime = 0.2f;
    std::vector<std::unique_ptr<AlphaStaticImage>> mPictures;
    int mCurrent = -1;
    int mPrevious = -1;
};

class TChangeOnClickParentObject : public TTransparentObject
{
public:
    int GetKind() const override { return 71; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    // Every click changer among the children shows its correct picture (true
    // without any).
    bool AllCorrect() const;
};

class TChangeOnActivateObject : public TObject
{
public:
    int GetKind() const override { return 76; }
    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    void LoadResources() override;
    void UnloadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void Start(int step, int px, int py) override;

    int CurrentIndex() const { return mCurrent; }
    // The picture a change under way comes to rest on.
    int RestingIndex() const;

    float mFadeTime = 0.1f;
    std::vector<std::unique_ptr<AlphaStaticImage>> mPictures;
    int mCurrent = -1;

private:
    // Goes on with a change loaded under way; the current picture is the
    // resting one.
    void ResumeFade(float from, float to, float elapsed);
};

class TChangeOnActivateParentObject : public TObject
{
public:
    int GetKind() const override { return 77; }
    bool Update(float dt) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void OnLoaded() override;
    // Watched changer i shows "idxs"[i] for every i; false without changers
    // or when "idxs" does not name a picture for each of them.
    bool AllMatch() const;

    std::vector<int> mWantedIndices;
    std::vector<TChangeOnActivateObject*> mWatched; // not owned
};

class TBlendingObject : public TObject
{
public:
    int GetKind() const override { return 63; }
    bool Update(float dt) override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void OnShow() override;
    void OnHide() override;
    void Start(int step, int px, int py) override;

    bool mOnShow = false;
    float mTime = 2.0f;
    BlinkValue mBlend;
};

// Told when a slide rotator has come to rest on a picture.
class TSlideRotatorListener
{
public:
    virtual ~TSlideRotatorListener() = default;
    virtual void OnRotatorChanged() {}
};

class TSlideImageRotator : public TObject
{
public:
    TSlideImageRotator();
    int GetKind() const override { return 43; }
    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    bool OnMouseDown(const TMouseRecord& mouse) override;
    void LoadResources() override;
    void UnloadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;

    // Shows picture i at once; false (nothing changes) outside the strip.
    bool ShowPicture(int i);
    // Starts the slide to the next picture (winding back from the last);
    // false while a slide runs.
    bool SlideNext();
    int CurrentPicture() const { return mCurrentPicture; }
    bool IsSliding() const { return mSliding; }

    StaticImage mSlideImage;
    float mSlideTime = 0.15f;
    Tween mSlide;
    int mSource[4] = {0, 0, 0, 0};
    int mCurrentPicture = 0;
    int mPictureCount = 0;
    bool mSliding = false;
    TSlideRotatorListener* mRotatorListener = nullptr; // not owned

private:
    void ApplySource();
    void FinishSlide();
    // Holds the source rectangle and the picture count to what the saved
    // state keeps (16 bits each, and so every picture's top); logged.
    void HoldToSavedRange();
};
