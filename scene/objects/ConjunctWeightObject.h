#pragma once
// Conjunct weights slide back and forth along a row of points; a click moves
// one a point further and drags the weights linked to it along. Their parent
// is solved when all of them stand at one point index.
#include "engine/motion/MoveTween.h"
#include "engine/draw/Point.h"
#include "scene/Object.h"
#include "scene/objects/ContainerObjects.h"

#include <string>
#include <vector>

class TConjunctWeightObject : public TObject
{
public:
    static constexpr int kKind = 79;

    TConjunctWeightObject();

    bool Update(float dt) override;
    int GetKind() const override { return kKind; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    void LoadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void OnShow() override;
    bool HitTest(int px, int py) override;

    // Moves one point along the row (ping-pong); nothing while moving.
    void Step();
    bool IsMoving() const { return mMove.running; }
    int CurrentPoint() const { return mCurrent; }
    bool MovesForward() const { return mForward; }
    const std::vector<TConjunctWeightObject*>& Linked() const { return mLinked; }

private:
    // Stands at the current point, the children moved along.
    void PlaceAtCurrent();

    bool mForward = true;
    float mMoveTime = 0.2f;
    MoveTween mMove;
    std::vector<std::string> mLinkedIds;
    std::vector<TConjunctWeightObject*> mLinked; // not owned
    std::vector<Point> mPoints;
    int mCurrent = 0;
};

class TConjunctWeightParentObject : public TTransparentObject
{
public:
    static constexpr int kKind = 80;

    bool Update(float dt) override;
    int GetKind() const override { return kKind; }
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void OnLoaded() override;

    int GoalIndex() const { return mGoal; }

private:
    int mGoal = 0;
    std::vector<TConjunctWeightObject*> mWeights; // not owned
};
