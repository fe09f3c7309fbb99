#pragma once
// The weighing puzzle: a beam (TWeightSystemObject) with two plates
// (TWeightPartObject) that turns towards the heavier side. Weight items are
// scene objects whose tag is their weight; the player drops them onto a
// plate with the tool that stands for the item.
#include "engine/app/Messages.h"
#include "engine/motion/Tween.h"
#include "scene/Object.h"

#include <string>

// The named message after which every weight system rebalances.
extern const char* const kWeightNeedBalance;

class TWeightPartObject : public TObject
{
public:
    static constexpr int kKind = 82;

    TWeightPartObject();

    void SetPosition(float px, float py, bool moveChildren) override;
    int GetKind() const override { return kKind; }
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void OnShow() override;
    bool HitTest(int px, int py) override;
    bool HitTestTree(int px, int py, bool respectLock) override;
    bool AcceptsTool(TTool* tool) override;
    void AddChild(TObject* child) override;
    bool RemoveChild(TObject* child) override;
    void GetRect(float out[4]) const override;

    // Sum of the visible items' tags.
    float TotalWeight() const;
    // Items dropped on the plate: they stay in their holders' child lists
    // (so the room's positional saved state keeps its shape) and are only
    // placed and weighed here.
    void AddItem(TObject* item);
    void RemoveItem(const TObject* item);
    void ClearItems() { mItemIds.clear(); }
    bool Holds(const TObject* item) const;
    std::vector<TObject*> Items() const;
    // The children the room file put on the plate, then the dropped items.
    std::vector<TObject*> Load() const;
    // Items side by side, centred on the plate, bottoms on the plate line.
    void LayOut();
    // True when one more item may be put on the plate.
    bool HasRoom() const;
    void SetCover(TObject* cover) { mCover = cover; }
    int MaxItems() const { return mMaxItems; }

private:
    void PlaceItems();

    bool mKeepOrder = false;
    float mPlateX = 0.0f;
    float mPlateY = 0.0f;
    float mPlateWidth = 0.0f;
    int mMaxItems = 2;
    TObject* mCover = nullptr; // not owned
    // Ids of the dropped items, in dropping order.
    std::vector<std::string> mItemIds;
    std::vector<int> mItemLeft;
    std::vector<int> mItemTop;
};

class TWeightSystemObject : public TObject, public TMyMessageListener
{
public:
    static constexpr int kKind = 83;

    TWeightSystemObject();
    ~TWeightSystemObject() override;

    bool Update(float dt) override;
    int GetKind() const override { return kKind; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    void LoadResources() override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    bool HitTestTree(int px, int py, bool respectLock) override;
    bool HasTools() const override;
    bool AcceptsTool(TTool* tool) override;
    void GetRect(float out[4]) const override;
    void LoadState(TBaseBuffer& buffer) override;
    void SaveState(TBaseBuffer& buffer) override;

    void OnMessage(TMyMessagePtr message) override;

    // Turns the beam towards the angle the plates' weights ask for.
    void Rebalance();
    float BeamAngle() const { return mBeam.current; }
    float BeamTarget() const { return mBeam.to; }
    float BeamDuration() const { return mBeam.duration; }
    TWeightPartObject* LeftPlate() const { return mLeft; }
    TWeightPartObject* RightPlate() const { return mRight; }
    int RightEndX() const { return mRightEndX; }
    int RightEndY() const { return mRightEndY; }
    int LeftEndX() const { return mLeftEndX; }
    int LeftEndY() const { return mLeftEndY; }

private:
    // Drops the item the tool stands for onto a plate; false when refused.
    bool Drop(const TMouseRecord& mouse);
    // True when the object may be weighed on a plate.
    bool CanCarry(const TObject* item) const;
    void PutOn(TWeightPartObject& plate, TObject* item);
    void PlaceArms();
    void CheckComplete();

    int mRightEndX = 0, mRightEndY = 0;
    int mLeftEndX = 0, mLeftEndY = 0;
    Tween mBeam;
    float mMaxAngle = 0.0f;
    float mMaxWeightDif = 45.0f;
    float mArmLength = 0.0f;
    float mCompleteValue = 0.0f;
    bool mHasOwner = false;
    bool mKeepOrder = false;
    bool mCheckCoords = true;
    bool mGroup = false;
    TObject* mArrow = nullptr;           // not owned
    TWeightPartObject* mLeft = nullptr;  // not owned
    TWeightPartObject* mRight = nullptr; // not owned
    TObject* mCover = nullptr;           // not owned
};

// Walks the object and then its children in order and answers whether one
// of them takes the tool; with keepOrder a child passed on the way that
// still waits for another tool refuses it.
bool WeightAcceptsTool(TObject& object, TTool* tool, bool keepOrder);
