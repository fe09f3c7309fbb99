#pragma once
// Decoration kinds that animate how the object's own image is shown: a light
// whose alpha flickers between two bounds in eased random steps, a window of
// texture coordinates that repeats the texture across its borders, and that
// window scrolling vertically by one texture height per period.
#include "engine/app/Timer.h"
#include "engine/motion/Tween.h"
#include "scene/Object.h"

class TLightObject : public TObject
{
public:
    bool Update(float dt) override;
    int GetKind() const override { return 58; }
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;

    // Begins an eased step from alpha a towards a random target.
    void NewStep(float a);

    float mStepSize = 0.2f;
    float mLower = 0.0f;
    float mUpper = 1.0f;
    float mShortest = 0.5f;
    float mLongest = 1.0f;
    float mAcceleration = 0.0f;
    float mStartSpeed = 0.0f;
    float mStartAlpha = 0.0f;
    float mCurrent = 0.0f;
    float mTarget = 0.0f;
    float mDuration = 0.0f;
    float mElapsed = 0.0f;
    bool mStepping = false;
};

// One piece of a texture-coordinate window that lies within one texture
// repeat.
struct TUVCell
{
    float u1, v1, u2, v2;
};

class TUVObject : public TObject
{
public:
    void Draw(float parentAlpha) override;
    int GetKind() const override { return 57; }
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;

    // The window cut at every whole texture coordinate, u outer, v inner.
    std::vector<TUVCell> Cells() const;

    float mU1 = 0.0f;
    float mV1 = 0.0f;
    float mU2 = 1.0f;
    float mV2 = 1.0f;
};

class TUVSpinObject : public TUVObject
{
public:
    TUVSpinObject();
    bool Update(float dt) override;
    int GetKind() const override { return 59; }
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;

    void NewSpin();

    float mStartDelay = 0.0f;
    float mPeriod = 15.0f;
    float mBaseV1 = 0.0f;
    float mBaseV2 = 1.0f;
    Tween mSpin;
    TTimer mDelayTimer;
    bool mAscending = true;
};

// A fraction in [0, 1) from the runtime's generator.
float RandomFraction();
