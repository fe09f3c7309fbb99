#pragma once
// Kinds that turn an image: the asterix spins its own image endlessly once
// started; the rotator turns an image of its own through a set number of
// turns each time it is started and reports when the turn is done.
#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"
#include "scene/Object.h"

#include <memory>
#include <string>
#include <vector>

class TAsterixObject : public TObject
{
public:
    TAsterixObject();
    bool Update(float dt) override;
    void Play() override;
    int GetKind() const override { return 14; }
    void LoadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void Start(int step, int px, int py) override;
    void SyncImage() override;

    Tween mSpin;
    float mRotationTime = 3.0f;
    bool mClockwise = true;
    bool mSpinning = false;
};

class TRotationEffectListener
{
public:
    virtual ~TRotationEffectListener() = default;
    virtual void OnRotationDone(const std::string& effectName) { (void)effectName; }
};

// A small named object advanced with the frame's time.
class TSimpleObject
{
public:
    TSimpleObject() = default;
    TSimpleObject(const TSimpleObject&) = delete;
    TSimpleObject& operator=(const TSimpleObject&) = delete;
    virtual ~TSimpleObject() = default;
    virtual void Update(float dt) { (void)dt; }

    std::string mName;
    std::string mMessage;
    bool mFinished = false;
};

// Turns an image to a target angle over a time, then tells its listener.
class TRotationEffect : public TSimpleObject
{
public:
    TRotationEffect(float targetAngle, float time, StaticImage* image, const std::string& name,
                    TRotationEffectListener* listener);
    void Update(float dt) override;

    StaticImage* mImage = nullptr; // not owned
    Tween mAngle;
    TRotationEffectListener* mListener = nullptr; // not owned
};

using TRotationEffectList = std::vector<std::unique_ptr<TRotationEffect>>;

TRotationEffect* FindRotationEffect(const TRotationEffectList& list, const std::string& name);
void UpdateRotationEffects(TRotationEffectList& list, float dt);
void ClearRotationEffects(TRotationEffectList& list);

class TRotatorObject : public TObject, public TRotationEffectListener
{
public:
    TRotatorObject();
    ~TRotatorObject() override;
    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    int GetKind() const override { return 46; }
    void LoadResources() override;
    void UnloadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void Start(int step, int px, int py) override;
    void OnRotationDone(const std::string& effectName) override;

    virtual void DrawImage();
    virtual void StartRotation();

    const StaticImage& TurnedImage() const { return *mTurned; }
    bool IsTurning() const { return FindRotationEffect(mEffects, kEffectName) != nullptr; }

    static constexpr const char* kEffectName = "rotator";

    float mTurns = 0.0f;
    float mTime = -1.0f;
    bool mReportPending = false;
    std::unique_ptr<StaticImage> mTurned;
    TRotationEffectList mEffects;
    bool mHasImage = false;
};
