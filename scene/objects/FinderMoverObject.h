#pragma once
// TFinderMoverObject: a mover that shows a counter, found and total items
// separated by a slash, in its first text child beside itself.
#include "engine/motion/Tween.h"
#include "scene/objects/MoverObject.h"

class TFinderMoverObject : public TMoverObject
{
public:
    // The kind of the text objects whose text the counter writes.
    static constexpr int kTextKind = 68;

    TFinderMoverObject();

    bool Update(float dt) override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void OnFirstEnter() override;

    // Writes found/total into the first text child and places it.
    void RefreshCounter();
    std::string CounterText() const;

    TObject* mCounterText = nullptr; // not owned: one of the children
    int mTextX = 0;
    int mTextY = 0;
    int mTotal = 0;
    int mFound = 0;
    bool mMoveWhenComplete = true;
    // Starts the mover when it ends; nothing starts it.
    Tween mAwayTween;
    float mAwayTime = 1.0f;

private:
    void PlaceCounter();
};
