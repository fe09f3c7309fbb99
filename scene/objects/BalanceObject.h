#pragma once
// The balance: three slider magnets and a limited arrow add up to a weight
// that two balance sliders show as a ratio of the full scale. Reaching half
// the scale, turning the arrow back near its upper bound after a start, and
// the balance's effector ending each report a set of event reactions.
#include "engine/motion/MoveTween.h"
#include "engine/motion/Tween.h"
#include "scene/objects/ContainerObjects.h"

#include <vector>

class TSliderObject;
class TLimitedArrowObject;

class TBalanceObject : public TTransparentObject
{
public:
    static constexpr int kKind = 15;

    TBalanceObject();

    bool Update(float dt) override;
    int GetKind() const override { return kKind; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseMove(const TMouseRecord& mouse, bool& claimed) override;
    bool OnMouseUp(const TMouseRecord& mouse) override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void OnShow() override;
    void Start(int step, int px, int py) override;
    void OnEffectorDone(int channel) override;

    // The weight the magnets and the arrow add up to; false when the
    // balance lacks a part or a value.
    bool ComputeWeight(int& weight) const;
    // Shows the weight on the balance sliders, animated or at once.
    void ShowWeight(int weight, bool animate);
    bool IsArmed() const { return mArmed; }
    bool HalfReached() const { return mHalfReached; }

private:
    void Refresh(bool animate);

    TSliderObject* mMagnets[3] = {nullptr, nullptr, nullptr}; // not owned
    TLimitedArrowObject* mArrow = nullptr;                    // not owned
    TSliderObject* mLeft = nullptr;                           // not owned
    TSliderObject* mRight = nullptr;                          // not owned
    TObject* mBall = nullptr;                                 // not owned
    int mBallPosition = 0;
    std::vector<int> mValues;
    Tween mBalance;
    MoveTween mBallFlight;
    bool mArmed = false;
    bool mHalfReached = false;
};
