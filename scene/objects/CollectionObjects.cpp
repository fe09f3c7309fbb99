/*
 * Lets scene items be picked up into the shared collection list, and shows collections and items
 * as pictures dimmed by what was collected. A press marks the list entry, pays its value into the
 * profile counter and starts an effect; the message ending that effect comes back to the pressed
 * object, which tells the registry. The two note kinds look up their entry once, in LoadFromXml,
 * and get an alpha factor from it. LoadResources and SetAlpha multiply by that factor, so the XML
 * has to be read first.
 */
#include "scene/objects/CollectionObjects.h"

#include "engine/draw/StaticImage.h"
#include "engine/text/Terms.h"
#include "engine/files/UserInfoBase.h"
#include "engine/text/Utf.h"
#include "engine/files/Xml.h"
#include "gui/TextWidgets.h"
#include "scene/GameSpaceRegistry.h"
#include "scene/objects/Collections.h"
#include "sound/SoundManager.h"

#include <tinyxml.h>

#include <cmath>

namespace {

// Alpha factor of a picture whose collection has nothing collected yet.
constexpr float kDimmed = 0.3f;

// alpha = factor x a, when that is a valid alpha.
void ApplyFactor(TObject& object, float factor, float a)
{
    const float value = factor * a;
    // A product outside 0 to 1 is dropped, not clamped, and the former alpha stays: 0.3 x 0.5 sets
    // 0.15, while 1.0 x 1.2 changes nothing.
    if (value >= 0.0f && value <= 1.0f) {
        object.alpha = value;
        if (object.Image())
            object.Image()->SetAlpha(value);
    }
}

} // namespace

// ---- TCollectionItemObject -----------------------------------------------------

TCollectionItemObject::~TCollectionItemObject()
{
    if (TMessageManager::Exists())
        TMessageManager::Instance()->Unsubscribe(this);
}

void TCollectionItemObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mItemId = XmlGetString(element, "iid", mItemId);
    // The message name contains the item id, so the id must be read before subscribing: iid "a7"
    // gives "CollectionEffectDonea7".
    TMessageManager::Instance()->Subscribe(this, MessageName());
    mCursorName = "active";
}

bool TCollectionItemObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (!TObject::OnMouseDown(mouse) || mouse.tool)
        return false;
    CollectionItem* item = FindCollectionItem(mItemId);
    // An id that isn't in the list leaves the press untaken and the object in view.
    if (!item)
        return false;
    // Every object that names the item adds its value when it is taken.
    item->collected = true;
    if (TBaseUserInfo* profile = CurrentUserInfo())
        profile->AddToCounter(item->value);
    TSoundManager::Instance()->PlaySound(kCatchSound);
    if (GameSpaceRegistry* registry = GetGameSpaceRegistry()) {
        // The effect starts from the middle of the object: x 100 and width 51 give 100 + 25 = 125.
        const int cx = static_cast<int>(GetX()) + GetWidth() / 2;
        const int cy = static_cast<int>(GetY()) + GetHeight() / 2;
        const std::string picture = Image() ? Image()->imageName : mTextureName;
        // The effect is handed the name this object subscribed to, which is how OnMessage hears of
        // it.
        registry->StartCollectEffect(cx, cy, picture, 0.5f, MessageName(), item->value, mItemId);
    }
    // Hidden but not removed, so the subscription lasts until the effect's message arrives.
    SetVisible(false);
    return true;
}

void TCollectionItemObject::OnMessage(TMyMessagePtr message)
{
    if (!message || message->GetName() != MessageName())
        return;
    if (GameSpaceRegistry* registry = GetGameSpaceRegistry())
        registry->CollectEffectDone(mItemId);
}

// ---- TNoteCollectionObject -----------------------------------------------------

void TNoteCollectionObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    const Collection* collection = FindCollection(name);
    // Without a collection the factor keeps its default of 0, and the picture gets alpha 0.
    if (!collection)
        return;
    mTextureName = collection->picture;
    mAlphaFactor = CollectionHasCollectedItem(*collection) ? 1.0f : kDimmed;
}

void TNoteCollectionObject::LoadResources()
{
    TObject::LoadResources();
    // The resources come first, because the factor reaches the picture only once there is an
    // image.
    ApplyFactor(*this, mAlphaFactor, alpha);
}

void TNoteCollectionObject::SetAlpha(float a)
{
    ApplyFactor(*this, mAlphaFactor, a);
}

// ---- TNoteCollectionItemObject -------------------------------------------------

TNoteCollectionItemObject::TNoteCollectionItemObject()
    : mValueText(MakeCaption("default", "", 100, 20, TSimpleTextImage::kAlignCentre,
                             ColorRGBA{0.0f, 0.0f, 0.0f, 1.0f}))
{
    mValueText->SetAlpha(0.0f);
    mTextTween.snapEqual = true;
    mTextTween.done = true;
}

// Defined here because the header only forward-declares TSimpleTextImage, and unique_ptr needs the
// whole type to delete it.
TNoteCollectionItemObject::~TNoteCollectionItemObject() = default;

void TNoteCollectionItemObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mTextFadeTime = XmlGetFloat(element, "text_alpha_time", mTextFadeTime);
    const int ty = XmlGetInt(element, "ty", 0);
    const int tx = XmlGetInt(element, "tx", 0);
    mValueText->SetPosition(tx, ty);
    // This points into a vector of the collection list, so adding or removing entries after
    // loading could leave it dangling.
    mItem = FindCollectionItem(name);
    if (!mItem)
        return;
    mTextureName = mItem->picture;
    // Read once: an item collected later stays dimmed until the next load, though OnHoverEnter
    // sees the flag's change at once.
    mAlphaFactor = mItem->collected ? 1.0f : kDimmed;
    std::u16string text = Utf8ToUtf16(std::to_string(mItem->value) + " ");
    text += TTerms::Instance()->GetWText("points");
    mValueText->SetWideText(text);
    mBoundsOnly = true;
}

void TNoteCollectionItemObject::LoadResources()
{
    TObject::LoadResources();
    ApplyFactor(*this, mAlphaFactor, alpha);
}

void TNoteCollectionItemObject::SetAlpha(float a)
{
    ApplyFactor(*this, mAlphaFactor, a);
}

bool TNoteCollectionItemObject::Update(float dt)
{
    TObject::Update(dt);
    mTextTween.Update(dt);
    mValueText->SetAlpha(mTextTween.current);
    return false;
}

void TNoteCollectionItemObject::OnHoverEnter(int px, int py)
{
    (void)px;
    (void)py;
    if (!mItem || !mItem->collected)
        return;
    const float c = mTextTween.current;
    // The time shrinks with the distance left, which keeps the fade speed even: from 0.25 with a
    // fade time of 0.2 it takes 0.15, and back to 0 it takes 0.05.
    mTextTween.Start(c, 1.0f, std::fabs((1.0f - c) * mTextFadeTime), true);
}

void TNoteCollectionItemObject::OnHoverLeave(int px, int py)
{
    (void)px;
    (void)py;
    if (!mItem)
        return;
    const float c = mTextTween.current;
    mTextTween.Start(c, 0.0f, std::fabs(c * mTextFadeTime), true);
}

void TNoteCollectionItemObject::Draw(float parentAlpha)
{
    // The caption is drawn apart from the base picture, so without this check it could show for a
    // hidden object.
    if (!visible)
        return;
    TObject::Draw(parentAlpha);
    mValueText->Draw();
}
