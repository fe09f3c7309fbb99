#pragma once
// Small controls of a scene: an invisible polygon hot spot, a hover
// highlight, a start counter, a delayed click, a push button with a pressed
// picture and a slide show of the object's children.
#include "engine/draw/Point.h"
#include "engine/motion/Tween.h"
#include "scene/Object.h"

#include <memory>
#include <vector>

class StaticImage;

// Takes clicks inside its outline (even-odd rule); draws nothing.
class TShapeObject : public TObject
{
public:
    int GetKind() const override { return 45; }
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    bool HitTest(int px, int py) override;

    std::vector<Point> mOutline;
};

// Shows its first child while the pointer is over it (or while selected).
class TMouseEnterObject : public TObject
{
public:
    void Draw(float parentAlpha) override;
    int GetKind() const override { return 84; }
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void OnLoaded() override;
    void OnHoverEnter(int px, int py) override;
    void OnHoverLeave(int px, int py) override;
    void OnClickSuccess(const TMouseRecord& mouse) override;

    bool mSelected = false;
    bool mCanSelect = false;
    bool mOver = false;

private:
    void ShowHighlight(bool show);
};

// Reports its event reactions on the start that brings its count to 0.
class TActivateCounter : public TObject
{
public:
    int GetKind() const override { return 48; }
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void Start(int step, int px, int py) override;

    int mCount = 1;
};

// Counts one click a set time after it is started.
class TTimerObject : public TObject
{
public:
    bool Update(float dt) override;
    void LoadResources() override {}
    void UnloadResources() override {}
    void LoadKeyState(const TiXmlElement* element) override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void EmptyHookC() override {}
    void SaveState(TBaseBuffer& buffer) override;
    void Start(int step, int px, int py) override;
    void ResetKind() override;

    float mTime = 0.0f;
    float mElapsed = 0.0f;
    int mStartCount = 0;
    int mStartMaximum = 1;
};

// A picture button: the pressed picture shows from an accepted press to the
// release.
class TClickButtonObject : public TObject
{
public:
    TClickButtonObject();
    ~TClickButtonObject() override;
    void Draw(float parentAlpha) override;
    int GetKind() const override { return 75; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseUp(const TMouseRecord& mouse) override;
    void LoadResources() override;
    void UnloadResources() override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    bool HitTest(int px, int py) override;

    std::unique_ptr<StaticImage> mNormal;
    std::unique_ptr<StaticImage> mPressed;
    bool mIsPressed = false;
};

// Shows its children one after another, each for the show time with a pause
// after it, for a number of passes (-1: for ever).
class TShowSequenceObject : public TObject
{
public:
    bool Update(float dt) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    // Children load after the element: a sequence that started while
    // loading shows its first child once they are there.
    void OnLoaded() override;
    void Activate() override;

    float mShowTime = 1.0f;
    float mDelayTime = 0.5f;
    Tween mPhaseTween;
    // 0 idle, 1 showing, 2 pause.
    int mPhase = 0;
    int mIndex = -1;
    int mLoopLimit = 1;
    int mLoopsDone = 0;
    bool mSequenceActive = false;

private:
    void ShowOnly(int index);
};
