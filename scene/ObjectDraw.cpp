// TObject: geometry, drawing, update, hit testing, resources and the tree of
// children.
#include "scene/Object.h"

#include "engine/draw/Point.h"
#include "engine/images/Renderer.h"
#include "engine/draw/StaticImage.h"
#include "engine/images/Texture.h"
#include "engine/files/UserInfoBase.h"
#include "scene/Effector.h"
#include "scene/Executer.h"
#include "scene/GameSpace.h"
#include "scene/SceneCoordinate.h"
#include "scene/SceneEffects.h"

#include <algorithm>

// ---- Geometry ----------------------------------------------------------------

float TObject::OwnerOffsetX() const
{
    // The offset comes from the owning space, not from this object's own offsetX, and is zero when
    // there is no owner or the object opts out through mSkipOwnerOffset.
    return mOwner && !mSkipOwnerOffset ? mOwner->offsetX : 0.0f;
}

float TObject::OwnerOffsetY() const
{
    return mOwner && !mSkipOwnerOffset ? mOwner->offsetY : 0.0f;
}

bool TObject::CentreOffsetOn() const
{
    // One nonzero component is enough, so a centre of (0, 5) counts as on; mApplyCentreOffset can
    // still switch both axes off.
    return (textureCentreX != 0 || textureCentreY != 0) && mApplyCentreOffset;
}

// Turns the anchor x into the left edge of the drawn picture. The draw type decides what x
// anchors: with type 1 or 4, x = 100, an image 40 wide and scaleX = 2, the edge is 100 - 40 = 60.
float TObject::GetX() const
{
    // Type 5 hands back the raw anchor: no centre offset, no owner offset and no SceneCoordinate
    // step.
    if (mDrawType == 5)
        return x;
    // A loaded image's own width wins over the width field, which is used, cut to an int, only
    // while there is no image.
    const float w = static_cast<float>(mImage ? mImage->GetWidth() : static_cast<int>(width));
    float left = x;
    // Types 1 and 4 centre on x. Type 2 keeps the right edge at x + width whatever the scale: x =
    // 100, width 40 and scaleX 0.5 give 100 + 40 - 20 = 120, so the picture still ends at 140.
    if (mDrawType == 1 || mDrawType == 4)
        left = x - scaleX * w * 0.5f;
    else if (mDrawType == 2)
        left = x + static_cast<float>(static_cast<int>(width)) - scaleX * static_cast<float>(static_cast<int>(width));
    if (CentreOffsetOn())
        left += static_cast<float>(textureCentreX);
    return SceneCoordinate(left + OwnerOffsetX());
}

// Vertical twin of GetX with other anchors: types 2 and 4 stand on y, so y = 200, a height of 50
// and scaleY = 2 give a top of 100. Only type 1 is centred here.
float TObject::GetY() const
{
    if (mDrawType == 5)
        return y;
    const float h = static_cast<float>(mImage ? mImage->GetHeight() : static_cast<int>(height));
    float top = y;
    if (mDrawType == 1)
        top = y - scaleY * h * 0.5f;
    else if (mDrawType == 2 || mDrawType == 4)
        top = y - scaleY * h;
    if (CentreOffsetOn())
        top += static_cast<float>(textureCentreY);
    return SceneCoordinate(top + OwnerOffsetY());
}

int TObject::GetWidth() const
{
    return static_cast<int>(width);
}

int TObject::GetHeight() const
{
    return static_cast<int>(height);
}

int TObject::GetCenterX() const
{
    // Types 1 and 5 take x as the centre already. The others add half the unscaled width to the
    // raw x, and no owner offset is added in either case.
    if (mDrawType == 1 || mDrawType == 5)
        return static_cast<int>(x);
    return static_cast<int>(x + width * 0.5f);
}

int TObject::GetCenterY() const
{
    if (mDrawType == 1 || mDrawType == 5)
        return static_cast<int>(y);
    return static_cast<int>(y + height * 0.5f);
}

void TObject::GetHintPoint(int& px, int& py) const
{
    px = GetCenterX() + mHintOffsetX;
    py = GetCenterY() + mHintOffsetY;
}

// Fills out as x, y, width, height. The corner is the drawn one from GetX and GetY, while the size
// is the unscaled pair of fields.
void TObject::GetRect(float out[4]) const
{
    out[0] = GetX();
    out[1] = GetY();
    out[2] = width;
    out[3] = height;
}

// Makes the object cover all points of the outline and also resets its base position, so the
// fitted place becomes the new rest place.
void FitToOutline(TObject& object, const std::vector<Point>& outline)
{
    // The start values lie beyond the expected coordinates, so the first point replaces all four.
    // The outline needs at least one point: an empty one would leave x at 10000 and a width of
    // -19999.
    int minX = 10000, minY = 10000, maxX = -10000, maxY = -10000;
    for (const Point& p : outline) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    object.x = object.baseX = static_cast<float>(minX);
    object.y = object.baseY = static_cast<float>(minY);
    // Both end pixels belong to the object, hence the + 1: points from 10 to 19 give a width of
    // 10.
    object.width = static_cast<float>(maxX - minX + 1);
    object.height = static_cast<float>(maxY - minY + 1);
}

// Unites the GetRect results of the objects into out as x, y, width, height. When the list is
// empty or every object is skipped, all four values are zero.
void BoundingRect(const std::vector<std::unique_ptr<TObject>>& objects, bool visibleOnly, float out[4])
{
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    bool any = false;
    for (const auto& object : objects) {
        if (visibleOnly && !object->visible)
            continue;
        float r[4];
        object->GetRect(r);
        // The first counted rectangle seeds the edges. Starting the minimum from the zeros above
        // would pull the corner of a lone object at (50, 50) to the origin.
        if (!any) {
            left = r[0];
            top = r[1];
            right = r[0] + r[2];
            bottom = r[1] + r[3];
            any = true;
        } else {
            left = std::min(left, r[0]);
            top = std::min(top, r[1]);
            right = std::max(right, r[0] + r[2]);
            bottom = std::max(bottom, r[1] + r[3]);
        }
    }
    out[0] = left;
    out[1] = top;
    out[2] = right - left;
    out[3] = bottom - top;
}

void TObject::CenterDrawType()
{
    // The early return makes a second call harmless; without it the anchor would move by another
    // half size.
    if (mDrawType == 1)
        return;
    mDrawType = 1;
    // Moves the anchor to the middle so that the picture stays where it was: from a left anchor x
    // = 100 with width 40 and scale 1, x becomes 120 and GetX still gives 100. The base position
    // isn't changed.
    x += width * 0.5f * scaleX;
    y += height * 0.5f * scaleY;
}

void TObject::PlaceImage()
{
    // The image keeps a position of its own, so a change of x or y shows only after the drawn
    // corner is handed over again, here or in SyncImage.
    if (mImage)
        mImage->SetPosition(GetX(), GetY(), false);
}

// Moves the object and its base position together. With moveChildren the whole subtree follows,
// because the recursive call always passes true; without it the children keep their places.
void TObject::SetPosition(float px, float py, bool moveChildren)
{
    // The coordinates are converted before the differences are taken, so children move by what
    // this object really moved and not by what was asked.
    px = SceneCoordinate(px);
    py = SceneCoordinate(py);
    // The differences must be read before x and y are overwritten below, otherwise they would be
    // zero.
    const float dx = px - x;
    const float dy = py - y;
    x = baseX = px;
    y = baseY = py;
    PlaceImage();
    // Children move by the same raw amount; their drawn position follows.
    if (moveChildren) {
        for (const auto& child : mChildren)
            child->SetPosition(child->RawX() + dx, child->RawY() + dy, true);
    }
}

void TObject::MoveBy(int dx, int dy)
{
    SetPosition(x + static_cast<float>(dx), y + static_cast<float>(dy), true);
    // The start corner is the drawn one, so it has to be read after the move.
    mStartLeft = static_cast<int>(GetX());
    mStartTop = static_cast<int>(GetY());
}

// Gives the same offset to the whole subtree as an absolute value; repeated calls replace it and
// don't add up.
void TObject::SetOffset(float dx, float dy)
{
    offsetX = dx;
    offsetY = dy;
    for (const auto& child : mChildren)
        child->SetOffset(dx, dy);
}

void TObject::SetOffsetPair(int tcx, int tcy)
{
    textureCentreX = tcx;
    textureCentreY = tcy;
}

void TObject::SetAlpha(float a)
{
    // Written as a negated range test so that NaN is refused too. A refused value leaves both the
    // field and the image as they were.
    if (!(a >= 0.0f && a <= 1.0f))
        return;
    alpha = a;
    if (mImage)
        mImage->SetAlpha(a);
}

void TObject::SetVisible(bool value)
{
    visible = value;
    // A hidden object must not go on showing its hint. Making the object visible creates none
    // here; the next Update or OnShow does so if MayShowHintEffect agrees.
    if (!value)
        mHintEffect.reset();
}

void TObject::CopyGeometry(const TObject& other)
{
    x = baseX = other.x;
    y = baseY = other.y;
    width = other.width;
    height = other.height;
    angle = other.angle;
    scaleX = other.scaleX;
    scaleY = other.scaleY;
    alpha = other.alpha;
    mTextureName = other.mTextureName;
    tag = other.tag;
    number = other.number;
    // The texture name may have changed, so the image is built anew. Since the size is copied
    // first, the texture's size is used only where the other object's width or height is zero.
    LoadResources();
}

// ---- Drawing -----------------------------------------------------------------

void TObject::SyncImage()
{
    // Pushes the object's fields into the image. Code that changes scale, angle or frame fields
    // directly sees the result only after this has run, which Update does on each call.
    if (mDummy || !mImage)
        return;
    StaticImage& image = *mImage;
    if (textureCentreX != 0 || textureCentreY != 0)
        image.SetCentre(static_cast<float>(textureCentreX), static_cast<float>(textureCentreY));
    image.params.blendMode = mBlendMode;
    image.SetScaleXY(scaleX, scaleY);
    image.SetAlpha(alpha);
    image.SetAngle(angle);
    image.SetPosition(GetX(), GetY(), false);
    // A frame index outside the list leaves the source rectangle as it was. Frames are stored by
    // edges while the image takes a size, so left 64 and right 128 become a width of 64.
    if (mFrameMode != 0 && mCurrentFrame >= 0 && mCurrentFrame < static_cast<int>(mFrames.size())) {
        const TFrameRect& f = mFrames[static_cast<size_t>(mCurrentFrame)];
        image.SetSourceRect(static_cast<float>(f.left), static_cast<float>(f.top),
                            static_cast<float>(f.right - f.left), static_cast<float>(f.bottom - f.top));
    }
    image.dirty = true;
}

void TObject::Draw(float parentAlpha)
{
    // An invisible object hides its whole subtree, since the children are drawn only from here.
    if (!visible)
        return;
    if (mDebugRect)
        DrawDebugRect();
    // Draw order decides what covers what: children drawn first end up beneath this object,
    // otherwise above it. They get parentAlpha unchanged; this object's own alpha isn't multiplied
    // in.
    if (mDrawChildrenFirst) {
        for (const auto& child : mChildren)
            child->Draw(parentAlpha);
        DrawSelf(parentAlpha);
    } else {
        DrawSelf(parentAlpha);
        for (const auto& child : mChildren)
            child->Draw(parentAlpha);
    }
}

void TObject::DrawSelf(float parentAlpha)
{
    // The clip that was set before (the space's) comes back afterwards.
    ScopedClipRect clip(IntRect{mClipRect[0], mClipRect[1], mClipRect[2], mClipRect[3]});
    if (!mDummy && mImage)
        mImage->Draw(parentAlpha);
    if (mDebugRect)
        DrawDebugRect();
    // Drawn after the picture so that it lies on top, and at full strength whatever parentAlpha
    // is.
    if (mHintEffect)
        mHintEffect->Draw(1.0f);
}

void TObject::DrawDebugRect()
{
    const int w = static_cast<int>(scaleX * width);
    const int h = static_cast<int>(scaleY * height);
    // Two frames of the same size in different colours: this one at the raw anchor plus owner
    // offset, the next at the drawn corner. The gap between them shows what the draw type and
    // centre offset add.
    DrawRectFrame(static_cast<int>(x + OwnerOffsetX()), static_cast<int>(y + OwnerOffsetY()), w, h, 1.0f, 0.0f,
                  0.0f, 1.0f);
    DrawRectFrame(static_cast<int>(GetX()), static_cast<int>(GetY()), w, h, 0.0f, 0.0f, 1.0f, 1.0f);
}

// ---- Update ----------------------------------------------------------------

bool TObject::Update(float dt)
{
    // OnMouseDown refuses presses while this is above zero. It may end slightly below zero, which
    // counts as run out.
    if (mClickDelayLeft > 0.0f)
        mClickDelayLeft -= dt;
    if (MayShowHintEffect())
        CreateHintEffect();
    UpdatePeriodicHint(dt);
    // Dropping a finished effect frees the slot; both hint paths refuse to create a new one while
    // mHintEffect is set.
    if (mHintEffect) {
        mHintEffect->Update(dt);
        if (mHintEffect->IsFinished())
            mHintEffect.reset();
    }
    if (mExecuter)
        mExecuter->Update(this, dt);
    if (mEffector)
        mEffector->Update(dt);
    if (mFrameMode != 0 && !mFrames.empty()) {
        mFrameTimer += dt;
        // At most one frame is advanced per call and the time left over is dropped: with a delay
        // of 0.1 and dt = 0.25 the animation moves one frame, not two.
        if (mFrameTimer >= mFrameDelay) {
            ++mCurrentFrame;
            mFrameTimer = 0.0f;
            // Past the end, mode 1 starts over and any other nonzero mode holds the last frame:
            // with 4 frames, index 4 becomes 0 or 3.
            if (mCurrentFrame >= static_cast<int>(mFrames.size()))
                mCurrentFrame = mFrameMode == 1 ? 0 : static_cast<int>(mFrames.size()) - 1;
        }
    }
    // Comes after the executer, the effector and the frame step, so that their changes reach the
    // image in the same update.
    SyncImage();
    for (const auto& child : mChildren)
        child->Update(dt);
    return false;
}

// ---- Hit testing -------------------------------------------------------------

bool TObject::HitTest(int px, int py)
{
    // The negated comparison turns away fully transparent objects and a NaN alpha alike.
    if (!visible || !(alpha > 0.0f))
        return false;
    // The upright rectangle below doesn't fit a rotated picture, so the image decides. Without an
    // image a rotated object can't be hit.
    if (angle != 0.0f)
        return mImage && mImage->HitTest(px, py);
    const float left = GetX();
    const float top = GetY();
    const float fx = static_cast<float>(px);
    const float fy = static_cast<float>(py);
    // The left and top edges belong to the object, the right and bottom ones don't, so two objects
    // side by side never both claim the border pixel.
    if (fx < left || fy < top || fx >= left + scaleX * width || fy >= top + scaleY * height)
        return false;
    if (mBoundsOnly || mAlphaThreshold == 0)
        return true;
    // A zero scale would be a division by zero just below.
    if (!mImage || scaleX == 0.0f || scaleY == 0.0f)
        return false;
    // Undoes position and scale to find the texture pixel: px = 130 with left = 100 and scaleX = 2
    // gives 15. For an animated object the current frame's corner is then added, because all
    // frames share one texture.
    const int tx = static_cast<int>((px - static_cast<int>(left)) / scaleX);
    const int ty = static_cast<int>((py - static_cast<int>(top)) / scaleY);
    int sx = 0, sy = 0;
    if (mFrameMode != 0 && mCurrentFrame >= 0 && mCurrentFrame < static_cast<int>(mFrames.size())) {
        sx = mFrames[static_cast<size_t>(mCurrentFrame)].left;
        sy = mFrames[static_cast<size_t>(mCurrentFrame)].top;
    }
    return mImage->IsOpaqueAt(sx + tx, sy + ty, mAlphaThreshold);
}

// Tests this object first and its children only if it was missed. mHitChild and mLastHitResult are
// renewed by each call, and GetDeepestHit and LastHitResult read them afterwards. A locked object
// shuts out its subtree when respectLock is set.
bool TObject::HitTestTree(int px, int py, bool respectLock)
{
    mHitChild = nullptr;
    mLastHitResult = false;
    // A hidden bounds-only object isn't refused here. Its own HitTest still fails, but its
    // children get their turn.
    if (!visible && !mBoundsOnly)
        return false;
    if (respectLock && mLocked)
        return false;
    mLastHitResult = HitTest(px, py);
    if (mLastHitResult)
        return true;
    // Later children are drawn over earlier ones, so the search runs backwards to find the top one
    // first.
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
        if ((*it)->HitTestTree(px, py, respectLock)) {
            mHitChild = (*it)->GetDeepestHit();
            return true;
        }
    }
    return false;
}

bool TObject::LastHitResult(int px, int py, bool respectLock)
{
    (void)px;
    (void)py;
    // Visibility and lock are checked afresh, as they may have changed since the last HitTestTree.
    // The remembered result covers only this object's own area; a hit on a child leaves it false.
    if (!visible && !mBoundsOnly)
        return false;
    if (respectLock && mLocked)
        return false;
    return mLastHitResult;
}

TObject* TObject::GetDeepestHit()
{
    TObject* object = this;
    // Each hit child is a deeper object of the tree, so the chain ends.
    while (object->mHitChild && object->mHitChild != object)
        object = object->mHitChild;
    return object;
}

TObject* TObject::FindChildHit(int px, int py, bool respectLock)
{
    for (const auto& child : mChildren) {
        // Goes deep before testing the child itself, so the innermost match wins. Children are
        // taken in list order, and this object itself is not tested.
        if (TObject* found = child->FindChildHit(px, py, respectLock))
            return found;
        if (child->HitTestTree(px, py, respectLock))
            return child.get();
    }
    return nullptr;
}

// ---- Resources ---------------------------------------------------------------

void TObject::LoadImageTexture()
{
    if (!mImage)
        return;
    // Must stay alive across SetImage. The first flag is off for bounds-only objects, whose
    // unrotated hit test returns before it looks at a pixel.
    ScopedTextureMaps maps(!mBoundsOnly, mCacheColours);
    mImage->SetImage(mTextureName);
}

void TObject::LoadResources()
{
    // A fresh image knows nothing of the object's state, so the SyncImage call further down is
    // needed before it can be drawn properly.
    mImage = std::make_unique<StaticImage>();
    LoadImageTexture();
    // Only a width still at zero is taken from the texture. A width set earlier is kept, also when
    // another texture is loaded later.
    if (width == 0.0f && mImage->GetWidth() > 0)
        width = static_cast<float>(mImage->GetWidth());
    if (height == 0.0f && mImage->GetHeight() > 0)
        height = static_cast<float>(mImage->GetHeight());
    for (const auto& child : mChildren)
        child->LoadResources();
    SyncImage();
    for (const auto& child : mChildren)
        child->SyncImage();
}

void TObject::UnloadResources()
{
    // Geometry and children stay, so LoadResources can bring the pictures back.
    mImage.reset();
    for (const auto& child : mChildren)
        child->UnloadResources();
}

void TObject::FreeContent()
{
    mHintEffect.reset();
    mImage.reset();
    // mHitChild points into the tree without owning anything, so it is cleared before the children
    // are destroyed.
    mHitChild = nullptr;
    mChildren.clear();
}

// ---- Tree ------------------------------------------------------------------

bool TObject::ContainsChild(const TObject* object) const
{
    for (const auto& child : mChildren) {
        if (child.get() == object || child->ContainsChild(object))
            return true;
    }
    return false;
}

// Takes ownership of the child, which must have been made with new. The listener isn't passed on,
// so SetListener has to be called after the child is added.
void TObject::AddChild(TObject* child)
{
    // A second owning pointer to the same object would delete it twice, so anything already in
    // this subtree is refused.
    if (!child || child == this || ContainsChild(child))
        return;
    mChildren.emplace_back(child);
}

// Looks among the direct children, then deeper. On true the object is alive and belongs to the
// caller; on false nothing has changed.
bool TObject::RemoveChild(TObject* child)
{
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it) {
        if (it->get() == child) {
            // The caller takes the object back.
            it->release();
            mChildren.erase(it);
            if (mHitChild == child)
                mHitChild = nullptr;
            return true;
        }
    }
    for (const auto& c : mChildren) {
        if (c->RemoveChild(child))
            return true;
    }
    return false;
}

// Depth-first in list order, so the first match wins when names repeat. This object's own name
// isn't tested.
TObject* TObject::FindChild(const std::string& id)
{
    for (const auto& child : mChildren) {
        if (child->name == id)
            return child.get();
        if (TObject* found = child->FindChild(id))
            return found;
    }
    return nullptr;
}

TObject* TObject::FindParentOf(const TObject* object)
{
    for (const auto& child : mChildren) {
        if (child.get() == object)
            return this;
        if (TObject* found = child->FindParentOf(object))
            return found;
    }
    return nullptr;
}

TGameSpace* TObject::TopSpace() const
{
    // The guard ends the climb even if the parent links formed a loop. Without an owner the result
    // is null, which callers check.
    TGameSpace* space = mOwner;
    int guard = 0;
    while (space && space->mParentSpace && ++guard < kMaxObjectDepth)
        space = space->mParentSpace;
    return space;
}

// Puts the names of the enclosing spaces in front, outermost first, as in "outer.inner.door".
// Parent objects don't appear. The saved state uses the result as its section name.
std::string TObject::FullName() const
{
    std::string full = name;
    int guard = 0;
    for (TGameSpace* space = mOwner; space && guard < kMaxObjectDepth; space = space->mParentSpace, ++guard)
        full = space->mName + "." + full;
    return full;
}

void TObject::SetListener(TObjectListener* listener)
{
    mListener = listener;
    for (const auto& child : mChildren)
        child->SetListener(listener);
}

void TObject::BindEffector(TEffector* effector)
{
    if (!effector)
        return;
    // A match ends the search in this branch only; siblings are still visited. If two of them name
    // the same effector, the later one becomes its target.
    if (effector->GetName() == mEffectorName) {
        mEffector = effector;
        effector->SetTarget(this);
        return;
    }
    for (const auto& child : mChildren)
        child->BindEffector(effector);
}

void TObject::CollectAcceptedTools(std::vector<std::string>& list, bool skipLocked) const
{
    // The lock leaves out only this object's own tools; its children are still asked. Names are
    // appended, so the list may hold repeats and earlier content.
    if (!(skipLocked && mLocked))
        list.insert(list.end(), mAcceptedTools.begin(), mAcceptedTools.end());
    for (const auto& child : mChildren)
        child->CollectAcceptedTools(list, skipLocked);
}

void TObject::ForwardToChildrenA(int arg)
{
    // Nothing happens at this level except passing the call down the tree.
    for (const auto& child : mChildren)
        child->ForwardToChildrenA(arg);
}

void TObject::ForwardToChildrenB(int arg)
{
    for (const auto& child : mChildren)
        child->ForwardToChildrenB(arg);
}

void TObject::BroadcastA(int arg)
{
    for (const auto& child : mChildren)
        child->BroadcastA(arg);
}

void TObject::BroadcastB(int arg)
{
    for (const auto& child : mChildren)
        child->BroadcastB(arg);
}

// ---- Lifecycle ---------------------------------------------------------------

void TObject::OnFirstEnter()
{
    for (const auto& child : mChildren)
        child->OnFirstEnter();
    if (textureCentreX != 0 || textureCentreY != 0) {
        // Takes out the centre offset that GetX and GetY add back: with x = 100 and a centre of
        // 10, x becomes 90 and the drawn place stays at 100. Each call subtracts again, so it must
        // run once per object.
        x -= static_cast<float>(textureCentreX);
        y -= static_cast<float>(textureCentreY);
        baseX = x;
        baseY = y;
    }
    // An object already marked active goes through Start again so that its start sounds play.
    if (mActive)
        Start(0, 0, 0);
}

void TObject::OnShow()
{
    SyncImage();
    if (MayShowHintEffect())
        CreateHintEffect();
    for (const auto& child : mChildren)
        child->OnShow();
}

void TObject::OnHide()
{
    for (const auto& child : mChildren)
        child->OnHide();
}

void TObject::EffectorStart()
{
    if (mEffector)
        mEffector->Start();
}

void TObject::EffectorStop()
{
    if (mEffector)
        mEffector->Stop();
}

// ---- Hint effects ------------------------------------------------------------

bool TObject::MayShowHintEffect() const
{
    const THopaBaseUserInfo* profile = CurrentHopaUserInfo();
    if (!profile || !profile->GetHintSettings().hintEffect)
        return false;
    if (!visible || mLocked)
        return false;
    // Objects without mRoomXo get this effect only when mCanRunXoEffect allows it.
    if (mRoomXo.empty() && !mCanRunXoEffect)
        return false;
    return !mHintEffect;
}

bool TObject::ProfileHintQuery() const
{
    const THopaBaseUserInfo* profile = CurrentHopaUserInfo();
    return profile && profile->GetHintSettings().hintInterval > 0;
}

void TObject::CreateHintEffect()
{
    // Spans the raw position and the unscaled size, without owner or centre offset.
    mHintEffect = std::make_unique<TEffectRoomXoHint>(static_cast<int>(x), static_cast<int>(y),
                                                      static_cast<int>(x + width), static_cast<int>(y + height));
}

void TObject::UpdatePeriodicHint(float dt)
{
    const THopaBaseUserInfo* profile = CurrentHopaUserInfo();
    if (!profile || profile->GetHintSettings().hintInterval <= 0)
        return;
    TGameSpace* top = TopSpace();
    // The timer stands still while one of these conditions fails, but it isn't reset: 6 seconds
    // shown, a hidden spell and 4 more seconds make up an interval of 10.
    if (!top || !visible || mLocked || !mRoomXo.empty() || top->GetKindMask() != 1 || !CanShowHint())
        return;
    mBlinkTimer += dt;
    // The time keeps counting while an effect is showing, so the interval runs from the start of
    // one blink to the next.
    if (mBlinkTimer < static_cast<float>(profile->GetHintSettings().hintInterval) || mHintEffect)
        return;
    mBlinkTimer = 0.0f;
    // Each axis chooses for itself: a nonzero offset counts from the raw position, so x = 100 and
    // 30 give 130, and zero means the centre.
    const int px = mBlinkOffsetX != 0 ? static_cast<int>(x) + mBlinkOffsetX : GetCenterX();
    const int py = mBlinkOffsetY != 0 ? static_cast<int>(y) + mBlinkOffsetY : GetCenterY();
    mHintEffect = std::make_unique<EffectBlink>(px, py, 2.0f, "textures/effect/single_particle", 5.0f);
}

// Clears the whole subtree, while Lock and SetVisible drop only the object's own effect.
void TObject::RemoveHintEffect()
{
    mHintEffect.reset();
    for (const auto& child : mChildren)
        child->RemoveHintEffect();
}
