/*
 * Lets a viewing tool reveal, scare and catch two kinds of hidden object. The static TLensFlight
 * helpers hold the shared rules, and each class passes in its own tween, home point and caught
 * flag. The tool hands over its lens through SetToolView; the ghost passes it on to its video
 * window as an eraser, while the infrared object blends its image with the lens on the CPU. Mouse
 * moves start a flight, Update advances it, and a catch is the one piece of state these classes
 * add to the save.
 */
#include "scene/objects/GhostObject.h"

#include "engine/files/BufferBin.h"
#include "engine/display/Display.h"
#include "engine/files/SaveStream.h"
#include "engine/draw/StaticImage.h"
#include "engine/files/Xml.h"
#include "scene/StepLists.h"
#include "scene/Tool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Flight range around home, in design pixels.
constexpr int kFlightReach = 200;
// Seconds per design pixel at speed 1.
constexpr float kSecondsPerPixel = 0.002f;

// The range is half open, so high itself is not returned: low 100, high 300 and draw 450 give 100
// + 450 % 200 = 150. An empty or reversed range gives low, which also avoids a division by zero.
// The draw must not be negative, as with std::rand.
int PickInRange(int low, int high, int draw)
{
    return high > low ? low + draw % (high - low) : low;
}

} // namespace

// ---- Shared ----------------------------------------------------------------------------

bool TLensFlight::IsRightTool(const TObject& object, const TMouseRecord& mouse)
{
    // The empty test must come before front(). Tools after the first in the accepted list do not
    // count here, and an object that lists none matches no tool.
    return mouse.tool && !object.mAcceptedTools.empty() && mouse.tool->GetName() == object.mAcceptedTools.front();
}

void TLensFlight::PickTarget(const TObject& object, int homeX, int homeY, int& outX, int& outY)
{
    const int w = object.GetWidth();
    const int h = object.GetHeight();
    // Home plus or minus the reach is cut to the design area. With home x 100, an object 50 wide
    // and a design 1000 wide, the range is 0 to 300, so x falls between 0 and 299. If the object
    // leaves no room, high drops to low or below and PickInRange answers low.
    const int lowX = std::max(0, homeX - kFlightReach);
    const int highX = std::min(GetDesignWidth() - w, homeX + kFlightReach);
    const int lowY = std::max(0, homeY - kFlightReach);
    const int highY = std::min(GetDesignHeight() - 2 * h, homeY + kFlightReach);
    const int r1 = std::rand();
    const int r2 = std::rand();
    outY = PickInRange(lowY, highY, r1);
    outX = PickInRange(lowX, highX, r2);
}

void TLensFlight::StartFlight(TObject& object, MoveTween& move, int homeX, int homeY, float speed)
{
    // Also keeps 1 / speed below from dividing by zero. The tween is left untouched, so nothing
    // moves.
    if (speed <= 0.0f)
        return;
    int tx = 0;
    int ty = 0;
    PickTarget(object, homeX, homeY, tx, ty);
    const float fromX = static_cast<float>(static_cast<int>(object.GetX()));
    const float fromY = static_cast<float>(static_cast<int>(object.GetY()));
    const float distance = std::hypot(static_cast<float>(tx) - fromX, static_cast<float>(ty) - fromY);
    // The time grows with the distance, so the pace is the same for near and far targets: 100
    // pixels at speed 0.5 take 100 * 2 * 0.002 = 0.4 s.
    move.Start(fromX, fromY, static_cast<float>(tx), static_cast<float>(ty), distance * (1.0f / speed) * kSecondsPerPixel,
               0.0f, 0, false);
}

void TLensFlight::Follow(TObject& object, MoveTween& move, float dt)
{
    if (!move.running)
        return;
    // The running test comes before this step, so the step that ends the flight still places the
    // object at its target.
    move.Update(dt);
    // The tween moves the drawn corner; the raw position keeps its distance
    // to it.
    const float dx = object.RawX() - object.GetX();
    const float dy = object.RawY() - object.GetY();
    // With the raw x at 110 and the drawn x at 100 the distance is 10, so a tween at 130 sets the
    // raw x to 140 and the drawn corner lands on 130.
    object.SetPosition(move.currentX + dx, move.currentY + dy, true);
}

// Home is the corner the object has at this moment, so this must run after the base class has
// loaded the attributes. Only the first flag of the list is added, and an empty list adds none.
void TLensFlight::ApplyFindList(TObject& object, const std::string& findList, int& homeX, int& homeY)
{
    TFlagList found;
    ParseFlagList(findList, found);
    if (!found.empty())
        object.mToolFlags.push_back(found.front());
    object.mHoldToolAfterUse = 1;
    object.mToolSound.clear();
    homeX = static_cast<int>(object.GetX());
    homeY = static_cast<int>(object.GetY());
}

bool TLensFlight::Catch(TObject& object, const TMouseRecord& mouse, bool& caught)
{
    // The call names TObject so that it skips the virtual override; that override calls Catch and
    // would recurse without end. The tool is tested first, so a press with another tool does not
    // reach the base handler. The caught flag is only raised here, not lowered on failure.
    if (!IsRightTool(object, mouse) || !object.TObject::OnMouseDown(mouse))
        return false;
    caught = true;
    return true;
}

bool TLensFlight::Flee(TObject& object, const TMouseRecord& mouse, bool& claimed, MoveTween& move, int homeX, int homeY,
                       float speed)
{
    // Names TObject for the same reason as Catch: a virtual call would come straight back here.
    if (!IsRightTool(object, mouse) || !object.TObject::OnMouseMove(mouse, claimed))
        return false;
    if (!move.running)
        StartFlight(object, move, homeX, homeY, speed);
    // The move counts as handled even if a flight was already running or a speed of 0 kept one
    // from starting.
    return true;
}

// ---- TGhostObject ----------------------------------------------------------------------

void TGhostObject::LoadAttributes(TXmlAttributes& a, const std::string& folder)
{
    TVideoObject::LoadAttributes(a, folder);
    TLensFlight::ApplyFindList(*this, a.Get("findghost"), mHomeX, mHomeY);
}

void TGhostObject::SetToolView(int offsetX, int offsetY, const TexturePtr& lens, const float lensRect[4])
{
    (void)lensRect;
    // With no window the lens is dropped, not remembered, so it has to be set again once a window
    // exists.
    if (!mWindow)
        return;
    mWindow->eraserOffsetX = offsetX;
    mWindow->eraserOffsetY = offsetY;
    mWindow->eraser = lens;
}

void TGhostObject::ClearToolView()
{
    if (!mWindow)
        return;
    mWindow->eraserOffsetX = 0;
    mWindow->eraserOffsetY = 0;
    mWindow->eraser.Reset();
}

bool TGhostObject::OnMouseDown(const TMouseRecord& mouse)
{
    return TLensFlight::Catch(*this, mouse, mCaught);
}

bool TGhostObject::OnMouseMove(const TMouseRecord& mouse, bool& claimed)
{
    return TLensFlight::Flee(*this, mouse, claimed, mMove, mHomeX, mHomeY, kGhostFlightSpeed);
}

bool TGhostObject::Update(float dt)
{
    // The flight goes first, so the video update already works with this frame's position.
    TLensFlight::Follow(*this, mMove, dt);
    return TVideoObject::Update(dt);
}

void TGhostObject::LoadResources()
{
    // A caught ghost loads nothing, and one already played loads again only when mLoadIfPlayed is
    // set.
    if (mCaught || (!mLoadIfPlayed && mPlayed))
        return;
    LoadVideoResources();
}

void TGhostObject::Draw(float parentAlpha)
{
    // The ghost shows only through a lens: without an eraser texture, or with a video that is not
    // side by side, nothing is drawn, even while the tool is over it.
    if (!mInLens || !mWindow || !mWindow->IsSideBySide() || mWindow->eraser.IsEmpty())
        return;
    TVideoObject::Draw(parentAlpha);
}

void TGhostObject::SaveState(TBaseBuffer& buffer)
{
    TVideoObject::SaveState(buffer);
    SaveBool(buffer, mCaught);
}

void TGhostObject::LoadState(TBaseBuffer& buffer)
{
    TVideoObject::LoadState(buffer);
    mCaught = LoadBool(buffer);
}

// ---- TInfraredObject -------------------------------------------------------------------

TInfraredObject::TInfraredObject()
{
    // ComposeView reads the image's colours on the CPU through RGBAt.
    mCacheColours = true;
}

void TInfraredObject::LoadAttributes(TXmlAttributes& a, const std::string& folder)
{
    TObject::LoadAttributes(a, folder);
    mCanBeCaught = a.GetBool("canbecatched", mCanBeCaught);
    const std::string findList = a.Get("findinfrared");
    mSpeed = a.GetFloat("speed", mSpeed);
    TLensFlight::ApplyFindList(*this, findList, mHomeX, mHomeY);
}

void TInfraredObject::SetToolView(int offsetX, int offsetY, const TexturePtr& lens, const float lensRect[4])
{
    mLensOffsetX = offsetX;
    mLensOffsetY = offsetY;
    mLensTexture = lens;
    // A null rectangle keeps the previous one, while the offsets and the texture are replaced on
    // each call.
    if (lensRect)
        std::copy(lensRect, lensRect + 4, mLensRect);
}

void TInfraredObject::ClearToolView()
{
    mLensOffsetX = 0;
    mLensOffsetY = 0;
    // The lens rectangle stays as it was; without a lens texture ComposeView only blanks the view.
    mLensTexture.Reset();
}

bool TInfraredObject::OnMouseDown(const TMouseRecord& mouse)
{
    return mCanBeCaught && TLensFlight::Catch(*this, mouse, mCaught);
}

bool TInfraredObject::OnMouseMove(const TMouseRecord& mouse, bool& claimed)
{
    // A speed of 0 keeps the object where it is (the flight does not start).
    return TLensFlight::Flee(*this, mouse, claimed, mMove, mHomeX, mHomeY, mSpeed);
}

// Fills the view with transparent black. Rows are filled one at a time because the pitch may be
// larger than the width, and it counts texels here, being added to a uint32_t pointer.
void TInfraredObject::ClearViewTexture()
{
    if (mViewTexture.IsEmpty())
        return;
    void* pixels = nullptr;
    int pitch = 0;
    if (!mViewTexture->Lock(&pixels, &pitch))
        return;
    auto* texels = static_cast<uint32_t*>(pixels);
    for (int row = 0; row < mViewTexture->Height(); ++row)
        std::fill_n(texels + static_cast<std::ptrdiff_t>(row) * pitch, mViewTexture->Width(), 0u);
    mViewTexture->Unlock();
}

void TInfraredObject::ComposeView()
{
    // Lowered before the early exits, so a missing texture or a failed lock leaves nothing for
    // Draw to show.
    mShownInLens = false;
    if (mViewTexture.IsEmpty())
        return;
    void* pixels = nullptr;
    int pitch = 0;
    if (!mViewTexture->Lock(&pixels, &pitch))
        return;
    auto* texels = static_cast<uint32_t*>(pixels);
    const int viewW = mViewTexture->Width();
    const int viewH = mViewTexture->Height();
    for (int row = 0; row < viewH; ++row)
        std::fill_n(texels + static_cast<std::ptrdiff_t>(row) * pitch, viewW, 0u);

    const TTexture* image = mImage ? mImage->GetTexture().Get() : nullptr;
    const TTexture* lens = mLensTexture.Get();
    // Without an image or a lens the view stays blank, but the texture is still unlocked below.
    if (image && lens) {
        // The lens window over the object, clipped to the object's image, so
        // that a lens partly outside reads and writes only inside it.
        const int left = static_cast<int>(mLensRect[0] - static_cast<float>(static_cast<int>(GetX())));
        const int top = static_cast<int>(mLensRect[1] - static_cast<float>(static_cast<int>(GetY())));
        const int limitW = std::min({viewW, image->Width()});
        const int limitH = std::min({viewH, image->Height()});
        // With the object at x 300 and a lens window at x 280, 100 wide, left is -20 and right is
        // 80, so columns 0 to 79 are visited, fewer if the image or the view is narrower.
        const int right = std::min(left + static_cast<int>(mLensRect[2]), limitW);
        const int bottom = std::min(top + static_cast<int>(mLensRect[3]), limitH);
        for (int r = std::max(0, top); r < bottom; ++r) {
            uint32_t* out = texels + static_cast<std::ptrdiff_t>(r) * pitch;
            for (int c = std::max(0, left); c < right; ++c) {
                // The lens offset is where the object's corner lies in the lens texture: with an
                // offset of 20, column 0 reads lens texel 20. The test below skips texels outside
                // the lens.
                const int lx = mLensOffsetX + c;
                const int ly = mLensOffsetY + r;
                if (lx < 0 || ly < 0 || lx >= lens->Width() || ly >= lens->Height())
                    continue;
                // The two alphas multiply: 128 through 128 gives 16384 / 255 = 64. Products below
                // 255 round down to 0 and leave the texel clear.
                const int a = image->AlphaAt(c, r) * lens->AlphaAt(lx, ly) / 255;
                if (a <= 0)
                    continue;
                uint8_t rgb[3] = {0, 0, 0};
                image->RGBAt(c, r, rgb);
                // Packed with alpha in the top byte, then red, green and blue: alpha 128 with
                // colour 255, 0, 16 becomes 0x80FF0010. The colour is not multiplied by the alpha.
                out[c] = static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(rgb[0]) << 16 |
                         static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
                // One visible texel is enough for Draw to show the view.
                mShownInLens = true;
            }
        }
    }
    mViewTexture->Unlock();
}

bool TInfraredObject::Update(float dt)
{
    if (mInLens && !mCaught)
        ComposeView();
    TLensFlight::Follow(*this, mMove, dt);
    return TObject::Update(dt);
}

void TInfraredObject::LoadResources()
{
    // Lowered for the base load and raised again at the end, whether or not the object was caught.
    mBoundsOnly = false;
    if (!mCaught) {
        TObject::LoadResources();
        const TTexture* image = mImage ? mImage->GetTexture().Get() : nullptr;
        if (image)
            mViewTexture = CreateAlphaStreamingTexture(image->Width(), image->Height());
        // The new texture is blanked so that it holds no undefined texels before the first
        // ComposeView.
        ClearViewTexture();
    }
    mBoundsOnly = true;
}

void TInfraredObject::UnloadResources()
{
    TObject::UnloadResources();
    mViewTexture.Reset();
}

void TInfraredObject::BroadcastB(int arg)
{
    (void)arg;
    // Draw then stays silent until a later ComposeView finds a visible texel.
    ClearViewTexture();
    mShownInLens = false;
}

void TInfraredObject::Draw(float parentAlpha)
{
    (void)parentAlpha;
    if (!mInLens || !mShownInLens || !visible || mViewTexture.IsEmpty())
        return;
    if (!mViewImage)
        mViewImage = std::make_unique<StaticImage>();
    mViewImage->SetTexture(mViewTexture);
    mViewImage->SetAlpha(alpha);
    // The position is cut to whole pixels just as in ComposeView, so the composed texels line up
    // with the lens.
    mViewImage->SetPosition(static_cast<float>(static_cast<int>(GetX())), static_cast<float>(static_cast<int>(GetY())),
                            false);
    mViewImage->Draw(1.0f);
}

void TInfraredObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveBool(buffer, mCaught);
}

void TInfraredObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mCaught = LoadBool(buffer);
}
