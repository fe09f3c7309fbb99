#pragma once
// Spinners: reels that show one picture of a list through a window and roll
// to the previous picture when clicked (TSpinnerObject); a sequence that
// reports and locks its spinners once each shows its correct picture
// (TSpinnerSequenceObject); and an echo that mirrors one spinner's position
// with pictures of its own (TSpinnerEchoObject).
#include "engine/draw/ClippingImage.h"
#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"
#include "scene/objects/ContainerObjects.h"

#include <memory>
#include <string>
#include <vector>

class TSpinnerObject : public TObject
{
public:
    TSpinnerObject();
    void Draw(float parentAlpha) override { (void)parentAlpha; DrawReel(); }
    bool Update(float dt) override;
    int GetKind() const override { return 72; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    void LoadResources() override;
    void UnloadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    bool HitTest(int px, int py) override;

    virtual void DrawReel();

    void Roll();
    // The picture rolling out while a roll runs, else the one shown; -1
    // without pictures.
    int PositionIndex() const { return mPrevious >= 0 ? mPrevious : mCurrent; }
    bool IsRolling() const { return mRoll.running; }

    int mDy = 0;
    float mTime = 0.2f;
    Tween mRoll;
    std::vector<std::unique_ptr<TClippingImage>> mImages;
    int mCurrent = -1;
    int mPrevious = -1;

private:
    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(mImages.size()); }
    // Puts the pictures where the roll's value has them; ends the roll once
    // the tween is done.
    void PlaceRoll();
};

class TSpinnerSequenceObject : public TTransparentObject
{
public:
    bool Update(float dt) override;
    int GetKind() const override { return 73; }
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void OnLoaded() override;

    // Every spinner shows its correct picture (true without spinners); a
    // spinner with no entry in "correct" is never right.
    bool AllCorrect() const;
    void LockSpinners();

    std::vector<int> mCorrect;
    std::vector<TSpinnerObject*> mSpinners; // not owned
};

class TSpinnerEchoObject : public TObject
{
public:
    void Draw(float parentAlpha) override { (void)parentAlpha; DrawEcho(); }
    int GetKind() const override { return 74; }
    void LoadResources() override;
    void UnloadResources() override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void OnShow() override;

    virtual void DrawEcho();

    std::string mObjectName;
    std::vector<std::unique_ptr<StaticImage>> mImages;
    TSpinnerObject* mLinked = nullptr; // not owned
};
