#pragma once
// Random effectors: their keys are drawn when they are bound, a number of
// "changes" per channel, each a transition to a random value and a hold;
// a fresh programme is drawn each time the last one has run its length.
// TRandomEffector starts from the object's own values, TRandomEffectorOwnSV
// draws its start values from ranges of its own before each programme.
// Draws use the runtime's rand(), so srand() fixes the programmes.
#include "engine/files/Xml.h"
#include "engine/app/Timer.h"
#include "scene/Effector.h"

#include <vector>

class TRandomEffector : public TEffector
{
public:
    // Changes a programme may have; more are logged and cut.
    static constexpr int kMaxChanges = 500;

    TRandomEffector() = default;

    void Update(float dt) override;
    // Takes the start values, draws the programme and, when playing, starts.
    void SetTarget(DrawObject* target) override;
    void LoadFromXml(const TiXmlElement* element) override;
    void Start() override;
    std::unique_ptr<TEffector> Clone() const override;

    // Appends a programme to the listed channels.
    virtual void Generate();
    virtual void TakeStartValues();
    virtual void BeforeRegenerate() {}

    float ProgrammeLength() const { return mLength; }
    const TTimer& RegenerationTimer() const { return mTimer; }

    std::vector<int> mTracks;
    std::vector<FloatPoint> mRanges;
    std::vector<float> mStartValues;
    int mChanges = 0;
    bool mRegenerate = true;
    bool mReturnToStart = false;
    bool mRelative = false;
    bool mRestFirst = false;
    float mHoldTime = 0.0f;
    float mHoldSpread = 0.0f;
    float mLastHoldTime = 0.0f;
    float mLastHoldSpread = 0.0f;
    float mTransitionTime = 0.0f;
    float mTransitionSpread = 0.0f;

protected:
    TRandomEffector(const TRandomEffector& other) = default;
    // Reads the base vocabulary and the random settings, without starting.
    void LoadRandomXml(const TiXmlElement* element);

    TTimer mTimer;
    float mLength = 0.0f;
};

class TRandomEffectorOwnSV : public TRandomEffector
{
public:
    TRandomEffectorOwnSV() { mChanges = 1; }

    void LoadFromXml(const TiXmlElement* element) override;
    std::unique_ptr<TEffector> Clone() const override;
    // Draws each start value from its start range.
    void TakeStartValues() override;
    void BeforeRegenerate() override { TakeStartValues(); }

    std::vector<FloatPoint> mStartRanges;

protected:
    TRandomEffectorOwnSV(const TRandomEffectorOwnSV& other) = default;
};
