#include "scene/objects/PlacesObject.h"

#include "engine/BufferBin.h"
#include "engine/Xml.h"
#include "scene/GameSpace.h"
#include "scene/Tool.h"
#include "scene/objects/PuzzleState.h"
#include "sound/SoundManager.h"

#include <cmath>

namespace {

// The piece of the same handle whose picture the held tool carries, or null.
template <class Piece> Piece* SourcePiece(const TObject& target, const TMouseRecord& mouse)
{
    if (!mouse.tool || mouse.tool->mSourcePiece.empty() || !target.mParent)
        return nullptr;
    for (const auto& sibling : target.mParent->Children())
        if (sibling->name == mouse.tool->mSourcePiece)
            return dynamic_cast<Piece*>(sibling.get());
    return nullptr;
}

// Records the taken piece on the tool its entry names.
TTool* RecordTaken(const TObject& piece, int index, const std::vector<TToolUse>& list)
{
    if (index < 0 || index >= static_cast<int>(list.size()))
        return nullptr;
    TTool* tool = FindToolByName(list[static_cast<size_t>(index)].tool);
    if (tool)
        tool->mSourcePiece = piece.name;
    return tool;
}

bool IsPressOn(TObject& piece, const TMouseRecord& mouse)
{
    return mouse.press == 1 && mouse.tool && piece.HitTest(mouse.x, mouse.y);
}

} // namespace

// ---- Picture pieces -----------------------------------------------------------------------

void TPlacesObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mNeededPicture = folder + XmlGetString(element, "needed_image");
    mLockAfterSet = XmlGetBool(element, "lock_after_set", mLockAfterSet);
    mTakeSound = XmlGetString(element, "soundtake", mTakeSound);
    LoadStaticImageXml(element, mSetImage, folder);
    mSetImage.visible = false;
}

void TPlacesObject::LoadResources()
{
    TObject::LoadResources();
    mSetImage.SetImage(mSetImage.imageName);
}

void TPlacesObject::UnloadResources()
{
    TObject::UnloadResources();
    mSetImage.FreeImage();
}

void TPlacesObject::Start(int step, int px, int py)
{
    (void)step;
    (void)px;
    (void)py;
    mPlacedByStart = true;
}

bool TPlacesObject::MarkToolUseDone(int index, std::vector<TToolUse>& list)
{
    if (!TObject::MarkToolUseDone(index, list))
        return false;
    PlayObjectSound(*this, mTakeSound);
    RecordTaken(*this, index, list);
    mTaken = true;
    return true;
}

bool TPlacesObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (mLocked)
        return false;
    if (IsPressOn(*this, mouse)) {
        if (!mToolSound.empty())
            TSoundManager::Instance()->PlaySound(mToolSound);
        if (TPlacesObject* source = SourcePiece<TPlacesObject>(*this, mouse); source && source != this) {
            SwapWith(*source);
            mouse.tool->mSourcePiece.clear();
        }
    }
    return TObject::OnMouseDown(mouse);
}

void TPlacesObject::SwapWith(TPlacesObject& other)
{
    std::swap(mImage, other.mImage);
    std::swap(mTextureName, other.mTextureName);
    if (mImage)
        mImage->SetPosition(static_cast<int>(GetX()), static_cast<int>(GetY()), false);
    other.StartMoveHome();
    other.mTaken = false;
}

void TPlacesObject::StartMoveHome()
{
    if (!mImage)
        return;
    const int fromX = static_cast<int>(mImage->GetX());
    const int fromY = static_cast<int>(mImage->GetY());
    const int toX = static_cast<int>(GetX());
    const int toY = static_cast<int>(GetY());
    const float distance = std::hypot(static_cast<float>(toX - fromX), static_cast<float>(toY - fromY));
    const float movingTime = mHandle ? mHandle->mMovingTime : 0.001f;
    mMove.Start(static_cast<float>(fromX), static_cast<float>(fromY), static_cast<float>(toX), static_cast<float>(toY),
                distance * movingTime, 0.0f, 0, false);
    mImage->SetPosition(fromX, fromY, false);
}

bool TPlacesObject::Update(float dt)
{
    TObject::Update(dt);
    if (!mMove.running)
        return false;
    mMove.Update(dt);
    if (mImage)
        mImage->SetPosition(mMove.currentX, mMove.currentY, false);
    if (!mMove.running && mHandle && !mHandle->IsLocked() && mHandle->AllPlaced())
        mHandle->ReportSolved();
    return false;
}

bool TPlacesObject::IsRight() const
{
    return mPlacedByStart || (mImage && mTextureName == mNeededPicture);
}

void TPlacesObject::ShowSetImage()
{
    mSetImage.visible = true;
    if (mImage)
        mSetImage.SetPosition(static_cast<int>(mImage->GetX()), static_cast<int>(mImage->GetY()), false);
    else
        mSetImage.SetPosition(static_cast<int>(GetX()), static_cast<int>(GetY()), false);
}

void TPlacesObject::SetInPlace()
{
    if (mInPlace)
        return;
    mInPlace = true;
    if (mLockAfterSet) {
        Lock();
        ShowSetImage();
    }
}

void TPlacesObject::Unlock()
{
    if (!(mInPlace && mLockAfterSet))
        mLocked = false;
}

void TPlacesObject::Draw(float parentAlpha)
{
    if (!visible)
        return;
    TObject::Draw(parentAlpha);
    mSetImage.Draw(parentAlpha);
}

void TPlacesObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    buffer.WriteString(mTextureName);
    SaveBool(buffer, mPlacedByStart);
    SaveBool(buffer, mInPlace);
    SaveBool(buffer, visible);
    SaveBool(buffer, mTaken);
}

void TPlacesObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    const std::string texture = buffer.ReadString();
    if (texture != mTextureName) {
        mTextureName = texture;
        if (mImage)
            mImage->SetImage(mTextureName);
    }
    mPlacedByStart = LoadBool(buffer);
    mInPlace = LoadBool(buffer);
    mMove.running = false;
    SyncImage();
    if (mInPlace && mLockAfterSet) {
        Lock();
        // Where a piece set in play shows its mark.
        ShowSetImage();
    }
    visible = LoadBool(buffer);
    mTaken = LoadBool(buffer);
    if (mTaken) {
        visible = true;
        mTaken = false;
    }
}

// ---- Picture handle -------------------------------------------------------------------------

void TPlacesHandleObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mMovingTime = XmlGetFloat(element, "moving_time", mMovingTime);
    mAlignToCenter = XmlGetBool(element, "align_to_center", mAlignToCenter);
}

bool TPlacesHandleObject::AllPlaced()
{
    bool all = true;
    for (const auto& child : mChildren) {
        auto* piece = dynamic_cast<TPlacesObject*>(child.get());
        if (!piece)
            continue;
        if (piece->IsRight())
            piece->SetInPlace();
        else
            all = false;
    }
    if (!all)
        mSolvedReported = false;
    return all;
}

void TPlacesHandleObject::ReportSolved()
{
    if (mLocked || mSolvedReported)
        return;
    mSolvedReported = true;
    ReportEventReactions(0);
}

void TPlacesHandleObject::OnShow()
{
    TObject::OnShow();
    bool anyPiece = false;
    bool allSetBefore = true;
    for (const auto& child : mChildren) {
        if (auto* piece = dynamic_cast<TPlacesObject*>(child.get())) {
            piece->mHandle = this;
            anyPiece = true;
            allSetBefore = allSetBefore && piece->mInPlace;
        }
    }
    // A puzzle finished in an earlier visit (its pieces were all set) has
    // told so already.
    if (anyPiece && allSetBefore)
        mSolvedReported = true;
    if (AllPlaced())
        ReportSolved();
}

bool TPlacesHandleObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (mLocked)
        return false;
    for (const auto& child : mChildren)
        if (child->OnMouseDown(mouse))
            return true;
    return false;
}

bool TPlacesHandleObject::OnMouseMove(const TMouseRecord& mouse, bool& claimed)
{
    if (mLocked)
        return false;
    for (const auto& child : mChildren)
        if (child->OnMouseMove(mouse, claimed))
            return true;
    return false;
}

bool TPlacesHandleObject::OnMouseUp(const TMouseRecord& mouse)
{
    if (mLocked)
        return false;
    for (const auto& child : mChildren)
        if (child->OnMouseUp(mouse))
            return true;
    return false;
}

void TPlacesHandleObject::Unlock()
{
    mLocked = false;
    for (const auto& child : mChildren)
        child->Unlock();
}

void TPlacesHandleObject::Lock()
{
    TObject::Lock();
    for (const auto& child : mChildren)
        child->Lock();
}

void TPlacesHandleObject::Draw(float parentAlpha)
{
    if (!visible)
        return;
    TObject::Draw(parentAlpha);
    // A picture gliding home passes above the other pieces.
    for (const auto& child : mChildren)
        if (auto* piece = dynamic_cast<TPlacesObject*>(child.get()); piece && piece->IsMoving())
            piece->Draw(parentAlpha);
}

// ---- Item pieces ---------------------------------------------------------------------------------

void TPlacesItemsObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mLockAfterSet = XmlGetBool(element, "lock_after_set", mLockAfterSet);
    mCorrectIndex = XmlGetInt(element, "correctindex", mCorrectIndex);
    mIndex = XmlGetInt(element, "index", mIndex);
    LoadStaticImageXml(element, mSetImage, folder);
    mSetImage.visible = false;
    mTakeSound = XmlGetString(element, "soundtake", mTakeSound);
}

void TPlacesItemsObject::LoadResources()
{
    TObject::LoadResources();
    mSetImage.SetImage(mSetImage.imageName);
}

void TPlacesItemsObject::UnloadResources()
{
    TObject::UnloadResources();
    mSetImage.FreeImage();
}

void TPlacesItemsObject::Start(int step, int px, int py)
{
    (void)step;
    (void)px;
    (void)py;
    mPlacedByStart = true;
}

void TPlacesItemsObject::ShowSetImage()
{
    mSetImage.visible = true;
    const int px = mImage ? static_cast<int>(mImage->GetX()) : static_cast<int>(GetX());
    const int py = mImage ? static_cast<int>(mImage->GetY()) : static_cast<int>(GetY());
    mSetImage.SetPosition(px, py, mDrawType == 1);
}

void TPlacesItemsObject::SetIndex(int i)
{
    mIndex = i;
    for (size_t j = 0; j < mChildren.size(); ++j)
        mChildren[j]->SetVisible(static_cast<int>(j) == i);
    if (i >= 0 && i < static_cast<int>(mChildren.size())) {
        const TObject& shown = *mChildren[static_cast<size_t>(i)];
        x = shown.RawX();
        y = shown.RawY();
        width = shown.width;
        height = shown.height;
    }
    if (i == mCorrectIndex)
        SetInPlace();
}

void TPlacesItemsObject::SetInPlace()
{
    if (mInPlace)
        return;
    mInPlace = true;
    if (mLockAfterSet) {
        Lock();
        ShowSetImage();
    }
}

void TPlacesItemsObject::OnShow()
{
    TObject::OnShow();
    SetIndex(mIndex);
}

bool TPlacesItemsObject::MarkToolUseDone(int index, std::vector<TToolUse>& list)
{
    if (!TObject::MarkToolUseDone(index, list))
        return false;
    PlayObjectSound(*this, mTakeSound);
    RecordTaken(*this, index, list);
    mTaken = true;
    return true;
}

bool TPlacesItemsObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (mLocked || !visible)
        return false;
    if (IsPressOn(*this, mouse)) {
        TPlacesItemsObject* source = SourcePiece<TPlacesItemsObject>(*this, mouse);
        if (source && source != this) {
            PlayObjectSound(*this, mToolSound);
            const int former = source->mIndex;
            source->SetIndex(mIndex);
            SetIndex(former);
            source->mTaken = false;
            mouse.tool->mSourcePiece.clear();
            if (mHandle)
                mHandle->CheckSolved();
        }
    }
    return TObject::OnMouseDown(mouse);
}

void TPlacesItemsObject::Unlock()
{
    if (!(mInPlace && mLockAfterSet))
        mLocked = false;
}

void TPlacesItemsObject::Draw(float parentAlpha)
{
    if (!visible)
        return;
    TObject::Draw(parentAlpha);
    mSetImage.Draw(parentAlpha);
}

void TPlacesItemsObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveBool(buffer, mInPlace);
    SaveInt32(buffer, mIndex);
}

void TPlacesItemsObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mInPlace = LoadBool(buffer);
    SetIndex(LoadInt32(buffer));
    if (mInPlace && mLockAfterSet) {
        Lock();
        ShowSetImage();
    }
}

// ---- Item handle ------------------------------------------------------------------------------------

void TPlacesItemsHandleObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mMovingTime = XmlGetFloat(element, "moving_time", mMovingTime);
    mAlignToCenter = XmlGetBool(element, "align_to_center", mAlignToCenter);
}

bool TPlacesItemsHandleObject::AllPlaced()
{
    bool all = true;
    for (const auto& child : mChildren) {
        auto* piece = dynamic_cast<TPlacesItemsObject*>(child.get());
        if (!piece)
            continue;
        if (piece->IsRight())
            piece->SetInPlace();
        else
            all = false;
    }
    if (!all)
        mSolvedReported = false;
    return all;
}

void TPlacesItemsHandleObject::CheckSolved()
{
    if (AllPlaced() && !mLocked && !mSolvedReported) {
        mSolvedReported = true;
        ReportEventReactions(0);
    }
}

void TPlacesItemsHandleObject::OnShow()
{
    TObject::OnShow();
    bool anyPiece = false;
    bool allSetBefore = true;
    for (const auto& child : mChildren) {
        if (auto* piece = dynamic_cast<TPlacesItemsObject*>(child.get())) {
            piece->mHandle = this;
            anyPiece = true;
            allSetBefore = allSetBefore && piece->mInPlace;
        }
    }
    if (anyPiece && allSetBefore)
        mSolvedReported = true;
    CheckSolved();
}

void TPlacesItemsHandleObject::OnFirstEnter()
{
    TObject::OnFirstEnter();
    if (!mAlignToCenter)
        return;
    for (const auto& child : mChildren) {
        auto* piece = dynamic_cast<TPlacesItemsObject*>(child.get());
        if (!piece)
            continue;
        if (StaticImage* image = piece->Image(); image && !image->posIsCenter) {
            const int cx = static_cast<int>(image->GetX() + static_cast<float>(image->GetWidth()) / 2.0f);
            const int cy = static_cast<int>(image->GetY() + static_cast<float>(image->GetHeight()) / 2.0f);
            image->SetPosition(cx, cy, true);
        }
        piece->mDrawType = 1;
        piece->SetPosition(static_cast<float>(static_cast<int>(piece->GetX())),
                           static_cast<float>(static_cast<int>(piece->GetY())), true);
    }
}

bool TPlacesItemsHandleObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (mLocked)
        return false;
    for (const auto& child : mChildren)
        if (child->OnMouseDown(mouse))
            return true;
    return false;
}

bool TPlacesItemsHandleObject::OnMouseMove(const TMouseRecord& mouse, bool& claimed)
{
    if (mLocked)
        return false;
    for (const auto& child : mChildren)
        if (child->OnMouseMove(mouse, claimed))
            return true;
    return false;
}

bool TPlacesItemsHandleObject::OnMouseUp(const TMouseRecord& mouse)
{
    if (mLocked)
        return false;
    for (const auto& child : mChildren)
        if (child->OnMouseUp(mouse))
            return true;
    return false;
}

void TPlacesItemsHandleObject::Unlock()
{
    mLocked = false;
    for (const auto& child : mChildren)
        child->Unlock();
}

void TPlacesItemsHandleObject::Lock()
{
    TObject::Lock();
    for (const auto& child : mChildren)
        child->Lock();
}
