#pragma once
// Hidden-object items: THiddenObject, a thing the player finds, whose alpha
// fades, swings between two values or flashes when it is started or clicked
// and which reports its after-event reactions when a single run ends; and
// TDoubleScoreObject, a plain object that only carries a time value.
#include "engine/motion/BlinkValue.h"
#include "engine/motion/Tween.h"
#include "scene/Object.h"

#include <string>
#include <vector>

class THiddenObject : public TObject
{
public:
    enum Mode : int
    {
        kFlipFlop = 0,
        kFade = 1,
        kFlash = 2,
        kFlashRepeat = 3,
    };

    THiddenObject();
    ~THiddenObject() override = default;

    bool Update(float dt) override;
    int GetKind() const override { return 1; }
    // A hidden item ignores the key/value state restore.
    void LoadKeyState(const TiXmlElement* element) override { (void)element; }
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void EmptyHookC() override {}
    void SaveState(TBaseBuffer& buffer) override;
    void Start(int step, int px, int py) override;
    void OnClickStep(int step, int px, int py) override;
    void ResetKind() override;

    // Starts a run from the current alpha; resume keeps the target alpha.
    void StartAnimation(bool resume);

    int mMode = kFlipFlop;
    float mSpeed = 0.0f;
    bool mStarted = false;
    Tween mAlphaTween;
    BlinkValue mFlash;
    float mTargetAlpha = 0.0f;
    float mMaxAlpha = 1.0f;
    float mMinAlpha = 1.0f;
    float mPause = 0.0f;
    Tween mPauseTween;
    std::vector<std::string> mStepSounds;

private:
    bool UsesFlash() const { return mMode == kFlash || mMode == kFlashRepeat; }
    void PlayStepSounds();
    // The run has ended: repeating modes go again (after the pause), the
    // others rest and report.
    void OnRunEnded(bool repeating);
    void ApplyAnimatedAlpha();
};

class TDoubleScoreObject : public TObject
{
public:
    int GetKind() const override { return 67; }
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;

    float mTime = 9.0f;
};
