#pragma once
// Sliders: a track and a thumb dragged along a straight line, giving a value
// from 0 to 1. The plain slider picks the thumb up with one press and drops
// it with the next; the drag slider drops it on the release; the springed
// slider then springs back to its default value.
#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"
#include "scene/Object.h"

#include <string>

// The value a pointer at coordinate p along the track gives, for a track
// starting at start with that length: 0 before it, 1 past it, 0 on a track
// of no length.
float SliderValueAt(int p, int start, int length);

class TSliderObject : public TObject
{
public:
    void Draw(float parentAlpha) override { (void)parentAlpha; DrawImages(); }
    void Reset() override;
    int GetKind() const override { return 35; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseMove(const TMouseRecord& mouse, bool& claimed) override;
    void LoadResources() override;
    void UnloadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    bool HitTestTree(int px, int py, bool respectLock) override;
    bool IsMovable() const override { return true; }

    virtual void DrawImages();

    // Values outside 0..1 are ignored.
    void SetValue(float v);
    float Value() const { return mValue; }
    bool IsDragging() const { return mDragging != 0; }

    std::string mSlideSound;
    int mGrabOffset = 0;
    int mLength = 0;
    float mValue = 0.0f;
    float mDefaultValue = 0.0f;
    int mDragging = 0;
    int mHorizontal = 1;
    StaticImage mTrack;
    StaticImage mThumb;

protected:
    // Moves the thumb to follow the pointer.
    bool FollowPointer(const TMouseRecord& mouse);
    // A press on the thumb picks it up; any other press drops it.
    void PickUpOrDrop(const TMouseRecord& mouse);
    int TrackStart() const { return static_cast<int>(mHorizontal ? GetX() : GetY()); }
};

class TDragSliderObject : public TSliderObject
{
public:
    int GetKind() const override { return 36; }
    bool OnMouseMove(const TMouseRecord& mouse, bool& claimed) override;
    bool OnMouseUp(const TMouseRecord& mouse) override;
};

class TSpringedObject : public TDragSliderObject
{
public:
    TSpringedObject();
    bool Update(float dt) override;
    int GetKind() const override { return 37; }
    bool OnMouseUp(const TMouseRecord& mouse) override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;

    void SpringBack();

    Tween mSpring;
    float mTime = 0.1f;
};
