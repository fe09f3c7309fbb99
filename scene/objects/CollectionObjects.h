#pragma once
// The collection kinds: TCollectionItemObject is picked up in a scene and
// adds its item to the collection; TNoteCollectionObject shows a
// collection's picture and TNoteCollectionItemObject one item's picture and
// value, both dimmed until something of theirs is collected.
#include "engine/app/Messages.h"
#include "engine/motion/Tween.h"
#include "scene/Object.h"

#include <memory>
#include <string>

class TSimpleTextImage;
struct CollectionItem;

class TCollectionItemObject : public TObject, public TMyMessageListener
{
public:
    // What the press plays.
    static constexpr const char* kCatchSound = "collection_item_catch";

    ~TCollectionItemObject() override;

    int GetKind() const override { return 64; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void OnMessage(TMyMessagePtr message) override;

    std::string MessageName() const { return "CollectionEffectDone" + mItemId; }

    std::string mItemId;
};

class TNoteCollectionObject : public TObject
{
public:
    int GetKind() const override { return 65; }
    void LoadResources() override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SetAlpha(float a) override;

    float mAlphaFactor = 0.0f;
};

class TNoteCollectionItemObject : public TObject
{
public:
    TNoteCollectionItemObject();
    ~TNoteCollectionItemObject() override;

    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    int GetKind() const override { return 66; }
    void LoadResources() override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void OnHoverEnter(int px, int py) override;
    void OnHoverLeave(int px, int py) override;
    void SetAlpha(float a) override;

    float mAlphaFactor = 0.0f;
    std::unique_ptr<TSimpleTextImage> mValueText;
    Tween mTextTween;
    float mTextFadeTime = 0.2f;
    CollectionItem* mItem = nullptr; // not owned: an entry of the collection list
};
