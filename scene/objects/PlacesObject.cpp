#include "scene/objects/PlacesObject.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Xml.h"
#include "scene/GameSpace.h"
#include "scene/Tool.h"
#include "scene/objects/PuzzleState.h"
#include "sound/SoundManager.h"

#include <cmath>
#include <utility>

namespace {

// A left press with a tool in hand on the piece or on the picture it shows.
bool IsPressOn(TObject& piece, const TMouseRecord& mouse)
{
    return mouse.press == 1 && mouse.tool && piece.HitTestTree(mouse.x, mouse.y, true);
}

} // namespace

// ---- What the pieces share --------------------------------------------------------------

template <class Piece> void TPlacesPiece<Piece>::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mLockAfterSet = XmlGetBool(element, "lock_after_set", mLockAfterSet);
    mTakeSound = XmlGetString(element, "soundtake", mTakeSound);
    LoadStaticImageXml(element, mSetImage, folder);
    mSetImage.visible = false;
}

template <class Piece> void TPlacesPiece<Piece>::LoadResources()
{
    TObject::LoadResources();
    mSetImage.SetImage(mSetImage.imageName);
}

template <class Piece> void TPlacesPiece<Piece>::UnloadResources()
{
    TObject::UnloadResources();
    mSetImage.FreeImage();
}

template <class Piece> void TPlacesPiece<Piece>::Start(int step, int px, int py)
{
    (void)step;
    (void)px;
    (void)py;
    // A start from outside counts the piece as right. The start a use of a
    // tool runs does not, however the drop ended (an exchange, a piece
    // pressed with its own picture, a tool that carries no piece): the piece
    // would count as right, and lock, whatever it shows.
    if (!mApplyingTool)
        mPlacedByStart = true;
}

template <class Piece> void TPlacesPiece<Piece>::OnToolSuccess(const TMouseRecord& mouse)
{
    mApplyingTool = true;
    TObject::OnToolSuccess(mouse);
    mApplyingTool = false;
    mDropCounted = true;
}

template <class Piece> bool TPlacesPiece<Piece>::CountPress(const TMouseRecord& mouse, bool exchange)
{
    // A piece takes one use of the tool; a second exchange on it would leave
    // the tool in hand with a picture that no piece it came from shows any
    // more. Such a drop is counted again at the last step.
    const int counter = mToolClickCounter;
    const bool rewound = exchange && mMaxToolClicks >= 1 && counter >= mMaxToolClicks - 1;
    if (rewound)
        mToolClickCounter = mMaxToolClicks - 2;
    mDropCounted = false;
    const bool taken = TObject::OnMouseDown(mouse);
    if (rewound)
        mToolClickCounter = counter;
    return taken;
}

template <class Piece> bool TPlacesPiece<Piece>::MarkToolUseDone(int index, std::vector<TToolUse>& list)
{
    if (!TObject::MarkToolUseDone(index, list))
        return false;
    PlayObjectSound(*this, mTakeSound);
    // The tool carries the piece's picture, so the player sees which piece
    // is in hand.
    const std::string picture = ShownPicture();
    TTool* tool = FindToolByName(list[static_cast<size_t>(index)].tool);
    if (tool && !picture.empty())
        tool->SetFirstFlyImage(picture);
    // The tool lets go of the piece it carried before; pieces that other
    // tools carry stay taken.
    SetToolSource(list[static_cast<size_t>(index)].tool, mCarried);
    mTaken = true;
    return true;
}

template <class Piece> Piece* TPlacesPiece<Piece>::CarriedByTool(const TMouseRecord& mouse) const
{
    if (!mouse.tool || !mParent)
        return nullptr;
    // Only what the tool in hand carries is exchanged: a piece taken with a
    // tool of the same name before, whose tool was used since, is not.
    const auto* carried = dynamic_cast<const Carried*>(ToolSource(mouse.tool->GetName()));
    if (!carried || &carried->mPiece == this || !carried->mPiece.mTaken || carried->mPiece.mParent != mParent)
        return nullptr;
    return static_cast<Piece*>(&carried->mPiece);
}

template <class Piece> void TPlacesPiece<Piece>::PutDown()
{
    mCarried = std::make_shared<Carried>(*this);
    mTaken = false;
}

template <class Piece> std::string TPlacesPiece<Piece>::ShownPicture() const
{
    return mImage ? mImage->imageName : mTextureName;
}

template <class Piece> void TPlacesPiece<Piece>::ShowSetImage()
{
    mSetImage.visible = true;
    const int px = mImage ? static_cast<int>(mImage->GetX()) : static_cast<int>(GetX());
    const int py = mImage ? static_cast<int>(mImage->GetY()) : static_cast<int>(GetY());
    mSetImage.SetPosition(px, py, CentresSetImage());
}

template <class Piece> void TPlacesPiece<Piece>::SetInPlace()
{
    if (mInPlace)
        return;
    mInPlace = true;
    if (mLockAfterSet) {
        Lock();
        ShowSetImage();
    }
}

template <class Piece> void TPlacesPiece<Piece>::Unlock()
{
    if (!(mInPlace && mLockAfterSet))
        mLocked = false;
}

template <class Piece> void TPlacesPiece<Piece>::Draw(float parentAlpha)
{
    if (!visible)
        return;
    TObject::Draw(parentAlpha);
    mSetImage.Draw(parentAlpha);
}

// ---- What the handles share -------------------------------------------------------------

template <class Piece> void TPlacesHandle<Piece>::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mMovingTime = XmlGetFloat(element, "moving_time", mMovingTime);
    mAlignToCenter = XmlGetBool(element, "align_to_center", mAlignToCenter);
}

template <class Piece> bool TPlacesHandle<Piece>::AllPlaced()
{
    bool all = true;
    for (const auto& child : mChildren) {
        auto* piece = dynamic_cast<Piece*>(child.get());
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

template <class Piece> void TPlacesHandle<Piece>::ReportSolved()
{
    if (mLocked || mSolvedReported)
        return;
    mSolvedReported = true;
    ReportEventReactions(0);
}

template <class Piece> void TPlacesHandle<Piece>::CheckSolved()
{
    if (AllPlaced())
        ReportSolved();
}

template <class Piece> void TPlacesHandle<Piece>::OnShow()
{
    TObject::OnShow();
    bool anyPiece = false;
    bool allSetBefore = true;
    for (const auto& child : mChildren) {
        if (auto* piece = dynamic_cast<Piece*>(child.get())) {
            piece->mHandle = this;
            anyPiece = true;
            allSetBefore = allSetBefore && piece->mInPlace;
        }
    }
    // A puzzle finished in an earlier visit (its pieces were all set) has
    // told so already.
    if (anyPiece && allSetBefore)
        mSolvedReported = true;
    CheckSolved();
}

template <class Piece> bool TPlacesHandle<Piece>::OnMouseDown(const TMouseRecord& mouse)
{
    if (mLocked)
        return false;
    for (const auto& child : mChildren)
        if (child->OnMouseDown(mouse))
            return true;
    return false;
}

template <class Piece> bool TPlacesHandle<Piece>::OnMouseMove(const TMouseRecord& mouse, bool& claimed)
{
    if (mLocked)
        return false;
    for (const auto& child : mChildren)
        if (child->OnMouseMove(mouse, claimed))
            return true;
    return false;
}

template <class Piece> bool TPlacesHandle<Piece>::OnMouseUp(const TMouseRecord& mouse)
{
    if (mLocked)
        return false;
    for (const auto& child : mChildren)
        if (child->OnMouseUp(mouse))
            return true;
    return false;
}

template <class Piece> void TPlacesHandle<Piece>::Unlock()
{
    mLocked = false;
    for (const auto& child : mChildren)
        child->Unlock();
}

template <class Piece> void TPlacesHandle<Piece>::Lock()
{
    TObject::Lock();
    for (const auto& child : mChildren)
        child->Lock();
}

template class TPlacesPiece<TPlacesObject>;
template class TPlacesPiece<TPlacesItemsObject>;
template class TPlacesHandle<TPlacesObject>;
template class TPlacesHandle<TPlacesItemsObject>;

// ---- Picture pieces -----------------------------------------------------------------------

void TPlacesObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TPlacesPiece::LoadFromXml(element, folder);
    mNeededPicture = folder + XmlGetString(element, "needed_image");
}

bool TPlacesObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (mLocked)
        return false;
    TPlacesObject* source = nullptr;
    if (IsPressOn(*this, mouse)) {
        if (!mToolSound.empty())
            TSoundManager::Instance()->PlaySound(mToolSound);
        source = CarriedByTool(mouse);
    }
    // The pictures are exchanged only by a drop that uses the tool up: a
    // refused drop leaves the tool in hand with the picture it carries.
    const bool taken = CountPress(mouse, source != nullptr);
    if (source && mDropCounted)
        SwapWith(*source);
    return taken;
}

void TPlacesObject::SwapWith(TPlacesObject& other)
{
    std::swap(mImage, other.mImage);
    std::swap(mTextureName, other.mTextureName);
    if (mImage)
        mImage->SetPosition(static_cast<int>(GetX()), static_cast<int>(GetY()), false);
    other.StartMoveHome();
    // Neither piece shows the picture it was taken with any more: the tool
    // that carried the other is used up, and one that carries this piece
    // would exchange a picture other than its own.
    other.PutDown();
    PutDown();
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
    bool check = std::exchange(mCheckAfterLoad, false);
    if (mMove.running) {
        mMove.Update(dt);
        if (mImage)
            mImage->SetPosition(mMove.currentX, mMove.currentY, false);
        check = check || !mMove.running;
    }
    if (check && mHandle && !mHandle->IsLocked() && mHandle->AllPlaced())
        mHandle->ReportSolved();
    return false;
}

bool TPlacesObject::IsRight() const
{
    return mPlacedByStart || (mImage && mTextureName == mNeededPicture);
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
        LoadImageTexture();
    }
    mPlacedByStart = LoadBool(buffer);
    mInPlace = LoadBool(buffer);
    mMove.running = false;
    mCheckAfterLoad = !mInPlace && IsRight();
    SyncImage();
    if (mInPlace && mLockAfterSet) {
        Lock();
        // Where a piece set in play shows its mark.
        ShowSetImage();
    }
    visible = LoadBool(buffer);
    // A restored hand is empty: a piece saved while taken comes back shown
    // and carried by no tool.
    if (LoadBool(buffer))
        visible = true;
    PutDown();
}

// ---- Picture handle -------------------------------------------------------------------------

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
    TPlacesPiece::LoadFromXml(element, folder);
    mCorrectIndex = XmlGetInt(element, "correctindex", mCorrectIndex);
    mIndex = XmlGetInt(element, "index", mIndex);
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

std::string TPlacesItemsObject::ShownPicture() const
{
    if (mIndex < 0 || mIndex >= static_cast<int>(mChildren.size()))
        return std::string();
    const TObject& shown = *mChildren[static_cast<size_t>(mIndex)];
    return shown.Image() ? shown.Image()->imageName : shown.mTextureName;
}

void TPlacesItemsObject::OnShow()
{
    TObject::OnShow();
    SetIndex(mIndex);
}

bool TPlacesItemsObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (mLocked || !visible)
        return false;
    TPlacesItemsObject* source = IsPressOn(*this, mouse) ? CarriedByTool(mouse) : nullptr;
    // The drop is counted before the exchange: a piece the exchange sets in
    // place locks itself and would refuse the tool, leaving it in the hand.
    // Only a drop that uses the tool up exchanges.
    const bool taken = CountPress(mouse, source != nullptr);
    if (source && mDropCounted) {
        PlayObjectSound(*this, mToolSound);
        const int former = source->mIndex;
        source->SetIndex(mIndex);
        SetIndex(former);
        // As with pictures: neither piece shows what it was taken with.
        source->PutDown();
        PutDown();
        if (mHandle)
            mHandle->CheckSolved();
    }
    return taken;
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
    // A restored hand is empty: no tool carries the piece.
    PutDown();
}

// ---- Item handle ------------------------------------------------------------------------------------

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
